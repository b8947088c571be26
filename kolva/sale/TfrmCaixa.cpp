/*
 * Shows one cash register, identified by codCaixa_, and lets the user count it, add or remove cash
 * operations and close it. LerCaixa and leCaixa read the register's header, its totals and both
 * grids. The payment-type grid writes each edited amount through gravaContado. Every write goes
 * through grava, which answers true only when the write reports Gravada. In any other case recusa
 * or depoisDaFalha tells the user and reads the window again. Closing runs FechaCaixa first, then
 * builds and mails the report as a best effort, then hands over to fimDoFechamento, which may ask
 * for another register to be opened.
 */
#include "kolva/sale/TfrmCaixa.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/report/paint.h"
#include "kolva/platform/report/ui_preview.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/after_write.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/reports/report_export.h"
#include "kolva/sale/TfrmCupomNaoFiscal.h"
#include "kolva/sale/fechamento_caixa.h"
#include "kolva/sale/livro_caixa.h"
#include "kolva/shell/TfrmInicial.h"
#include "kolva/shell/email.h"
#include "kolva/shell/helpers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <optional>

namespace kolva {

namespace {

// One row per payment line (TIPO 'P') of the register, bound to :CodCaixa in leCaixa. The inner
// join leaves out lines whose payment type no longer exists. Rows follow the payment types' ORDEM.
const db::Sql SqlDetCaixa = "SELECT detcaixa.COD, tipospagamento.NOME, detcaixa.VALOR, \n"
                            "detcaixa.VALORAUDITADO, tipospagamento.PRAZO, tipospagamento.TAXA\n"
                            "FROM\n  detcaixa\nINNER JOIN tipospagamento\n"
                            "ON detcaixa.CODTIPOPAG = tipospagamento.COD\n"
                            "where (detcaixa.CODCAIXA=:CodCaixa) and (detcaixa.TIPO='P')\n"
                            "order by tipospagamento.ORDEM;";

// Operations whose payment type is missing are listed too: they count in the totals.
const db::Sql SqlDetCaixaES =
    "SELECT detcaixa.CODCAIXA, detcaixa.COD, detcaixa.VALOR, \n"
    "detcaixa.DATAHORA, detcaixa.TIPO, detcaixa.MOTIVO, \n"
    "tipospagamento.NOME, detcaixa.CODTIPOPAG,\n"
    "DATE_FORMAT(detcaixa.DATAHORA, '%d/%m/%Y-%H:%i') AS DataHoraTexto,\n"
    "CASE detcaixa.TIPO WHEN 'E' THEN 'Entrada' WHEN 'S' THEN 'Saída' WHEN 'G' THEN 'Saída Pag.' "
    "ELSE '' END AS TipoOperacao,\n"
    "LEFT(detcaixa.MOTIVO, 200) AS MotivoES\n"
    "FROM detcaixa\nLEFT JOIN tipospagamento\nON detcaixa.CODTIPOPAG = tipospagamento.COD\n"
    "where (detcaixa.CODCAIXA=:CodCaixa) and \n"
    "((detcaixa.TIPO='E') or (detcaixa.TIPO='S') or (detcaixa.TIPO='G'))\n"
    "order by detcaixa.DATAHORA, detcaixa.COD;";

// Creates an empty value label for the header grid. The 110-pixel minimum keeps its column from
// shrinking while the label is empty, as it is after LimparTudo.
QLabel* rotulo(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(110);
    return l;
}

} // namespace

TfrmCaixa::TfrmCaixa(QWidget* parent) : ui::Form(parent) {
    setWindowTitle(QStringLiteral("Livro Caixa"));
    // A fixed-size dialog that stays above other windows, with only minimize and close buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // Keys reach FormKeyDown first, which here passes every key on.
    setKeyPreview(true);

    auto* header = new QGroupBox(QStringLiteral("Informações do caixa"), this);
    header->setObjectName(QStringLiteral("panelInfo"));
    auto* hl = new QGridLayout(header);
    lblOperador = rotulo(header, "lblOperador");
    lblDataAbertura = rotulo(header, "lblDataAbertura");
    lblHoraAbertura = rotulo(header, "lblHoraAbertura");
    lbValorAbertura = rotulo(header, "lbValorAbertura");
    hl->addWidget(new QLabel(QStringLiteral("Operador:"), header), 0, 0);
    hl->addWidget(lblOperador, 0, 1);
    hl->addWidget(new QLabel(QStringLiteral("Data Abertura"), header), 0, 2);
    hl->addWidget(lblDataAbertura, 0, 3);
    hl->addWidget(new QLabel(QStringLiteral("Hora Abertura"), header), 1, 0);
    hl->addWidget(lblHoraAbertura, 1, 1);
    hl->addWidget(new QLabel(QStringLiteral("Valor Abertura"), header), 1, 2);
    hl->addWidget(lbValorAbertura, 1, 3);

    // Only VALOR can be edited. Each committed edit calls gravaContado with the row's key and the
    // new value; a false answer means nothing was written.
    QueryDetCaixa = new ui::RowTableModel(
        {ui::GridColumn::text(QStringLiteral("NOME"), QStringLiteral("Tipo Pagamento")),
         ui::GridColumn::number(QStringLiteral("VALOR"), QStringLiteral("Valor"),
                                QStringLiteral("\"R$ \"#,##0.00"))
             .editable([this](int cod, const QVariant& v) { return gravaContado(cod, v); })},
        this);
    gridDetCaixa = ui::makeGrid(this, "gridDetCaixa", QueryDetCaixa);
    // Any click or keystroke starts editing, so a count can be typed straight into the cell.
    gridDetCaixa->setEditTriggers(QAbstractItemView::AllEditTriggers);
    gridDetCaixa->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    gridDetCaixa->setColumnWidth(1, 130);

    // DataHoraTexto, TipoOperacao and MotivoES are aliases computed in SqlDetCaixaES, so the grid
    // shows them without formatting of its own.
    QueryDetCaixaES = new ui::RowTableModel(
        {ui::GridColumn::text(QStringLiteral("DataHoraTexto"), QStringLiteral("Data/Hora")),
         ui::GridColumn::text(QStringLiteral("TipoOperacao"), QStringLiteral("Operação")),
         ui::GridColumn::number(QStringLiteral("VALOR"), QStringLiteral("Valor"), QStringLiteral("#,##0.00")),
         ui::GridColumn::text(QStringLiteral("NOME"), QStringLiteral("Tipo Pag.")),
         ui::GridColumn::text(QStringLiteral("MotivoES"), QStringLiteral("Motivo"))},
        this);
    gridES = ui::makeGrid(this, "gridES", QueryDetCaixaES);
    // Whole-row, single selection: btRemoverClick removes the row of the current index.
    gridES->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridES->setSelectionMode(QAbstractItemView::SingleSelection);
    gridES->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridES->setColumnWidth(0, 130);
    gridES->setColumnWidth(1, 90);
    gridES->setColumnWidth(2, 90);
    gridES->setColumnWidth(3, 100);
    gridES->horizontalHeader()->setStretchLastSection(true);

    btFecharCaixa = ui::makeButton(this, "btFecharCaixa", QStringLiteral("Fechar Caixa"));
    btFecharCaixa->setToolTip(QStringLiteral("Confirmar Fechamento Caixa"));
    btAdicionar = ui::makeButton(this, "btAdicionar", QStringLiteral("Adicionar Entrada/Saída"));
    btRemover = ui::makeButton(this, "btRemover", QStringLiteral("Remover Entrada/Saída"));
    btAcessoTouch = ui::makeButton(this, "btAcessoTouch", QStringLiteral("Acesso Touch"));
    btSairCaixa = ui::makeButton(this, "btSairCaixa", QStringLiteral("Sair Caixa"));

    auto* grids = new QHBoxLayout;
    // The operations grid gets five parts of the width for every two of the payment grid.
    grids->addWidget(gridDetCaixa, 2);
    grids->addWidget(gridES, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btFecharCaixa);
    buttons->addWidget(btAdicionar);
    buttons->addWidget(btRemover);
    buttons->addWidget(btAcessoTouch);
    buttons->addStretch();
    buttons->addWidget(btSairCaixa);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);

