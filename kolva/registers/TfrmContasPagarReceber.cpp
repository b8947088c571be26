#include "kolva/registers/TfrmContasPagarReceber.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/shell/TfrmInicial.h"
#include "kolva/shell/contas_vencer.h"
#include "kolva/shell/ui_lista_contas.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace kolva {

namespace {
const QString ConfInclusao = QStringLiteral("Confirmar Inclusão");
const QString CancInclusao = QStringLiteral("Cancelar Inclusão");
const QString ConfAlteracao = QStringLiteral("Confirmar Altaração");
const QString CancAlteracao = QStringLiteral("Cancelar Altaração");

bool ehPagar(const TfrmContasPagarReceber::Lado& l) {
    return l.tipo == QLatin1String("P");
}
QString caption(const TfrmContasPagarReceber::Lado& l) {
    return ehPagar(l) ? QStringLiteral("Contas a Pagar") : QStringLiteral("Contas a Receber");
}
QString captionNovo(const TfrmContasPagarReceber::Lado& l) {
    return ehPagar(l) ? QStringLiteral("Novo Favorecido") : QStringLiteral("Nova Fonte Pagadora");
}
// Payees for payables, payers for receivables.
QString tipoFavorecido(const TfrmContasPagarReceber::Lado& l) {
    return ehPagar(l) ? QStringLiteral("F") : QStringLiteral("P");
}

QString nome(const char* base, const TfrmContasPagarReceber::Lado& l) {
    return QString::fromLatin1(base) + (ehPagar(l) ? QStringLiteral("P") : QStringLiteral("R"));
}

void limpaEscolha(QButtonGroup* g) {
    g->setExclusive(false);
    for (QAbstractButton* b : g->buttons())
        b->setChecked(false);
    g->setExclusive(true);
}

QToolButton* botaoFechar(QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(QStringLiteral("X"));
    b->setAutoRaise(true);
    return b;
}
} // namespace

