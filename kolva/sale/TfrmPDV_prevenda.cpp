// Pre-sales on the sale screen: the number panel after closing one, the import panel at the till.
#include "kolva/app/app.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/sale/TfrmPDV.h"
#include "kolva/sale/paineis_venda.h"
#include "kolva/sale/ui_counter_print.h"
#include <QGridLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kolva {

namespace {

// The model starts with no rows and one column per label. The parent QObject owns it, and rows are
// appended later with appendRow.
QStandardItemModel* modelo(QObject* parent, const QStringList& colunas) {
    auto* m = new QStandardItemModel(0, int(colunas.size()), parent);
    m->setHorizontalHeaderLabels(colunas);
    return m;
}

// The given horizontal alignment is combined with vertical centring. The default is left, and
// numeric columns pass Qt::AlignRight.
QStandardItem* celula(const QString& texto, Qt::Alignment alinhamento = Qt::AlignLeft) {
    auto* i = new QStandardItem(texto);
    i->setTextAlignment(alinhamento | Qt::AlignVCenter);
    return i;
}

// Formats with grouped thousands and exactly two decimals through text::formatFloat. It is used
// for the unit and total price columns.
QString dinheiro(text::Currency v) {
    return text::formatFloat(QStringLiteral("#,##0.00"), v);
}

} // namespace

void TfrmPDV::criaPaineisPreVenda() {
    panelNumPrevenda->setTitle(QStringLiteral("Confirmação Pré-Venda"));
    // A widget holds one layout at a time, so the old one must go before the new QGridLayout
    // installs itself on this panel.
    delete panelNumPrevenda->layout();
    auto* sucesso = new QLabel(QStringLiteral("Pré-Venda realizada com sucesso."), panelNumPrevenda);
    sucesso->setAlignment(Qt::AlignCenter);
    auto* numero = new QLabel(QStringLiteral("Número:"), panelNumPrevenda);
    // simFechaPreVenda writes the closed pre-sale's number into this label, and
    // btImprimirNumPrevendaClick reads it back as the number to print.
    lbNumeroPreVenda = new QLabel(panelNumPrevenda);
    lbNumeroPreVenda->setObjectName(QStringLiteral("lbNumeroPreVenda"));
    QFont grande = lbNumeroPreVenda->font();
    grande.setPixelSize(36);
    grande.setBold(true);
    lbNumeroPreVenda->setFont(grande);
    auto* n = new QGridLayout(panelNumPrevenda);
    // Row 0 holds the success message across both columns, row 1 the caption and the number, and
    // row 2 the print and exit buttons.
    n->addWidget(sucesso, 0, 0, 1, 2);
    n->addWidget(numero, 1, 0, Qt::AlignRight);
    n->addWidget(lbNumeroPreVenda, 1, 1, Qt::AlignLeft);
    n->addWidget(btImprimirNumPrevenda, 2, 0);
    n->addWidget(btSairNumPrevenda, 2, 1);
    onClick(btImprimirNumPrevenda, [this] { btImprimirNumPrevendaClick(); });

    panelPreVendas->setTitle(QStringLiteral("Importação Pré-Venda"));
    delete panelPreVendas->layout();
    // The list has code and date/time columns, and the code cell also carries the numeric code in
    // Qt::UserRole. The detail model has five columns, one per item field.
    preVendas_ = modelo(this, {QStringLiteral("Código"), QStringLiteral("Data / Hora")});
    detPreVendas_ =
        modelo(this, {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Quant."),
                      QStringLiteral("Valor Unit."), QStringLiteral("Preço Total")});
    gridPreVendas = ui::makeGrid(panelPreVendas, "gridPreVendas", preVendas_);
    gridDetPreVendas = ui::makeGrid(panelPreVendas, "gridDetPreVendas", detPreVendas_);
    for (QTableView* g : {gridPreVendas, gridDetPreVendas}) {
        // The grids cannot take keyboard focus, so clicking a row leaves focus on the number
        // field.
        g->setFocusPolicy(Qt::NoFocus);
        g->horizontalHeader()->setStretchLastSection(true);
    }
    panelPreVendas->setMinimumSize(940, 460);
    // An immediately called lambda builds the bold title label, and the detail title below is
    // built the same way inline.
    auto* titulo = [](QWidget* p, const QString& t) {
        auto* l = new QLabel(t, p);
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        return l;
    }(panelPreVendas, QStringLiteral("Pré-Vendas em aberto"));
    auto* detalhe = new QLabel(QStringLiteral("Detalhe Produtos"), panelPreVendas);
    detalhe->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // Row 0 holds the number field and the close button, row 1 the titles, and row 2 the list
    // (columns 0–1) beside the details (columns 2–3). Row 3 holds the confirm button across all
    // four columns.
    auto* pv = new QGridLayout(panelPreVendas);
    pv->addWidget(new QLabel(QStringLiteral("Número:"), panelPreVendas), 0, 0);
    pv->addWidget(edNumPreVenda, 0, 1);
    pv->addWidget(btFecharPreVendas, 0, 3, Qt::AlignRight);
    pv->addWidget(titulo, 1, 0, 1, 2);
    pv->addWidget(detalhe, 1, 2, 1, 2);
    pv->addWidget(gridPreVendas, 2, 0, 1, 2);
    pv->addWidget(gridDetPreVendas, 2, 2, 1, 2);
    pv->addWidget(btConfirmaImportacao, 3, 0, 1, 4);
    // Column 1 gets weight 2 and column 2 weight 3, so the detail side grows faster, and row 2
    // takes all extra height.
    pv->setColumnStretch(1, 2);
    pv->setColumnStretch(2, 3);
    pv->setRowStretch(2, 1);
    onClick(btConfirmaImportacao, [this] { btConfirmaImportaClick(); });
    connect(gridPreVendas, &QTableView::clicked, this,
            [this](const QModelIndex& i) { ui::guarded([this, i] { gridPreVendasClickCell(i.row()); }); });
}