    // The operations panel floats over the grids, centred.
    panelOperacao = new QGroupBox(QStringLiteral("Operação caixa"), this);
    panelOperacao->setObjectName(QStringLiteral("panelOperacao"));
    // The panel is a child outside any layout, placed over the grids by btAdicionarClick. A filled
    // background keeps the grids from showing through it.
    panelOperacao->setAutoFillBackground(true);
    rbDinheiro = new QRadioButton(QStringLiteral("Dinheiro"), panelOperacao);
    rbDinheiro->setObjectName(QStringLiteral("rbDinheiro"));
    rbCheque = new QRadioButton(QStringLiteral("Cheque"), panelOperacao);
    rbCheque->setObjectName(QStringLiteral("rbCheque"));
    rbSaida = new QRadioButton(QStringLiteral("Saída - Sangria"), panelOperacao);
    rbSaida->setObjectName(QStringLiteral("rbSaida"));
    rbSaidaPag = new QRadioButton(QStringLiteral("Saída - Pagamento de despesas"), panelOperacao);
    rbSaidaPag->setObjectName(QStringLiteral("rbSaidaPag"));
    rbEntrada = new QRadioButton(QStringLiteral("Entrada - Acréscimo"), panelOperacao);
    rbEntrada->setObjectName(QStringLiteral("rbEntrada"));
    // Two separate groups, so the payment form and the kind of operation are each chosen on their
    // own; btAdicionarClick checks one button in each.
    auto* forma = new QButtonGroup(panelOperacao);
    forma->addButton(rbDinheiro);
    forma->addButton(rbCheque);
    auto* tipo = new QButtonGroup(panelOperacao);
    tipo->addButton(rbSaida);
    tipo->addButton(rbSaidaPag);
    tipo->addButton(rbEntrada);
    edValor = ui::makeEdit(panelOperacao, "edValor", 20);
    edObs = ui::makeEdit(panelOperacao, "edObs", 200);
    btConfirmarOperacao =
        ui::makeButton(panelOperacao, "btConfirmarOperacao", QStringLiteral("Confirmar Operação"));
    btCancelarOperacao =
        ui::makeButton(panelOperacao, "btCancelarOperacao", QStringLiteral("Cancelar Operação"));
    auto* pl = new QGridLayout(panelOperacao);
    pl->addWidget(new QLabel(QStringLiteral("Forma Pag.:"), panelOperacao), 0, 0);
    pl->addWidget(rbDinheiro, 0, 1);
    pl->addWidget(rbCheque, 0, 2);
    pl->addWidget(new QLabel(QStringLiteral("Operação:"), panelOperacao), 1, 0);
    pl->addWidget(rbSaida, 1, 1, 1, 2);
    pl->addWidget(rbSaidaPag, 2, 1, 1, 2);
    pl->addWidget(rbEntrada, 3, 1, 1, 2);
    pl->addWidget(new QLabel(QStringLiteral("Valor:"), panelOperacao), 4, 0);
    pl->addWidget(edValor, 4, 1, 1, 2);
    pl->addWidget(new QLabel(QStringLiteral("Obs.:"), panelOperacao), 5, 0);
    pl->addWidget(edObs, 5, 1, 1, 2);
    pl->addWidget(btConfirmarOperacao, 6, 1);
    pl->addWidget(btCancelarOperacao, 6, 2);
    panelOperacao->adjustSize();
    // The panel keeps its natural height and is at least 420 pixels wide.
    panelOperacao->resize(qMax(panelOperacao->width(), 420), panelOperacao->height());
    panelOperacao->hide();