TfrmContasPagarReceber::TfrmContasPagarReceber(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("frmContasPagarReceber"));
    setWindowTitle(QStringLiteral("Conta a pagar e receber"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(980, 640);

    pagar.tipo = QStringLiteral("P");
    receber.tipo = QStringLiteral("R");
    tabConta = new QTabWidget(this);
    tabConta->setObjectName(QStringLiteral("tabConta"));
    tabConta->addTab(criaProximas(), QStringLiteral("Próximas Contas"));
    criaLado(pagar);
    criaLado(receber);
    tabConta->addTab(pagar.pagina, QStringLiteral("Contas a Pagar"));
    tabConta->addTab(receber.pagina, QStringLiteral("Contas a Receber"));
    tabConta->addTab(criaRelatorios(), QStringLiteral("Relatórios"));

    btNovo = ui::makeButton(this, "btNovo", QStringLiteral("Novo"));
    btSair = ui::makeButton(this, "btSair", QStringLiteral("Sair"));
    auto* barra = new QHBoxLayout;
    barra->addWidget(btNovo);
    barra->addStretch();
    barra->addWidget(btSair);
    auto* root = new QVBoxLayout(this);
    root->addWidget(tabConta, 1);
    root->addLayout(barra);

    onClick(btNovo, [this] { btNovoClick(); });
    onClick(btSair, [this] { closeForm(); });
    connect(tabConta, &QTabWidget::currentChanged, this,
            [this](int i) { ui::guarded([this, i] { tabContaChange(i); }); });
}

TfrmContasPagarReceber::~TfrmContasPagarReceber() = default;

db::Connection& TfrmContasPagarReceber::banco() {
    return App::instance().db();
}

void TfrmContasPagarReceber::criaLado(Lado& l) {
    const bool p = ehPagar(l);
    l.pagina = new QWidget(this);
    l.btNovaConta =
        ui::makeButton(l.pagina, p ? "btNovaContaP" : "btNovaContaR", QStringLiteral("Nova Conta"));
    l.btEditarConta =
        ui::makeButton(l.pagina, p ? "btEditarContaP" : "btEditarContaR", QStringLiteral("Editar"));
    l.btExcluirConta =
        ui::makeButton(l.pagina, p ? "btExcluirContaP" : "btExcluirContaR", QStringLiteral("Excluir"));
    auto* barra = new QHBoxLayout;
    barra->addWidget(l.btNovaConta);
    barra->addWidget(l.btEditarConta);
    barra->addWidget(l.btExcluirConta);
    barra->addStretch();

    const QString pat = QStringLiteral("##,###,##0.00");
    l.lista = std::make_unique<RelatorioContasModel>(std::vector<ui::GridColumn>{
        ui::GridColumn::text(QStringLiteral("DATA"),
                             p ? QStringLiteral("Data Vencimento") : QStringLiteral("Data Recebimento")),
        ui::GridColumn::text(QStringLiteral("NDOCUMENTO"), QStringLiteral("N. Documento")),
        ui::GridColumn::text(QStringLiteral("NOME"),
                             p ? QStringLiteral("Favorecido") : QStringLiteral("Fonte Pagadora")),
        ui::GridColumn::text(QStringLiteral("DESCRICAO"), QStringLiteral("Descricao")),
        ui::GridColumn::number(QStringLiteral("VALOR"),
                               p ? QStringLiteral("Valor a Pagar") : QStringLiteral("Valor a Receber"),
                               pat)});
    l.grid = ui::makeGrid(l.pagina, p ? "grdInsumos" : "DBAdvGrid1", l.lista.get());
    l.grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    l.grid->setColumnWidth(0, 120);
    l.grid->setColumnWidth(1, 120);
    l.grid->setColumnWidth(2, 220);

    // Entry panel.
    l.panelConta = new QGroupBox(p ? QStringLiteral("Nova conta") : QStringLiteral("Nova Conta"), l.pagina);
    l.panelConta->setObjectName(p ? QStringLiteral("panelContasPagar")
                                  : QStringLiteral("panelContasReceber"));
    l.edNumDocu = ui::makeEdit(l.panelConta, p ? "edNumDocuCP" : "edNumDocuCR", 50);
    l.cboVencimento = new QDateEdit(l.panelConta);
    l.cboVencimento->setObjectName(p ? QStringLiteral("cboVencimentoCP") : QStringLiteral("cboVencimentoCR"));
    l.cboVencimento->setCalendarPopup(true);
    l.cboVencimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    l.cboFavorecido = new ui::KeyCombo(l.panelConta);
    l.cboFavorecido->setObjectName(p ? QStringLiteral("cboFavorecidoCP") : QStringLiteral("cboFavorecidoCR"));
    l.cboFavorecido->setMinimumWidth(260);
    l.imgNovo = new QToolButton(l.panelConta);
    l.imgNovo->setObjectName(nome("imgNovo", l));
    l.imgNovo->setText(QStringLiteral("+"));
    l.edValor = ui::makeEdit(l.panelConta, p ? "edValorCP" : "edValorCR", 20);
    l.memoDescricao = new QPlainTextEdit(l.panelConta);
    l.memoDescricao->setObjectName(p ? QStringLiteral("memoDescricaoCP") : QStringLiteral("memoDescricaoCR"));
    l.memoDescricao->setMaximumHeight(70);
    l.btConfirmar = ui::makeButton(l.panelConta, p ? "btConfirmarP" : "btConfirmarR", ConfInclusao);
    l.btCancelar = ui::makeButton(l.panelConta, p ? "btCancelarP" : "btCancelarR", CancInclusao);
    l.btReplicar =
        ui::makeButton(l.panelConta, p ? "btReplicarP" : "btReplicarR", QStringLiteral("Replicar Conta"));
    QToolButton* fechaConta = botaoFechar(l.panelConta);
    auto* fav = new QHBoxLayout;
    fav->addWidget(l.cboFavorecido, 1);
    fav->addWidget(l.imgNovo);
    auto* valor = new QHBoxLayout;
    valor->addWidget(new QLabel(QStringLiteral("R$"), l.panelConta));
    valor->addWidget(l.edValor);
    valor->addStretch();
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Número Documento:"), l.edNumDocu);
    campos->addRow(p ? QStringLiteral("Vencimento:") : QStringLiteral("Recebimento:"), l.cboVencimento);
    campos->addRow(p ? QStringLiteral("Favorecido:") : QStringLiteral("Pagador:"), fav);
    campos->addRow(QStringLiteral("Valor:"), valor);
    campos->addRow(QStringLiteral("Descrição:"), l.memoDescricao);
    auto* botoes = new QVBoxLayout;
    botoes->addWidget(fechaConta, 0, Qt::AlignRight);
    botoes->addWidget(l.btConfirmar);
    botoes->addWidget(l.btCancelar);
    botoes->addWidget(l.btReplicar);
    botoes->addStretch();
    auto* lc = new QHBoxLayout(l.panelConta);
    lc->addLayout(campos, 1);
    lc->addLayout(botoes);
    l.panelConta->hide();

    // Replication panel.
    l.panelReplicar = new QGroupBox(QStringLiteral("Replicar Conta"), l.pagina);
    l.panelReplicar->setObjectName(nome("panelReplicar", l));
    l.edNumVezes = ui::makeEdit(l.panelReplicar, p ? "edNumVezesP" : "edNumVezesR", 6);
    l.rdoFrequencia = new QButtonGroup(l.panelReplicar);
    auto* freq = new QGroupBox(QStringLiteral("Fequencia:"), l.panelReplicar);
    freq->setObjectName(nome("rdoFrequencia", l));
    auto* lf = new QGridLayout(freq);
    const QStringList itens = {QStringLiteral("Semanal"),   QStringLiteral("Quinzenal"),
                               QStringLiteral("Mensal"),    QStringLiteral("Trimestral"),
                               QStringLiteral("Semestral"), QStringLiteral("Anual")};
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens[i], freq);
        l.rdoFrequencia->addButton(r, i);
        lf->addWidget(r, i / 3, i % 3);
    }
    l.btConfirmaReplica =
        ui::makeButton(l.panelReplicar, p ? "btConfirmaReplicaP" : "btConfirmaReplicaR", ConfInclusao);
    l.btFecharReplicar =
        ui::makeButton(l.panelReplicar, p ? "btFecharReplicarP" : "btFecharReplicarR", CancInclusao);
    QToolButton* fechaReplica = botaoFechar(l.panelReplicar);
    auto* lr = new QHBoxLayout(l.panelReplicar);
    auto* vezes = new QFormLayout;
    vezes->addRow(QStringLiteral("Num. Vezes:"), l.edNumVezes);
    lr->addLayout(vezes);
    lr->addWidget(freq, 1);
    lr->addWidget(l.btConfirmaReplica);
    lr->addWidget(l.btFecharReplicar);
    lr->addWidget(fechaReplica, 0, Qt::AlignTop);
    l.panelReplicar->hide();

    // Quick payee / payer panel.
    l.panelNovo = new QGroupBox(captionNovo(l), l.pagina);
    l.panelNovo->setObjectName(p ? QStringLiteral("panelNovoFavorecido")
                                 : QStringLiteral("panelNovaFontePagadora"));
    l.edNomeNovo = ui::makeEdit(l.panelNovo, p ? "edNomeFavorecido" : "edNomePagadora", 60);
    l.rdoTipoPessoa = new QButtonGroup(l.panelNovo);
    auto* fisica = new QRadioButton(QStringLiteral("Física"), l.panelNovo);
    auto* juridica = new QRadioButton(QStringLiteral("Jurídica"), l.panelNovo);
    l.rdoTipoPessoa->addButton(fisica, 0);
    l.rdoTipoPessoa->addButton(juridica, 1);
    l.btConfirmaNovo =
        ui::makeButton(l.panelNovo, p ? "btConfirmaFavorecido" : "btConfirmaNovoPagadora", ConfInclusao);
    l.btFecharNovo =
        ui::makeButton(l.panelNovo, p ? "btFecharNovoFavorecido" : "btFecharNovaFontePagadora", CancInclusao);
    QToolButton* fechaNovo = botaoFechar(l.panelNovo);
    auto* pessoa = new QHBoxLayout;
    pessoa->addWidget(fisica);
    pessoa->addWidget(juridica);
    pessoa->addStretch();
    auto* ln = new QFormLayout;
    ln->addRow(QStringLiteral("Nome:"), l.edNomeNovo);
    ln->addRow(QStringLiteral("Tipo Pessoa:"), pessoa);
    auto* ln2 = new QHBoxLayout(l.panelNovo);
    ln2->addLayout(ln, 1);
    ln2->addWidget(l.btConfirmaNovo);
    ln2->addWidget(l.btFecharNovo);
    ln2->addWidget(fechaNovo, 0, Qt::AlignTop);
    l.panelNovo->hide();

    auto* v = new QVBoxLayout(l.pagina);
    v->addLayout(barra);
    v->addWidget(l.panelConta);
    v->addWidget(l.panelReplicar);
    v->addWidget(l.panelNovo);
    v->addWidget(l.grid, 1);

    onClick(l.btNovaConta, [this, &l] { btNovaContaClick(l); });
    onClick(l.btEditarConta, [this, &l] { btEditarContaClick(l); });
    onClick(l.btExcluirConta, [this, &l] { btExcluirContaClick(l); });
    connect(l.grid, &QAbstractItemView::doubleClicked, this,
            [this, &l] { ui::guarded([this, &l] { btEditarContaClick(l); }); });
    onClick(l.btConfirmar, [this, &l] { btConfirmarClick(l); });
    onClick(l.btCancelar, [&l] { l.panelConta->hide(); });
    onClick(fechaConta, [&l] { l.panelConta->hide(); });
    onClick(l.btReplicar, [this, &l] { btReplicarClick(l); });
    onClick(l.btConfirmaReplica, [this, &l] { btConfirmaReplicaClick(l); });
    onClick(l.btFecharReplicar, [&l] { l.panelReplicar->hide(); });
    onClick(fechaReplica, [&l] { l.panelReplicar->hide(); });
    onClick(l.imgNovo, [this, &l] { imgNovoClick(l); });
    onClick(l.btConfirmaNovo, [this, &l] { btConfirmaNovoClick(l); });
    onClick(l.btFecharNovo, [&l] { l.panelNovo->hide(); });
    onClick(fechaNovo, [&l] { l.panelNovo->hide(); });
    connect(l.rdoTipoPessoa, &QButtonGroup::idClicked, this, [&l] { l.edNomeNovo->setFocus(); });
    connect(l.edNomeNovo, &QLineEdit::returnPressed, this, [&l] { l.btConfirmaNovo->click(); });
    // Enter walks document, due date, payee, value, then the description.
    connect(l.edNumDocu, &QLineEdit::returnPressed, this, [&l] { l.cboVencimento->setFocus(); });
    connect(l.edValor, &QLineEdit::returnPressed, this, [&l] { l.memoDescricao->setFocus(); });
    l.cboVencimento->installEventFilter(this);
    l.cboFavorecido->installEventFilter(this);
}

