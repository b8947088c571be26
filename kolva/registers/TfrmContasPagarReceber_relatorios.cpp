// The due list ("Próximas Contas") and the account reports ("Relatórios") of the accounts window.
#include "kolva/app/app.h"
#include "kolva/platform/report/ui_preview.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/TfrmContasPagarReceber.h"
#include "kolva/registers/relatorio_contas.h"
#include "kolva/shell/contas_vencer.h"
#include "kolva/shell/ui_lista_contas.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace kolva {

// Only display of an in-range row in a Text column is touched: a QDate there becomes
// text::formatDate's string. Other roles, number columns and non-date values fall through to the
// base model unchanged.
QVariant RelatorioContasModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::DisplayRole && index.isValid() && index.row() < rowCount() &&
        column(index.column()).kind == ui::GridColumn::Text) {
        const QVariant v = value(index.row(), column(index.column()).field);
        if (v.typeId() == QMetaType::QDate) return text::formatDate(v.toDate());
    }
    return ui::RowTableModel::data(index, role);
}

// With cabecalhosVariaveis set, horizontal display headers 0 and 2 come from the two fields. This
// is why the report declares DATA and NOME with empty headers; every other section, orientation
// and role goes to the base model.
QVariant RelatorioContasModel::headerData(int section, Qt::Orientation o, int role) const {
    if (cabecalhosVariaveis && o == Qt::Horizontal && role == Qt::DisplayRole &&
        (section == 0 || section == 2))
        return section == 0 ? cabecalhoData : cabecalhoNome;
    return ui::RowTableModel::headerData(section, o, role);
}

// Builds the due-list page and assigns edQuantDias, chkSomenteVencidas and ListaContas, so it must
// run before any handler that uses them.
QWidget* TfrmContasPagarReceber::criaProximas() {
    auto* pagina = new QWidget(this);
    auto* painel = new QGroupBox(QStringLiteral("Próximas Contas"), pagina);
    edQuantDias = ui::makeEdit(painel, "edQuantDias", 7);
    edQuantDias->setMaximumWidth(70);
    chkSomenteVencidas = new QCheckBox(QStringLiteral("Somente vencidas"), painel);
    chkSomenteVencidas->setObjectName(QStringLiteral("chkSomenteVencidas"));
    ListaContas = new ui::ListaContasView(painel);
    ListaContas->porTipo = true;
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Quant. dias:"), painel));
    topo->addWidget(edQuantDias);
    topo->addSpacing(20);
    topo->addWidget(chkSomenteVencidas);
    topo->addStretch();
    auto* lista = new QVBoxLayout;
    lista->setSpacing(0);
    lista->addWidget(ui::cabecalhoContas(painel));
    lista->addWidget(ListaContas, 1);
    auto* corpo = new QHBoxLayout;
    corpo->addLayout(lista, 1);
    corpo->addWidget(ui::ListaContasView::legenda(painel));
    auto* lp = new QVBoxLayout(painel);
    lp->addLayout(topo);
    lp->addLayout(corpo, 1);
    (new QVBoxLayout(pagina))->addWidget(painel);

    // Every edit of the day count reloads only when parseDias accepts the text. For example, "15"
    // stores 15 and reloads with 15, while a rejected text keeps the previous count and the list
    // as it was. The reload uses the count even while "Somente vencidas" is ticked.
    connect(edQuantDias, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (const auto dias = contas::parseDias(t)) {
            diasValidos_ = *dias;
            ui::guarded([this] { VerificaContas(diasValidos_); });
        }
    });
    onClick(chkSomenteVencidas, [this] { chkSomenteVencidasClick(); });
    connect(ListaContas->popPagarConta, &QAction::triggered, this,
            [this] { ui::guarded([this] { popPagarContaClick(); }); });
    connect(ListaContas->popReceberConta, &QAction::triggered, this,
            [this] { ui::guarded([this] { popReceberContaClick(); }); });
    return pagina;
}

// Dues come from contas::contasVencer with today's date taken from the application clock.
void TfrmContasPagarReceber::VerificaContas(int dias) {
    ListaContas->preenche(contas::contasVencer(banco(), App::instance().clock().today(), dias));
}