    // Shown only while btFecharCaixaClick runs. resizeEvent keeps it centred.
    pnlFechandoCaixa = new QGroupBox(QStringLiteral("Fechamento do Caixa"), this);
    pnlFechandoCaixa->setObjectName(QStringLiteral("pnlFechandoCaixa"));
    pnlFechandoCaixa->setAutoFillBackground(true);
    Progress = new QProgressBar(pnlFechandoCaixa);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    auto* fl = new QVBoxLayout(pnlFechandoCaixa);
    fl->addWidget(new QLabel(QStringLiteral("Fechando o caixa"), pnlFechandoCaixa));
    fl->addWidget(new QLabel(QStringLiteral("Aguarde..."), pnlFechandoCaixa));
    fl->addWidget(Progress);
    pnlFechandoCaixa->resize(360, 130);
    pnlFechandoCaixa->hide();

    // Created once and hidden; btAcessoTouch shows it and brings it to the front.
    Teclado = new ui::KeyboardWindow(this);
    Teclado->hide();

    resize(1000, 560);

    onClick(btAdicionar, [this] { btAdicionarClick(); });
    onClick(btRemover, [this] { btRemoverClick(); });
    onClick(btAcessoTouch, [this] {
        Teclado->show();
        Teclado->raise();
    });
    onClick(btSairCaixa, [this] { closeForm(); });
    onClick(btConfirmarOperacao, [this] { btConfirmarOperacaoClick(); });
    onClick(btCancelarOperacao, [this] { panelOperacao->hide(); });
    onClick(btFecharCaixa, [this] { btFecharCaixaClick(); });
    // Enter in the amount moves to the note, and Enter in the note confirms, so an operation can
    // be entered from the keyboard alone.
    connect(edValor, &QLineEdit::returnPressed, this, [this] { edObs->setFocus(); });
    connect(edObs, &QLineEdit::returnPressed, this, [this] { btConfirmarOperacao->click(); });
}

