/*
 * Shows accounts due as a read-only list with a coloured status dot on each row, plus a legend and
 * a header strip that line up with it. preenche rebuilds the rows from ContaVencer values and
 * keeps COD and TIPO in hidden columns. selecionada reads those values back for the context menu's
 * pay and receive entries. liquida uses the selection to ask the user, settle the account through
 * liquidaConta and report the outcome.
 */
#include "kolva/shell/ui_lista_contas.h"
#include "kolva/platform/ui/dialogs.h"
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>

namespace kolva::ui {

namespace {
// Widths of the four visible columns; cabecalhoContas reuses them so its labels sit over the
// columns.
constexpr int Larguras[] = {100, 108, 140, 100};
}

ListaContasView::ListaContasView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("ListaContas"));
    setColumnCount(6);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    // Only the four visible columns get widths; COD and TIPO are hidden just after.
    for (int c = 0; c < 4; ++c)
        setColumnWidth(c, Larguras[c]);
    setColumnHidden(colCod, true);
    setColumnHidden(colTipo, true);
    popup = new QMenu(this);
    popPagarConta = popup->addAction(QStringLiteral("Pagar Conta"));
    popPagarConta->setObjectName(QStringLiteral("popPagarConta"));
    popReceberConta = popup->addAction(QStringLiteral("Receber Conta"));
    popReceberConta->setObjectName(QStringLiteral("popReceberConta"));
}

QIcon ListaContasView::iconeStatus(int icone) {
    static const QColor cores[] = {QColor(230, 140, 0), QColor(40, 90, 200), QColor(30, 150, 60),
                                   QColor(120, 190, 120), QColor(200, 30, 30)};
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The index is clamped to 0..4, so an out-of-range status is drawn in the nearest end colour;
    // for example, 7 draws as the last one.
    g.setBrush(cores[std::clamp(icone, 0, 4)]);
    g.setPen(Qt::NoPen);
    g.drawEllipse(1, 1, 12, 12);
    return QIcon(p);
}

QWidget* ListaContasView::legenda(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("legendaContas"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(4, 0, 4, 0);
    const QString textos[] = {QStringLiteral("Pagar Hoje"), QStringLiteral("A Pagar"),
                              QStringLiteral("Receber Hoje\nou vencida"), QStringLiteral("A Receber"),
                              QStringLiteral("Vencida")};
    // Index i matches iconeStatus(i), so each caption sits next to the colour of its status.
    for (int i = 0; i < 5; ++i) {
        auto* linha = new QHBoxLayout;
        auto* img = new QLabel(w);
        img->setPixmap(iconeStatus(i).pixmap(14, 14));
        linha->addWidget(img);
        linha->addWidget(new QLabel(textos[i], w), 1);
        l->addLayout(linha);
    }
    l->addStretch();
    return w;
}

void ListaContasView::preenche(const QVector<contas::ContaVencer>& contas) {
    // Updates are off while the list is rebuilt, and the rows are added in one call, to avoid a
    // repaint per row.
    setUpdatesEnabled(false);
    clear();
    QList<QTreeWidgetItem*> itens;
    itens.reserve(contas.size());
    // The five icons are drawn once here instead of once per row.
    QIcon icones[5];
    for (int i = 0; i < 5; ++i)
        icones[i] = iconeStatus(i);
    for (const contas::ContaVencer& c : contas) {
        auto* it = new QTreeWidgetItem(
            QStringList{c.dataTexto(), c.documento, c.nome, c.valorTexto(), QString::number(c.cod), c.tipo});
        it->setIcon(colData, icones[std::clamp(c.icone, 0, 4)]);
        // The unclamped status is stored so that icone() reports it as given.
        it->setData(colData, Qt::UserRole, c.icone);
        itens.push_back(it);
    }
    addTopLevelItems(itens);
    setUpdatesEnabled(true);
}

std::optional<ListaContasView::Selecao> ListaContasView::selecionada() const {
    const QList<QTreeWidgetItem*> sel = selectedItems();
    if (sel.isEmpty()) return std::nullopt;
    const QTreeWidgetItem* it = sel.first();
    // With single selection, the first item is the only one. The name and value come from the
    // shown text and are not read again from the database.
    return Selecao{it->text(colCod).toInt(), it->text(colTipo), it->text(colNome), it->text(colValor)};
}

int ListaContasView::icone(int row) const {
    const QTreeWidgetItem* it = topLevelItem(row);
    // Returns -1 when the row does not exist.
    return it ? it->data(colData, Qt::UserRole).toInt() : -1;
}

void ListaContasView::contextMenuEvent(QContextMenuEvent* event) {
    const auto s = selecionada();
    // Without porTipo, or with nothing selected, the actions keep whatever visibility they already
    // have.
    if (porTipo && s) {
        popPagarConta->setVisible(s->tipo == QLatin1String("P"));
        popReceberConta->setVisible(s->tipo == QLatin1String("R"));
    }
    popup->popup(event->globalPos());
}

bool ListaContasView::liquida(db::Connection& banco, bool pagar) {
    const auto s = selecionada();
    // No selection, or a declined question, changes nothing, so the list need not be refilled.
    if (!s) return false;
    const QString caption = pagar ? QStringLiteral("Pagamento Conta") : QStringLiteral("Recebimento Conta");
    const QString pergunta =
        pagar ? contas::perguntaPagamento(s->nome, s->valor) : contas::perguntaRecebimento(s->nome, s->valor);
    if (!dialogs().question(caption, pergunta)) return false;
    if (!contas::liquidaConta(banco, s->cod)) {
        dialogs().warning(caption,
                          QStringLiteral("Esta conta não está mais em aberto: foi liquidada ou excluída "
                                         "em outra estação."));
        // Still returns true: the row is out of date, and a refill removes it.
        return true;
    }
    dialogs().information(caption, pagar ? QStringLiteral("Conta paga com sucesso!")
                                         : QStringLiteral("Conta recebida com sucesso!"));
    return true;
}

QWidget* cabecalhoContas(QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(22, 0, 0, 0);
    l->setSpacing(0);
    const QString t[] = {QStringLiteral("Data"), QStringLiteral("N. Documento"), QStringLiteral("Nome"),
                         QStringLiteral("Valor")};
    for (int i = 0; i < 4; ++i) {
        auto* lb = new QLabel(t[i], w);
        lb->setStyleSheet(QStringLiteral("font-weight: bold;"));
        // The layout's 22-pixel left margin is taken off the first label (100 - 22 = 78), so each
        // label ends where its column does.
        lb->setFixedWidth(Larguras[i] - (i == 0 ? 22 : 0));
        l->addWidget(lb);
    }
    l->addStretch();
    return w;
}

} // namespace kolva::ui