void TfrmContasPagarReceber::chkSomenteVencidasClick() {
    // Ticking asks for -1, and unticking goes back to the last accepted day count.
    VerificaContas(chkSomenteVencidas->isChecked() ? -1 : diasValidos_);
}

void TfrmContasPagarReceber::popPagarContaClick() {
    // The list is read again only when liquida reports that something was settled.
    // popPagarContaClick passes true, and popReceberContaClick passes false.
    if (ListaContas->liquida(banco(), true)) VerificaContas(diasValidos_);
}

void TfrmContasPagarReceber::popReceberContaClick() {
    if (ListaContas->liquida(banco(), false)) VerificaContas(diasValidos_);
}

// Builds the report page, creates rel_ and grdRel, and installs this form's eventFilter on
// cboFonte.
QWidget* TfrmContasPagarReceber::criaRelatorios() {
    auto* pagina = new QWidget(this);
    auto* opcoes = new QGroupBox(QStringLiteral("Opções de Visualização e Impressão"), pagina);
    cboDataIni = new QDateEdit(opcoes);
    cboDataIni->setObjectName(QStringLiteral("cboDataIni"));
    cboDataFim = new QDateEdit(opcoes);
    cboDataFim->setObjectName(QStringLiteral("cboDataFim"));
    for (QDateEdit* e : {cboDataIni, cboDataFim}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    cboFonte = new ui::KeyCombo(opcoes);
    cboFonte->setObjectName(QStringLiteral("cboFonte"));
    cboFonte->setMinimumWidth(240);
    cboFonte->installEventFilter(this);
    rdoTipos = new QButtonGroup(opcoes);
    auto* tipos = new QGroupBox(opcoes);
    tipos->setObjectName(QStringLiteral("rdoTipos"));
    auto* lt = new QGridLayout(tipos);
    const QStringList itens = {QStringLiteral("Contas pagas"), QStringLiteral("Contas recebidas"),
                               QStringLiteral("Contas a pagar"), QStringLiteral("Contas a receber")};
    // Button ids equal positions in itens and are laid out two per row, so i = 2 ("Contas a
    // pagar") goes to row 1, column 0.
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens[i], tipos);
        rdoTipos->addButton(r, i);
        lt->addWidget(r, i / 2, i % 2);
    }
    btVisualizar = ui::makeButton(opcoes, "btVisualizar", QStringLiteral("Visualizar"));
    btImprimir = ui::makeButton(opcoes, "btImprimir", QStringLiteral("Imprimir"));
    auto* datas = new QFormLayout;
    datas->addRow(QStringLiteral("Data Inicial:"), cboDataIni);
    datas->addRow(QStringLiteral("Data Final:"), cboDataFim);
    datas->addRow(QStringLiteral("Fonte:"), cboFonte);
    auto* botoes = new QVBoxLayout;
    botoes->addWidget(btVisualizar);
    botoes->addWidget(btImprimir);
    botoes->addStretch();
    auto* lo = new QHBoxLayout(opcoes);
    lo->addLayout(datas);
    lo->addWidget(tipos, 1);
    lo->addLayout(botoes);

    // Five columns: the empty headers of DATA and NOME are filled by headerData from the report
    // type, and VALOR starts labelled "Valor a Receber".
    rel_ = std::make_unique<RelatorioContasModel>(std::vector<ui::GridColumn>{
        ui::GridColumn::text(QStringLiteral("DATA"), QString()),
        ui::GridColumn::text(QStringLiteral("NDOCUMENTO"), QStringLiteral("N. Documento")),
        ui::GridColumn::text(QStringLiteral("NOME"), QString()),
        ui::GridColumn::text(QStringLiteral("DESCRICAO"), QStringLiteral("Descricao")),
        ui::GridColumn::number(QStringLiteral("VALOR"), QStringLiteral("Valor a Receber"),
                               QStringLiteral("##,###,##0.00"))});
    rel_->cabecalhosVariaveis = true;
    grdRel = ui::makeGrid(pagina, "grdRel", rel_.get());
    // Column 3 (DESCRICAO) takes the spare width, while the other three keep fixed widths.
    grdRel->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grdRel->setColumnWidth(0, 120);
    grdRel->setColumnWidth(1, 120);
    grdRel->setColumnWidth(2, 220);

    auto* v = new QVBoxLayout(pagina);
    v->addWidget(opcoes);
    v->addWidget(grdRel, 1);

    connect(rdoTipos, &QButtonGroup::idClicked, this, [this] { ui::guarded([this] { rdoTiposClick(); }); });
    onClick(btVisualizar, [this] { btVisualizarClick(); });
    onClick(btImprimir, [this] { btImprimirClick(); });
    return pagina;
}