// Only the labels are cleared here; reading a register is left to LerCaixa. The App::exists check
// lets the window be shown without an application instance.
void TfrmCaixa::FormShow() {
    if (App::exists()) App::instance().centreOnMainWindow(*this);
    LimparTudo();
}

// No key is handled here, so every key continues with its normal processing.
bool TfrmCaixa::FormKeyDown(QKeyEvent*) {
    return false;
}

// Only the closing panel is recentred on resize. The operations panel is placed each time it is
// opened.
void TfrmCaixa::resizeEvent(QResizeEvent* event) {
    ui::Form::resizeEvent(event);
    pnlFechandoCaixa->move((width() - pnlFechandoCaixa->width()) / 2,
                           (height() - pnlFechandoCaixa->height()) / 2);
}

// The opening amount is not cleared here; leCaixa either sets it or clears it.
void TfrmCaixa::LimparTudo() {
    lblOperador->clear();
    lblDataAbertura->clear();
    lblHoraAbertura->clear();
}

// Hiding the panel after the read closes it once an operation has been written or refused. The
// failure path calls leCaixa directly so that the panel stays open.
void TfrmCaixa::LerCaixa(int codCaixa) {
    leCaixa(codCaixa);
    panelOperacao->hide();
}

// The reading itself; the operations panel stays as it is.
void TfrmCaixa::leCaixa(int codCaixa) {
    // codCaixa_ is set and totais_ reset before any query. If a read throws, later writes still
    // target this register and no totals from the previous one remain.
    LimparTudo();
    totais_ = {};
    codCaixa_ = codCaixa;
    db::Connection& c = App::instance().db();
    db::Query q(c, "SELECT caixa.COD, caixa.STATUS, caixa.DATAA, caixa.DATAF, \n"
                   "caixa.VALORA, caixa.VALORF, Senhas.LOGIN, caixa.DATAHORAEDIT, caixa.CODUSUEDIT\n"
                   "FROM caixa\n   INNER JOIN senhas Senhas\n   ON  (caixa.CODUSUA = Senhas.COD)  \n"
                   "WHERE caixa.COD =:CodCaixa;");
    q.bind(QStringLiteral("CodCaixa"), codCaixa).exec();
    // The operator shown is the current session's login, not the LOGIN column the query reads.
    lblOperador->setText(App::instance().session().login());
    if (!q.isEmpty()) {
        const QDateTime dataA = q.value(QStringLiteral("DATAA")).toDateTime();
        lblDataAbertura->setText(text::formatDateTime(QStringLiteral("dd/mm/yyyy"), dataA));
        lblHoraAbertura->setText(text::formatDateTime(QStringLiteral("hh:mm"), dataA));
        lbValorAbertura->setText(
            text::formatFloat(QStringLiteral("#,##0.00"), sale::moneyOf(q.value(QStringLiteral("VALORA")))));
    } else {
        lbValorAbertura->clear();
    }
    // The totals and both grids are read with the same :CodCaixa value.
    totais_ = sale::LivroCaixaTotais::ler(c, codCaixa);
    const QVariantMap params{{QStringLiteral("CodCaixa"), codCaixa}};
    QueryDetCaixa->load(c, SqlDetCaixa, params);
    QueryDetCaixaES->load(c, SqlDetCaixaES, params);
}