void TfrmPDV::simFechaPreVenda() {
    confirmacao_ = Confirmacao::Nenhuma;
    panelConfirmaPreVenda->hide();
    int numero = 0;
    {
        // The inner braces end MostraAoFim's lifetime right after fechaPreVenda, even if it
        // throws, and so before the number panel is shown.
        const MostraAoFim mostra{*this};
        numero = venda().fechaPreVenda();
    }
    // A returned number of 0 means no pre-sale number: the screen is reset through PreparaPDV and
    // the panel is not shown.
    if (numero == 0) {
        PreparaPDV();
        return;
    }
    // For example, 57 becomes the text "57", and the panel is centred and raised above the other
    // panels.
    lbNumeroPreVenda->setText(QString::number(numero));
    centraliza(panelNumPrevenda);
    panelNumPrevenda->show();
    panelNumPrevenda->raise();
}

void TfrmPDV::btImprimirNumPrevendaClick() {
    sale::BlockInputs in = venda().entradasBloco();
    in.preSaleNumber = lbNumeroPreVenda->text();
    // The screen is ready for the next pre-sale whatever the printer does.
    struct Prepara {
        // Prepara's destructor runs on a normal return and also while an exception from
        // ImprimeCupom unwinds, so the panel is hidden and the screen reset before the exception
        // propagates.
        TfrmPDV* w;
        ~Prepara() {
            w->panelNumPrevenda->hide();
            w->PreparaPDV();
        }
    } prepara{this};
    sale::ImprimeCupom(App::instance().settings(), QStringLiteral("NUMERO"), in);
}

void TfrmPDV::carregaPreVendas() {
    // Each reload drops all rows first, so the list holds exactly what preVendasAbertas returned
    // this time.
    preVendas_->removeRows(0, preVendas_->rowCount());
    for (const sale::PreVendaAberta& p : sale::preVendasAbertas(App::instance().db())) {
        auto* cod = celula(QString::number(p.COD), Qt::AlignRight);
        // Later lookups match codes by this int in UserRole, never by the displayed text.
        cod->setData(p.COD, Qt::UserRole);
        preVendas_->appendRow(
            {cod, celula(text::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), p.DATAHORA))});
    }
    gridPreVendas->resizeColumnsToContents();
    // selectRow also moves the current index, which carregaDetPreVenda and the import read. An
    // empty list leaves no current index, and both then do nothing.
    if (preVendas_->rowCount() > 0) gridPreVendas->selectRow(0);
}