// checkedId() returns -1 when no button of the group is checked.
std::optional<int> TfrmContasPagarReceber::tipoRelatorio() const {
    const int id = rdoTipos->checkedId();
    return id < 0 ? std::nullopt : std::optional<int>(id);
}

// Acts only on the reports tab. It puts both dates on today, clears the type choice and the
// source, and empties the report rows.
void TfrmContasPagarReceber::btNovoClick() {
    if (tabConta->currentIndex() != pgRelatorios) return;
    const QDate hoje = App::instance().clock().today();
    cboDataIni->setDate(hoje);
    cboDataFim->setDate(hoje);
    limpaEscolhaTipos();
    cboFonte->setKey(-1);
    rel_->clear();
}

// Fills the source list for the chosen type. FavorecidosSql is bound with the payee or payer kind
// for that type, and each row becomes a (COD, NOME) pair.
void TfrmContasPagarReceber::rdoTiposClick() {
    const auto t = tipoRelatorio();
    if (!t) return;
    db::Query q(banco(), contas::FavorecidosSql);
    q.bind(QStringLiteral("Tipo"), contas::tipoFavorecido(static_cast<contas::TipoRelatorio>(*t))).exec();
    QVector<std::pair<int, QString>> itens;
    for (int r = 0; r < q.recordCount(); ++r) {
        q.setRecNo(r);
        itens.push_back({q.toInt(QStringLiteral("COD")), q.str(QStringLiteral("NOME"))});
    }
    // A choice that is not in the new list is dropped (KeyCombo keeps only a key still listed).
    cboFonte->setItems(itens);
}

// The headers are set before loading, so the grid shows the right names for the type. Only a
// source key above 0 filters. For example, key 7 adds CODFONTE = 7 and asks sqlRelatorio for the
// filtered query, while 0 or -1 loads every source.
void TfrmContasPagarReceber::btVisualizarClick() {
    const auto t = tipoRelatorio();
    if (!t) return;
    const auto tipo = static_cast<contas::TipoRelatorio>(*t);
    const auto [data, nome] = contas::cabecalhosLista(tipo);
    rel_->cabecalhoData = data;
    rel_->cabecalhoNome = nome;
    const int fonte = cboFonte->key();
    QVariantMap params{{QStringLiteral("INICIO"), cboDataIni->date()},
                       {QStringLiteral("FIM"), cboDataFim->date()}};
    if (fonte > 0) params.insert(QStringLiteral("CODFONTE"), fonte);
    rel_->load(banco(), contas::sqlRelatorio(tipo, fonte > 0), params);
    // Resetting the header makes the view read headerData again, so the new date and name headers
    // appear.
    grdRel->horizontalHeader()->reset();
}

// Reloads the grid first, so the printout matches the current options. With no type chosen,
// nothing is reloaded, rotulos_ keeps its last texts and whatever rows rel_ already holds are
// printed.
void TfrmContasPagarReceber::btImprimirClick() {
    btVisualizarClick();
    const auto t = tipoRelatorio();
    if (t) rotulos_ = contas::rotulosRelatorio(static_cast<contas::TipoRelatorio>(*t));
    const ui::RowTableData dados(*rel_);
    // The period printed is the two date edits, stamped with the clock's current time.
    report::ReportPreview::preview(contas::relatorioContas(dados, rotulos_, cboDataIni->date(),
                                                           cboDataFim->date(), App::instance().clock().now()),
                                   rotulos_.titulo);
}

} // namespace kolva