void TfrmCaixa::btAdicionarClick() {
    // The panel is recentred every time it opens, so it follows the window's current size.
    panelOperacao->move(width() / 2 - panelOperacao->width() / 2, height() / 2 - panelOperacao->height() / 2);
    panelOperacao->show();
    panelOperacao->raise();
    // Each opening resets the panel to cash withdrawal with empty fields, whatever was chosen last
    // time.
    rbDinheiro->setChecked(true);
    rbSaida->setChecked(true);
    edValor->clear();
    edObs->clear();
    edValor->setFocus();
}

void TfrmCaixa::btConfirmarOperacaoClick() {
    // A zero or negative amount would work against the sense of the operation.
    const auto valor = text::parseAmount(edValor->text());
    if (edValor->text().trimmed().isEmpty() || !valor || *valor <= text::Currency()) {
        ui::dialogs().warning(QStringLiteral("Saída Caixa"), QStringLiteral("Valor inválido"));
        edValor->setFocus();
        return;
    }
    // When a message comes back, the amount does not fit detcaixa.VALOR; it is shown and nothing
    // is written.
    if (const auto fora = db::outOfColumnRange(App::instance().db(), QStringLiteral("detcaixa"),
                                               QStringLiteral("VALOR"), *valor, QStringLiteral("Valor"))) {
        ui::dialogs().warning(QStringLiteral("Saída Caixa"), *fora);
        edValor->setFocus();
        return;
    }
    if (!ui::dialogs().question(QStringLiteral("Operação Caixa"),
                                QStringLiteral("Confirma operação de caixa?")))
        return;
    // S is a withdrawal and G is an expense payment. Any other checked button, in practice
    // rbEntrada, gives E. These are the three TIPO values that SqlDetCaixaES lists.
    const QString kind = rbSaida->isChecked()      ? QStringLiteral("S")
                         : rbSaidaPag->isChecked() ? QStringLiteral("G")
                                                   : QStringLiteral("E");
    db::Connection& c = App::instance().db();
    // Filled by gravaOperacaoCaixa and used below to print the receipt for the new line.
    qint64 cod = 0;
    if (!grava(QStringLiteral("Operação Caixa"), [&] {
            // rbDinheiro->isChecked() tells cash from cheque. The time and the user come from the
            // application clock and session.
            return sale::gravaOperacaoCaixa(c,
                                            {codCaixa_, kind, *valor, edObs->text(),
                                             App::instance().clock().now(), rbDinheiro->isChecked(),
                                             App::instance().session().cod()},
                                            cod);
        }))
        return;
    // The receipt is produced only if a TfrmCupomNaoFiscal exists. It is given the new line's key
    // and its kind.
    if (auto* cupom = App::instance().form<TfrmCupomNaoFiscal>()) {
        cupom->GeraEntradaSaidaCaixa(QString::number(cod), kind);
        cupom->showForm();
    }
    // The reread shows the new line in the grid and closes the panel.
    LerCaixa(codCaixa_);
}