bool TfrmContasPagarReceber::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (Lado* l : {&pagar, &receber}) {
                if (watched == l->cboVencimento) {
                    l->cboFavorecido->setFocus();
                    return true;
                }
                if (watched == l->cboFavorecido) {
                    l->edValor->setFocus();
                    return true;
                }
            }
        }
        if ((key == Qt::Key_Backspace || key == Qt::Key_Escape) && watched == cboFonte) {
            cboFonte->setKey(-1);
            return true;
        }
    }
    return ui::Form::eventFilter(watched, event);
}

void TfrmContasPagarReceber::FormShow() {
    tabConta->setCurrentIndex(pgProximas);
    if (auto* m = App::instance().form<TfrmInicial>()) edQuantDias->setText(m->edQuantDias->text());
}

void TfrmContasPagarReceber::tabContaChange(int pagina) {
    if (pagina == pgPagar || pagina == pgReceber) {
        Lado& l = pagina == pgPagar ? pagar : receber;
        l.panelConta->hide();
        l.panelReplicar->hide();
        l.panelNovo->hide();
        abreLista(l);
    } else if (pagina == pgRelatorios) {
        const QDate hoje = App::instance().clock().today();
        cboDataIni->setDate(hoje);
        cboDataFim->setDate(hoje);
        limpaEscolhaTipos();
        rel_->cabecalhoData.clear();
        rel_->cabecalhoNome.clear();
        rel_->clear();
        grdRel->horizontalHeader()->reset();
    }
}