void TfrmPDV::carregaDetPreVenda() {
    // The details are cleared before the check, so with no current row the detail grid stays empty
    // instead of showing the previous pre-sale.
    detPreVendas_->removeRows(0, detPreVendas_->rowCount());
    const QModelIndex atual = gridPreVendas->currentIndex();
    if (!atual.isValid()) return;
    const int cod = preVendas_->item(atual.row(), 0)->data(Qt::UserRole).toInt();
    for (const sale::ItemPreVenda& i : sale::itensPreVenda(App::instance().db(), cod))
        detPreVendas_->appendRow(
            {celula(i.COD_BARRAS), celula(i.NOME), celula(text::floatToStr(i.QUANT), Qt::AlignRight),
             celula(dinheiro(i.PRECO), Qt::AlignRight), celula(dinheiro(i.PRECOPROD), Qt::AlignRight)});
    gridDetPreVendas->resizeColumnsToContents();
}

void TfrmPDV::abrePreVendas() {
    edNumPreVenda->clear();
    carregaPreVendas();
    // The list reload selects row 0, but the details stay empty until Enter in the number field or
    // a click on a row loads them.
    detPreVendas_->removeRows(0, detPreVendas_->rowCount());
    centraliza(panelPreVendas);
    panelPreVendas->show();
    panelPreVendas->raise();
    edNumPreVenda->setFocus();
}

void TfrmPDV::edNumPreVendaEnter() {
    bool ok = false;
    // trimmed() lets " 12 " parse. For example, with rows for codes 10 and 12, typing 12 selects
    // row 1, while "abc" or an unlisted number keeps the current selection.
    const int numero = edNumPreVenda->text().trimmed().toInt(&ok);
    if (ok)
        for (int r = 0; r < preVendas_->rowCount(); ++r)
            if (preVendas_->item(r, 0)->data(Qt::UserRole).toInt() == numero) {
                gridPreVendas->selectRow(r);
                break;
            }
    // The details reload in every case, for whichever row is current after the search.
    carregaDetPreVenda();
}

void TfrmPDV::gridPreVendasClickCell(int row) {
    // Rows outside the model, including -1 from an invalid index, are ignored.
    if (row < 0 || row >= preVendas_->rowCount()) return;
    gridPreVendas->selectRow(row);
    carregaDetPreVenda();
}

void TfrmPDV::btConfirmaImportaClick() {
    if (!gridPreVendas->currentIndex().isValid()) {
        App::instance().dialogs().information(
            QStringLiteral("Importar Pré-Venda"),
            QStringLiteral("Nenhuma pré-venda selecionada para importação!"));
        return;
    }
    // Hiding the panel leaves the list's current row as it is, and simImportaPreVenda later
    // imports that row's code.
    panelPreVendas->hide();
    confirma(Confirmacao::ImportaPreVenda, QStringLiteral("Confirmação Importação Pré-Venda"),
             QStringLiteral("Confirma importação pré-venda?"));
}

void TfrmPDV::simImportaPreVenda() {
    confirmacao_ = Confirmacao::Nenhuma;
    panelConfirmaPreVenda->hide();
    const QModelIndex atual = gridPreVendas->currentIndex();
    // No current row means there is nothing to import, and the call returns silently.
    if (!atual.isValid()) return;
    const int cod = preVendas_->item(atual.row(), 0)->data(Qt::UserRole).toInt();
    // MostraAoFim lives to the end of the function, so it covers the success path, the reopened
    // list and the exception path.
    const MostraAoFim mostra{*this};
    try {
        // Another till took it first: the list is shown again without it.
        if (!venda().importaPreVenda(cod)) abrePreVendas();
    } catch (...) {
        // Not taken, or not known: the list shows again what the tables hold, with the number
        // typed and the pre-sale chosen.
        try {
            // The reopen runs in its own try, so a failure there is dropped and the import's
            // exception, rethrown by throw;, is the one that propagates.
            reabrePreVendas(cod);
        } catch (...) {
        }
        throw;
    }
}

void TfrmPDV::reabrePreVendas(int cod) {
    // Unlike abrePreVendas, this keeps the typed number in edNumPreVenda.
    carregaPreVendas();
    for (int r = 0; r < preVendas_->rowCount(); ++r)
        if (preVendas_->item(r, 0)->data(Qt::UserRole).toInt() == cod) gridPreVendas->selectRow(r);
    carregaDetPreVenda();
    centraliza(panelPreVendas);
    panelPreVendas->show();
    panelPreVendas->raise();
    edNumPreVenda->setFocus();
}

} // namespace kolva