void TfrmCaixa::btRemoverClick() {
    const QModelIndex current = gridES->currentIndex();
    // Nothing happens without a current row. The row's key comes from the model, not from the text
    // shown.
    if (!current.isValid() || QueryDetCaixaES->rowCount() == 0) return;
    if (!ui::dialogs().question(QStringLiteral("Operação Caixa"),
                                QStringLiteral("Deseja remover operação de caixa?")))
        return;
    // A line already removed or a closed register is handled by grava as a refusal, and the window
    // is read again.
    if (!grava(QStringLiteral("Operação Caixa"), [&] {
            return sale::removeOperacaoCaixa(App::instance().db(), codCaixa_,
                                             QueryDetCaixaES->key(current.row()));
        }))
        return;
    LerCaixa(codCaixa_);
}

// A counted amount typed in the payment-type grid.
bool TfrmCaixa::gravaContado(int codDetCaixa, const QVariant& valor) {
    db::Connection& c = App::instance().db();
    // The edited value is converted to Currency before the range check, so the check and the write
    // use the same amount.
    const text::Currency v = sale::moneyOf(valor);
    if (const auto fora = db::outOfColumnRange(c, QStringLiteral("detcaixa"), QStringLiteral("VALOR"), v,
                                               QStringLiteral("Valor"))) {
        ui::dialogs().warning(QStringLiteral("Livro Caixa"), *fora);
        return false;
    }
    // The grid is still committing its edit: it is read again once that is over.
    return grava(
        QStringLiteral("Livro Caixa"), [&] { return sale::gravaValorContado(c, codCaixa_, codDetCaixa, v); },
        true);
}

// Runs a write of the window and answers whether it was made (a lost answer is found out by the
// write itself). A refusal (the register closed, the line gone) or a failure is told and the window
// read again, so that it shows what the tables hold; `depois`: once the grid's edit under way is over.
bool TfrmCaixa::grava(const QString& caption, const std::function<sale::EscritaCaixa()>& escrita,
                      bool depois) {
    // conta holds what the user is told after a refusal or failure. It is built inside the try and
    // run outside it, so that with depois it can be queued and run later.
    std::function<void()> conta;
    try {
        const sale::EscritaCaixa r = escrita();
        if (r == sale::EscritaCaixa::Gravada) return true;
        // caption and r are copied into the lambda because, with depois, it runs after grava has
        // returned.
        conta = [this, caption, r] { ui::guarded([&] { recusa(caption, r); }); };
    } catch (...) {
        // The captured exception_ptr keeps the exception alive until depoisDaFalha handles it,
        // even after a queued delay.
        conta = [this, falha = std::current_exception()] { depoisDaFalha(falha); };
    }
    // The queued call is tied to this window, so Qt drops it if the window is destroyed first.
    if (depois)
        QMetaObject::invokeMethod(this, conta, Qt::QueuedConnection);
    else
        conta();
    // false covers both a refusal and a failure; the caller cannot tell them apart.
    return false;
}

// A write that found the register closed, or the line gone: said, and the window read again.
void TfrmCaixa::recusa(const QString& caption, sale::EscritaCaixa r) {
    // CaixaFechado gets its own text. Every other non-Gravada result is reported as the line being
    // gone.
    ui::dialogs().warning(caption,
                          r == sale::EscritaCaixa::CaixaFechado
                              ? sale::textoCaixaFechado(codCaixa_)
                              : QStringLiteral("A linha não existe mais neste caixa. Nada foi gravado."));
    LerCaixa(codCaixa_);
}

// A write that failed: told, then the window read again with the operations panel left as it
// was, typed values and all.
void TfrmCaixa::depoisDaFalha(const std::exception_ptr& falha) {
    // leCaixa rather than LerCaixa, so an operation typed into the panel can be confirmed again
    // without retyping.
    ui::afterFailedWrite(falha, [this] { leCaixa(codCaixa_); });
}