void TfrmContasPagarReceber::limpaEscolhaTipos() {
    limpaEscolha(rdoTipos);
}

void TfrmContasPagarReceber::abreLista(Lado& l) {
    l.lista->load(banco(), contas::ListaSql,
                  {{QStringLiteral("Tipo"), l.tipo}, {QStringLiteral("Pago"), QStringLiteral("N")}});
}

void TfrmContasPagarReceber::abreFavorecidos(Lado& l) {
    db::Query q(banco(), contas::FavorecidosSql);
    q.bind(QStringLiteral("Tipo"), tipoFavorecido(l)).exec();
    QVector<std::pair<int, QString>> itens;
    for (int r = 0; r < q.recordCount(); ++r) {
        q.setRecNo(r);
        itens.push_back({q.toInt(QStringLiteral("COD")), q.str(QStringLiteral("NOME"))});
    }
    l.cboFavorecido->setItems(itens);
}

void TfrmContasPagarReceber::atualizaPainelPrincipal() {
    if (auto* m = App::instance().form<TfrmInicial>()) m->AtualizaContas();
}

void TfrmContasPagarReceber::btNovaContaClick(Lado& l) {
    l.codEditado = 0;
    l.edNumDocu->clear();
    l.cboVencimento->setDate(App::instance().clock().today());
    abreFavorecidos(l);
    l.cboFavorecido->setKey(-1);
    l.edValor->clear();
    l.memoDescricao->clear();
    l.btConfirmar->setText(ConfInclusao);
    l.btCancelar->setText(CancInclusao);
    l.btReplicar->setEnabled(true);
    l.panelConta->show();
    l.edNumDocu->setFocus();
}

void TfrmContasPagarReceber::btEditarContaClick(Lado& l) {
    const QModelIndex i = l.grid->currentIndex();
    if (!i.isValid() || i.row() >= l.lista->rowCount()) return;
    const int row = i.row();
    l.codEditado = l.lista->key(row);
    l.edNumDocu->setText(l.lista->value(row, QStringLiteral("NDOCUMENTO")).toString());
    l.cboVencimento->setDate(l.lista->value(row, QStringLiteral("DATA")).toDate());
    abreFavorecidos(l);
    l.cboFavorecido->setKey(l.lista->value(row, QStringLiteral("CODFONTE")).toInt());
    l.edValor->setText(
        text::floatToStr(text::Currency(l.lista->value(row, QStringLiteral("VALOR")).toDouble())));
    l.memoDescricao->setPlainText(l.lista->value(row, QStringLiteral("DESCRICAO")).toString());
    l.btConfirmar->setText(ConfAlteracao);
    l.btCancelar->setText(CancAlteracao);
    l.btReplicar->setEnabled(false);
    l.panelConta->show();
    l.edNumDocu->setFocus();
}

void TfrmContasPagarReceber::btConfirmarClick(Lado& l) {
    auto& d = App::instance().dialogs();
    if (l.cboFavorecido->key() <= 0) {
        d.warning(caption(l),
                  ehPagar(l) ? QStringLiteral("Favorecido Inválido") : QStringLiteral("Pagador Inválido"));
        l.cboFavorecido->setFocus();
        return;
    }
    const auto valor = contas::parseValor(l.edValor->text());
    if (!valor) {
        d.warning(caption(l), QStringLiteral("Valor Inválido"));
        l.edValor->setFocus();
        return;
    }
    if (const auto fora = db::outOfColumnRange(banco(), QStringLiteral("contas"), QStringLiteral("VALOR"),
                                               *valor, QStringLiteral("Valor"))) {
        d.warning(caption(l), *fora);
        l.edValor->setFocus();
        return;
    }
    const contas::Conta c{l.tipo, l.cboVencimento->date(),        l.edNumDocu->text(),
                          *valor, l.memoDescricao->toPlainText(), l.cboFavorecido->key()};
    const bool alteracao = l.btConfirmar->text() == ConfAlteracao;
    if (alteracao) {
        if (!contas::alteraConta(banco(), l.codEditado, c)) {
            abreLista(l);
            l.panelConta->hide();
            d.warning(caption(l),
                      QStringLiteral("Esta conta não está mais em aberto: foi liquidada ou excluída "
                                     "em outra estação."));
            return;
        }
    } else {
        contas::incluiConta(banco(), c);
    }
    abreLista(l);
    atualizaPainelPrincipal();
    if (alteracao) {
        l.panelConta->hide();
        return;
    }
    l.edNumDocu->clear();
    l.cboFavorecido->setKey(-1);
    l.edValor->clear();
    l.memoDescricao->clear();
    l.edNumDocu->setFocus();
}