// The close runs synchronously on the UI thread. Processing events while excluding user input lets
// the bar repaint without letting clicks reach the window meanwhile.
void TfrmCaixa::progresso(int value) {
    Progress->setValue(value);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmCaixa::btFecharCaixaClick() {
    if (!ui::dialogs().question(QStringLiteral("Fechar Caixa"), QStringLiteral("Deseja Fechar o Caixa?")))
        return;
    App& app = App::instance();
    db::Connection& c = app.db();
    progresso(0);
    pnlFechandoCaixa->show();
    pnlFechandoCaixa->raise();
    sale::FechamentoCaixa r;
    QString empresa, remetente;
    // The register the window shows, never another one of the user's.
    const int cod = codCaixa_;
    try {
        progresso(10);
        // When config has no row, automatic audit is off and both company name and sender stay
        // empty.
        db::Query cfg(c, "select AUDITORIAAUTOM, EMPRESA, MAILOPERACAO from config;");
        cfg.exec();
        const bool auditar =
            !cfg.isEmpty() && cfg.str(QStringLiteral("AUDITORIAAUTOM")) == QLatin1String("S");
        if (!cfg.isEmpty()) {
            empresa = cfg.str(QStringLiteral("EMPRESA"));
            remetente = cfg.str(QStringLiteral("MAILOPERACAO"));
        }
        progresso(20);
        // The register is closed first, in one transaction; the report and the mail follow.
        r = sale::FechaCaixa(c, cod, app.session().cod(), app.clock().now(), auditar);
        progresso(40);
    } catch (...) {
        // Nothing was closed: the register stays open, and the close may be repeated.
        pnlFechandoCaixa->hide();
        depoisDaFalha(std::current_exception());
        return;
    }
    // Not closed: with a register on screen, another session closed it first. With codCaixa_ at 0
    // there was never a register to close, so the window closes.
    if (!r.fechado) {
        pnlFechandoCaixa->hide();
        if (codCaixa_ != 0) {
            ui::dialogs().warning(
                QStringLiteral("Fechar Caixa"),
                QStringLiteral("O caixa %1 já foi fechado em outra sessão.").arg(codCaixa_));
            LerCaixa(codCaixa_);
        } else {
            ui::dialogs().warning(QStringLiteral("Fechar Caixa"),
                                  QStringLiteral("Nenhum caixa aberto para fechar."));
            closeForm();
        }
        return;
    }
    // The register is closed: a failing report or mail is told, and the close goes on to its end.
    std::unique_ptr<reports::PageReport> relatorio;
    std::optional<reports::MovCaixaDados> dados;
    try {
        const QDateTime agora = app.clock().now();
        dados.emplace(reports::MovCaixaDados::preparar(c, cod, r.totais));
        relatorio = reports::rptMovCaixa(*dados, agora);
        relatorio->report.printedAt = agora;
        // The PDF is attached only when the products list has at least one row.
        enviaRelatorio(*relatorio, dados->produtos->rowCount() > 0, agora.date(), empresa, remetente);
    } catch (...) {
        ui::reportFailure(std::current_exception());
    }
    progresso(100);
    pnlFechandoCaixa->hide();
    // The totals returned by the close are kept for totais(), even though the labels are cleared
    // next.
    totais_ = r.totais;
    // Printing is offered only to admins, and only when the report was built.
    if (relatorio && app.session().isAdmin() &&
        ui::dialogs().question(QStringLiteral("Impressão Caixa"),
                               QStringLiteral("Deseja Imprimir o Caixa A4?")))
        report::ReportPreview::preview(relatorio->report, QStringLiteral("Movimentação Caixa"));
    ui::dialogs().information(QStringLiteral("Fechar Caixa"), QStringLiteral("Caixa Fechado com Sucesso"));
    LimparTudo();
    // Every path through fimDoFechamento ends by closing the window.
    fimDoFechamento();
}

// The PDF is written in a private folder under its usual name, so no file of the user's is
// touched; it is attached only when items were sold, and removed with the folder.
void TfrmCaixa::enviaRelatorio(const reports::PageReport& relatorio, bool comItens, const QDate& data,
                               const QString& empresa, const QString& remetente) {
    // Without a TfrmInicial no PDF is written and nothing is sent.
    auto* inicial = App::instance().form<TfrmInicial>();
    if (!inicial) return;
    // The folder and the PDF in it are deleted when pasta goes out of scope at the end of this
    // method.
    QTemporaryDir pasta;
    const QString arquivo =
        pasta.filePath(QStringLiteral("CAIXA_") + reports::fileDate(data) + QStringLiteral(".PDF"));
    // With no items no PDF is written, the exists check below fails, and the mail goes out without
    // an attachment.
    if (comItens) report::writePdf(report::Layout(relatorio.report), arquivo);
    // Two steps in a row: the bar jumps from 50 to 70 before sending starts.
    progresso(50);
    progresso(70);
    EmailSender& email = inicial->Email;
    email.memoAnexos.clear();
    if (QFile::exists(arquivo)) email.memoAnexos << arquivo;
    const QString dia = reports::fileDate(data);
    const QString assunto = QStringLiteral("Relatório Caixa ") + dia;
    const QString corpo = QStringLiteral("Em anexo segue relatório de caixa do dia ") + dia +
                          QLatin1Char('\r') + QStringLiteral("Relatório enviado automaticamente pelo Kolva");
    bool erro = false;
    bool remetenteRecusado = false;
    QStringList naoEntregues;
    try {
        db::Connection& c = App::instance().db();
        // Each recipient is sent to in turn. CONFIG or CONECT stops everything as a settings
        // error, REMETENTE stops everything as the sender being refused, and any other result is
        // judged per recipient.
        for (const QString& destino : caixaRecipients(c)) {
            QString resultado;
            email.EnviaEmail(destino, empresa, remetente, assunto, corpo, QStringLiteral("N"), resultado);
            if (resultado == QLatin1String("OK")) continue;
            if (resultado == QLatin1String("CONFIG") || resultado == QLatin1String("CONECT")) {
                erro = true;
                break;
            }
            if (resultado == QLatin1String("REMETENTE")) {
                remetenteRecusado = true;
                break;
            }
            // The recipient's own address refused for good is passed over; any other refusal,
            // also one naming another address, leaves the recipient not reached.
            if (!refusedAsItself(destino, resultado)) naoEntregues.append(destino);
        }
    } catch (...) {
        // Disconnecting and clearing the attachment before rethrowing keeps the shared EmailSender
        // from holding a path in a folder that unwinding is about to delete.
        email.idSMTP.disconnect();
        email.memoAnexos.clear();
        throw;
    }
    email.idSMTP.disconnect();
    email.memoAnexos.clear();
    // At most one warning is shown. A settings error comes before a refused sender, which comes
    // before undelivered recipients.
    if (erro)
        ui::dialogs().warning(QStringLiteral("Envio E-Mail"),
                              QStringLiteral("Erro nas configurações do e-mail!"));
    else if (remetenteRecusado)
        ui::dialogs().warning(QStringLiteral("Envio E-Mail"), mensagemRemetenteRecusado(remetente));
    else if (!naoEntregues.isEmpty())
        ui::dialogs().warning(QStringLiteral("Envio E-Mail"), mensagemNaoEntregue(naoEntregues));
}

// Any movement still open (ABERTO 'S') needs another register. The user either switches user or is
// taken to the register opening screen. Either way the window closes.
void TfrmCaixa::fimDoFechamento() {
    db::Query abertos(App::instance().db(), "SELECT COD from movimento where ABERTO='S';");
    abertos.exec();
    if (abertos.isEmpty()) {
        closeForm();
        return;
    }
    ui::dialogs().information(
        QStringLiteral("Abertura Caixa"),
        QStringLiteral("Existe(m) movimento(s) em aberto, é necessário abrir outro caixa."));
    auto* inicial = App::instance().form<TfrmInicial>();
    if (ui::dialogs().question(QStringLiteral("Abertura Caixa"),
                               QStringLiteral("Deseja trocar de usuário?"))) {
        if (inicial) inicial->menuTrocaUsuarioClick();
    } else if (inicial) {
        inicial->MostraAberturaCaixa();
    }
    closeForm();
}

} // namespace kolva