void TfrmContasPagarReceber::btExcluirContaClick(Lado& l) {
    const QModelIndex i = l.grid->currentIndex();
    if (!i.isValid() || i.row() >= l.lista->rowCount()) return;
    const int cod = l.lista->key(i.row());
    if (!App::instance().dialogs().question(QStringLiteral("Exclusão Conta"),
                                            QStringLiteral("Confirma exclusão da conta?")))
        return;
    const QString pago = l.lista->value(i.row(), QStringLiteral("PAGO")).toString();
    if (!contas::excluiConta(banco(), cod, pago)) {
        abreLista(l);
        App::instance().dialogs().warning(
            caption(l), QStringLiteral("Esta conta não está mais como listada: foi liquidada "
                                       "ou excluída em outra estação. Nada foi excluído."));
        return;
    }
    abreLista(l);
}

void TfrmContasPagarReceber::btReplicarClick(Lado& l) {
    l.panelReplicar->show();
    l.edNumVezes->clear();
    limpaEscolha(l.rdoFrequencia);
    l.edNumVezes->setFocus();
}

void TfrmContasPagarReceber::btConfirmaReplicaClick(Lado& l) {
    auto& d = App::instance().dialogs();
    const auto vezes = contas::parseVezes(l.edNumVezes->text());
    if (!vezes) {
        d.warning(caption(l), QStringLiteral("Número de vezes inválido"));
        l.edNumVezes->setFocus();
        return;
    }
    if (l.rdoFrequencia->checkedId() < 0) {
        d.warning(caption(l), QStringLiteral("Escolha uma frequencia!"));
        return;
    }
    // The series needs what a single account needs.
    if (l.cboFavorecido->key() <= 0) {
        d.warning(caption(l),
                  ehPagar(l) ? QStringLiteral("Favorecido Inválido") : QStringLiteral("Pagador Inválido"));
        return;
    }
    const auto valor = contas::parseValor(l.edValor->text());
    if (!valor) {
        d.warning(caption(l), QStringLiteral("Valor Inválido"));
        return;
    }
    if (const auto fora = db::outOfColumnRange(banco(), QStringLiteral("contas"), QStringLiteral("VALOR"),
                                               *valor, QStringLiteral("Valor"))) {
        d.warning(caption(l), *fora);
        return;
    }
    const contas::Conta modelo{
        l.tipo, QDate(), l.edNumDocu->text(), *valor, l.memoDescricao->toPlainText(), l.cboFavorecido->key()};
    const auto datas = contas::datasSerie(App::instance().clock().today(), *vezes,
                                          static_cast<contas::Frequencia>(l.rdoFrequencia->checkedId()));
    contas::replicaConta(banco(), modelo, datas);
    abreLista(l);
    atualizaPainelPrincipal();
    l.panelReplicar->hide();
    l.panelConta->hide();
}

void TfrmContasPagarReceber::imgNovoClick(Lado& l) {
    l.panelNovo->show();
    limpaEscolha(l.rdoTipoPessoa);
    l.edNomeNovo->clear();
    if (!l.rdoTipoPessoa->buttons().isEmpty()) l.rdoTipoPessoa->buttons().first()->setFocus();
}

void TfrmContasPagarReceber::btConfirmaNovoClick(Lado& l) {
    auto& d = App::instance().dialogs();
    if (l.edNomeNovo->text().isEmpty()) {
        d.warning(captionNovo(l), QStringLiteral("Nome Favorecido Inválido!"));
        l.edNomeNovo->setFocus();
        return;
    }
    if (l.rdoTipoPessoa->checkedId() < 0) {
        d.warning(captionNovo(l), QStringLiteral("Escolha um Tipo de Pessoa!"));
        return;
    }
    const int cod = contas::incluiFavorecido(
        banco(), l.edNomeNovo->text(),
        l.rdoTipoPessoa->checkedId() == 0 ? QStringLiteral("PF") : QStringLiteral("PJ"), tipoFavorecido(l));
    abreFavorecidos(l);
    l.panelNovo->hide();
    l.cboFavorecido->setKey(cod);
    l.edValor->setFocus();
}

} // namespace kolva
