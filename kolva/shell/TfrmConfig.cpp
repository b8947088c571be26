/*
 * Builds the settings window: seven tabbed pages of fields for company data, general options, the
 * counter printer, the scale, weight labels, receipts and NFC-e data, beside a second tab set
 * holding the background and logo pictures. Each page builder creates its widgets and stores them
 * in members, so the constructor must build every page before it connects handlers or Enter chains
 * to those members. Several pickers fill other fields from presets: a printer make sets the
 * retract and footer-line counts, and the label choices set the digit pickers. The constructor
 * also registers MostraImpressoras with the counter printing so that it can bring this window up
 * on its printer page, and the destructor removes that hook.
 */
#include "kolva/shell/TfrmConfig.h"
#include "kolva/app/app.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/sale/ui_counter_print.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kolva {

namespace {

// Sets the object name and hands back the same pointer, so a widget is created and named in one
// expression.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = named(new QLineEdit(parent), name);
    e->setMaxLength(maxLength);
    return e;
}

ui::UpperEdit* upperEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = named(new ui::UpperEdit(parent), name);
    e->setMaxLength(maxLength);
    return e;
}

// The bottom is always 0; callers give only the top.
QSpinBox* spinBox(QWidget* parent, const char* name, int max) {
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(0, max);
    return s;
}

// Index -1 leaves the picker blank until a value is loaded or picked; an editable one also takes
// typed text outside its list.
QComboBox* pickList(QWidget* parent, const char* name, const QStringList& items, bool editable = false) {
    auto* c = named(new QComboBox(parent), name);
    c->addItems(items);
    c->setEditable(editable);
    c->setCurrentIndex(-1);
    return c;
}

} // namespace

TfrmConfig::TfrmConfig(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Configurações"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    PageControl = named(new QTabWidget(this), "PageControl");
    PageControl->setUsesScrollButtons(false); // every page's tab in sight
    PageControl->addTab(buildDados(), QStringLiteral("Dados"));
    PageControl->addTab(buildGeral(), QStringLiteral("Geral"));
    PageControl->addTab(buildImpressoras(), QStringLiteral("Impressoras"));
    PageControl->addTab(buildBalancas(), QStringLiteral("Balanças"));
    PageControl->addTab(buildEtiquetas(), QStringLiteral("Etiquetas"));
    PageControl->addTab(buildCupons(), QStringLiteral("Cupons"));
    PageControl->addTab(buildNfce(), QStringLiteral("Dados NFC-e"));
    // Must exist before buildImagens, which adds its two tabs to it; the pointer that call returns
    // is not used here.
    PageControlImagens = named(new QTabWidget(this), "PageControlImagens");
    buildImagens();

    btCadCli = named(new QPushButton(QStringLiteral("Confirmar"), this), "btCadCli");
    btCancelar = named(new QPushButton(QStringLiteral("Cancelar"), this), "btCancelar");
    // Covers the buttons the page builders made as well. Without auto-default no button becomes
    // the default one by taking focus, which leaves Enter in an edit to the returnPressed chains
    // below.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btCadCli);
    buttons->addWidget(btCancelar);
    auto* pages = new QHBoxLayout;
    // The settings pages get twice the width of the picture pages.
    pages->addWidget(PageControl, 2);
    pages->addWidget(PageControlImagens, 1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(pages);
    root->addLayout(buttons);

    onClick(btCadCli, [this] { btCadCliClick(); });
    onClick(btCancelar, [this] { btCancelarClick(); });
    // These connections use members set by the page builders above; placed before them they would
    // connect null pointers.
    onClick(cbAtivarImpBalcao, [this] { cbAtivarImpBalcaoClick(); });
    onClick(btTestarImpressora, [this] { TesteImpressao(); });
    onClick(btTestarBalanca, [this] { btTestarBalancaClick(); });
    Balanca.onWeight = [this](double kg) { BalancaLePeso(kg); };
    onClick(btCapturarFundo, [this] { btCapturarFundoClick(); });
    onClick(btCapturarLogo, [this] { btCapturarLogoClick(); });
    // activated fires only on a user's pick, so setting these pickers from code does not run the
    // handlers.
    connect(cboUF, &QComboBox::activated, this, [this] { ui::guarded([this] { cboUFCloseUp(); }); });
    connect(cboMunicipio, &QComboBox::activated, this,
            [this] { ui::guarded([this] { cboMunicipioCloseUp(); }); });

    // Enter moves focus through the company fields: Razão Social and Nome Fantasia both go to
    // CNPJ, CNPJ and IE to Endereço, Cidade to UF, UF and Num to DDD, and CEP ends on Confirmar.
    // Site and E-Mail are not in the chain.
    enterTo(edRazaoSocial, edCnpj);
    enterTo(edEmpresa, edCnpj);
    enterTo(edCnpj, edEndereco);
    enterTo(edIE, edEndereco);
    enterTo(edEndereco, edFones);
    enterTo(edFones, edBairro);
    enterTo(edBairro, edCidade);
    enterTo(edCidade, edUf);
    enterTo(edUf, edDDDPadrao);
    enterTo(edNum, edDDDPadrao);
    enterTo(edDDDPadrao, edCepPadrao);
    enterTo(edCepPadrao, btCadCli);

    // This call and conn() use App::instance() without checking App::exists(), so the window
    // expects a running App when built.
    ui::guarded([] { shell::writeLimiteDigitosDefault(App::instance().settings()); });
    sale::setOpenPrinterSettings([this] { MostraImpressoras(); });
}

// Clears the hook set in the constructor, so the counter printing is never left holding a lambda
// that points at a destroyed window.
TfrmConfig::~TfrmConfig() {
    sale::setOpenPrinterSettings({});
}

// Un-minimises and shows the window before switching to the printer page, so the page is visible
// even when the window was hidden or minimised.
void TfrmConfig::MostraImpressoras() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    showForm();
    showPage(shell::ConfigPage::Impressoras);
}

db::Connection& TfrmConfig::conn() {
    return App::instance().db();
}

// `to` is the connection's context, so the connection goes away if the target widget is destroyed.
void TfrmConfig::enterTo(QLineEdit* from, QWidget* to) {
    connect(from, &QLineEdit::returnPressed, to, [to] { to->setFocus(); });
}

QWidget* TfrmConfig::buildDados() {
    auto* page = new QWidget(this);
    edRazaoSocial = lineEdit(page, "edRazaoSocial", 200);
    edEmpresa = lineEdit(page, "edEmpresa", 100);
    edCnpj = lineEdit(page, "edCnpj", 20);
    edIE = lineEdit(page, "edIE", 20);
    edEndereco = lineEdit(page, "edEndereco", 100);
    // Num, Cidade and UF use UpperEdit; the other fields keep what is typed as it is.
    edNum = upperEdit(page, "edNum", 20);
    edFones = lineEdit(page, "edFones", 50);
    edBairro = lineEdit(page, "edBairro", 30);
    edCidade = upperEdit(page, "edCidade", 30);
    edUf = upperEdit(page, "edUf", 2);
    edDDDPadrao = lineEdit(page, "edDDDPadrao", 2);
    edDDDPadrao->setToolTip(
        QStringLiteral("DDD Padrão usado para quando for dar entrada em um cliente de entrega "
                       "já colocar o ddd do telefone."));
    edCepPadrao = lineEdit(page, "edCepPadrao", 9);
    edSite = lineEdit(page, "edSite", 50);
    edEMail = lineEdit(page, "edEMail", 50);

    // Adds the hyphen once five characters are typed without one: "12345" becomes "12345-" with
    // the cursor after it, leaving three characters within the 9-character limit. Deleting the
    // hyphen of "12345-" leaves five characters again, so it is added back; setText does not emit
    // textEdited, so the handler does not re-enter.
    connect(edCepPadrao, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.size() == 5 && !text.contains(QLatin1Char('-'))) {
            edCepPadrao->setText(text + QLatin1Char('-'));
            edCepPadrao->setCursorPosition(6);
        }
    });

    auto* cep = new QHBoxLayout;
    cep->addWidget(edCepPadrao);
    cep->addWidget(new QLabel(QStringLiteral("(Vazio para Desativar)"), page));
    auto* f = new QFormLayout(page);
    f->addRow(QStringLiteral("Razão Social:"), edRazaoSocial);
    f->addRow(QStringLiteral("Nome Fantasia:"), edEmpresa);
    f->addRow(QStringLiteral("CNPJ:"), edCnpj);
    f->addRow(QStringLiteral("Inscrição Estadual:"), edIE);
    f->addRow(QStringLiteral("Endereço:"), edEndereco);
    f->addRow(QStringLiteral("Num:"), edNum);
    f->addRow(QStringLiteral("Fones(s):"), edFones);
    f->addRow(QStringLiteral("Bairro:"), edBairro);
    f->addRow(QStringLiteral("Cidade:"), edCidade);
    f->addRow(QStringLiteral("UF:"), edUf);
    f->addRow(QStringLiteral("DDD Pad.:"), edDDDPadrao);
    f->addRow(QStringLiteral("Cep Padrão:"), cep);
    f->addRow(QStringLiteral("Site:"), edSite);
    f->addRow(QStringLiteral("E-Mail:"), edEMail);
    return page;
}

QWidget* TfrmConfig::buildGeral() {
    auto* page = new QWidget(this);
    const QStringList simNao = {QStringLiteral("SIM"), QStringLiteral("NÃO")};
    cbSolicitarSenhaCancel = named(new QCheckBox(QStringLiteral("Solicitar senha para cancelamentos"), page),
                                   "cbSolicitarSenhaCancel");
    cbZerarContador = pickList(page, "cbZerarContador", simNao);
    cbEstoque = pickList(page, "cbEstoque", simNao);
    cbAuditoriaAutomatica =
        named(new QCheckBox(QStringLiteral("Auditoria do caixa automática"), page), "cbAuditoriaAutomatica");
    // Days for the payables and receivables, from 0 to 50.
    seNumDias = spinBox(page, "seNumDias", 50);
    cbTipoProcura = pickList(page, "cbTipoProcura", {QStringLiteral("Código"), QStringLiteral("Nome")});
    cbAberturaAutomaticaBalcao = named(new QCheckBox(QStringLiteral("Abertura automática de venda"), page),
                                       "cbAberturaAutomaticaBalcao");
    auto* f = new QFormLayout(page);
    f->addRow(cbSolicitarSenhaCancel);
    f->addRow(QStringLiteral("Zerar contador cupom"), cbZerarContador);
    f->addRow(QStringLiteral("Trabalhar com estoque"), cbEstoque);
    f->addRow(cbAuditoriaAutomatica);
    f->addRow(QStringLiteral("Num. dias contas a pagar e receber:"), seNumDias);
    f->addRow(QStringLiteral("Tipo procura produtos padrão:"), cbTipoProcura);
    f->addRow(cbAberturaAutomaticaBalcao);
    return page;
}

QWidget* TfrmConfig::buildImpressoras() {
    auto* page = new QWidget(this);
    cbAtivarImpBalcao = named(new QCheckBox(QStringLiteral("Ativar"), page), "cbAtivarImpBalcao");
    cbImpressora = pickList(page, "cbImpressora", {});
    cbFabricanteImpressora = pickList(page, "cbFabricanteImpressora", shell::printerMakes(), true);
    seRetrairImpressora = spinBox(page, "seRetrairImpressora", 100);
    seLinhasRodapeImpressora = spinBox(page, "seLinhasRodapeImpressora", 100);
    // Set as the editable text itself, not a placeholder, so it stays the current text until
    // replaced or loaded over.
    cbFabricanteImpressora->setEditText(QStringLiteral("NOME DO FABRICANTE"));
    // Upper-cases the make while it is typed, keeping the cursor, then applies its preset on every
    // keystroke, so a typed make that matches one fills the retract and footer counts at once.
    connect(cbFabricanteImpressora->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            QLineEdit* e = cbFabricanteImpressora->lineEdit();
            const int at = e->cursorPosition();
            e->setText(upper);
            e->setCursorPosition(at);
        }
        cbFabricanteImpressoraChange();
    });
    // A make picked from the list applies its preset the same way.
    connect(cbFabricanteImpressora, &QComboBox::activated, this, [this] { cbFabricanteImpressoraChange(); });
    btTestarImpressora =
        named(new QPushButton(QStringLiteral("Testar Impressão"), page), "btTestarImpressora");
    auto* group = new QFormLayout;
    group->addRow(cbAtivarImpBalcao);
    group->addRow(QStringLiteral("Impressora:"), cbImpressora);
    group->addRow(QStringLiteral("Fabricante:"), cbFabricanteImpressora);
    group->addRow(QStringLiteral("Retrair:"), seRetrairImpressora);
    group->addRow(QStringLiteral("Linhas Final:"), seLinhasRodapeImpressora);
    group->addRow(btTestarImpressora);
    auto* box = new QVBoxLayout(page);
    box->addWidget(new QLabel(QStringLiteral("Impressora não fiscal"), page));
    box->addLayout(group);
    box->addStretch();
    return page;
}

QWidget* TfrmConfig::buildBalancas() {
    auto* page = new QWidget(this);
    cbBalancas = pickList(page, "cbBalancas", shell::scaleModels(), true);
    // Port and baud pickers are editable, so values outside their lists can be typed.
    cbPortaBalanca = pickList(page, "cbPortaBalanca", {"COM1", "COM2", "COM3"}, true);
    cbVelocidadeBalanca = pickList(
        page, "cbVelocidadeBalanca",
        {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600"},
        true);
    // Wait for a weight reading, 0 to 60000 milliseconds.
    seTempoLerPeso = spinBox(page, "seTempoLerPeso", 60000);
    cbAtivarMonitorBalanca =
        named(new QCheckBox(QStringLiteral("Ativar Monitor da Balança"), page), "cbAtivarMonitorBalanca");
    btTestarBalanca = named(new QPushButton(QStringLiteral("Testar Balança"), page), "btTestarBalanca");
    lbPeso = named(new QLabel(QStringLiteral("Peso/g"), page), "lbPeso");
    auto* tempo = new QHBoxLayout;
    tempo->addWidget(seTempoLerPeso);
    tempo->addWidget(new QLabel(QStringLiteral("(Milisegundos)"), page));
    auto* teste = new QHBoxLayout;
    teste->addWidget(btTestarBalanca);
    teste->addWidget(lbPeso);
    auto* f = new QFormLayout(page);
    f->addRow(QStringLiteral("Balança:"), cbBalancas);
    f->addRow(QStringLiteral("Porta:"), cbPortaBalanca);
    f->addRow(QStringLiteral("Baud Rate:"), cbVelocidadeBalanca);
    f->addRow(QStringLiteral("Tempo:"), tempo);
    f->addRow(cbAtivarMonitorBalanca);
    f->addRow(teste);
    return page;
}

QWidget* TfrmConfig::buildEtiquetas() {
    auto* page = new QWidget(this);
    cbEtiquetaPeso = pickList(page, "cbEtiquetaPeso", {QStringLiteral("Peso"), QStringLiteral("Preço")});
    cbDigitosCodigo = pickList(page, "cbDigitosCodigo", {"4", "5", "6"});
    cbDigitosPreco = pickList(page, "cbDigitosPreco", {"5", "6", "7"});
    // Each choice goes through a preset that may set the digit pickers; the label type can set
    // both, a digit count can set the other one.
    connect(cbEtiquetaPeso, &QComboBox::activated, this,
            [this] { applyPreset(shell::presetEtiquetaPeso(cbEtiquetaPeso->currentText())); });
    connect(cbDigitosCodigo, &QComboBox::activated, this,
            [this] { applyPreset(shell::presetDigitosCodigo(cbDigitosCodigo->currentText())); });
    connect(cbDigitosPreco, &QComboBox::activated, this,
            [this] { applyPreset(shell::presetDigitosPreco(cbDigitosPreco->currentText())); });
    auto* f = new QFormLayout(page);
    f->addRow(QStringLiteral("Etiqueta de Peso:"), cbEtiquetaPeso);
    f->addRow(QStringLiteral("Digitos Código:"), cbDigitosCodigo);
    f->addRow(QStringLiteral("Digitos Peso/Preço:"), cbDigitosPreco);
    return page;
}

// Only the fields the preset carries are set. findText answers -1 for a text missing from the
// list, which leaves that picker blank.
void TfrmConfig::applyPreset(const shell::DigitosEtiqueta& preset) {
    // Setting an index programmatically does not emit `activated`: no preset starts another.
    if (preset.codigo) cbDigitosCodigo->setCurrentIndex(cbDigitosCodigo->findText(*preset.codigo));
    if (preset.preco) cbDigitosPreco->setCurrentIndex(cbDigitosPreco->findText(*preset.preco));
}

QWidget* TfrmConfig::buildCupons() {
    auto* page = new QWidget(this);
    cbAtivarCupomResumido =
        named(new QCheckBox(QStringLiteral("Ativar Cupom Resumido"), page), "cbAtivarCupomResumido");
    cbMostrarNomeEmpresa =
        named(new QCheckBox(QStringLiteral("Exibir Nome Empresa no Cupom"), page), "cbMostrarNomeEmpresa");
    edMsgCabecalhoCupom = lineEdit(page, "edMsgCabecalhoCupom", 40);
    edMsgRodapeCupom = lineEdit(page, "edMsgRodapeCupom", 40);
    ui::showChars(edMsgCabecalhoCupom, 40);
    ui::showChars(edMsgRodapeCupom, 40);
    // Both counters start at "0/40"; refreshCounters rewrites them on every textChanged, which
    // also fires when settings are loaded into the edits.
    lbContCabecalho = named(new QLabel(QStringLiteral("0/40"), page), "lbContCabecalho");
    lbContRodape = named(new QLabel(QStringLiteral("0/40"), page), "lbContRodape");
    edLimiteDigitos = spinBox(page, "edLimiteDigitos", 50);
    edLimiteDigitos->setToolTip(QStringLiteral("Limitar a Quantidade de Digitos do Código do Pedido:"));
    cbImprimeItem = named(new QCheckBox(QStringLiteral("Imprimir item por item"), page), "cbImprimeItem");
    cbImprimeAuto = named(new QCheckBox(QStringLiteral("Imprimir automaticamente"), page), "cbImprimeAuto");

    connect(edMsgCabecalhoCupom, &QLineEdit::textChanged, this, [this] { refreshCounters(); });
    connect(edMsgRodapeCupom, &QLineEdit::textChanged, this, [this] { refreshCounters(); });
    // Printing item by item disables automatic printing; this runs only when the check changes, so
    // cbImprimeAuto starts enabled.
    connect(cbImprimeItem, &QCheckBox::toggled, this, [this](bool on) { cbImprimeAuto->setEnabled(!on); });

    auto* cab = new QHBoxLayout;
    cab->addWidget(edMsgCabecalhoCupom);
    cab->addWidget(lbContCabecalho);
    auto* rod = new QHBoxLayout;
    rod->addWidget(edMsgRodapeCupom);
    rod->addWidget(lbContRodape);
    auto* f = new QFormLayout(page);
    f->addRow(cbAtivarCupomResumido);
    f->addRow(cbMostrarNomeEmpresa);
    f->addRow(QStringLiteral("Mensagem do Cabeçalho do Cupom:"), cab);
    f->addRow(QStringLiteral("Mensagem do Rodapé do Cupom:"), rod);
    f->addRow(QStringLiteral("Limitar Digitos do Código do Pedido:"), edLimiteDigitos);
    f->addRow(cbImprimeItem);
    f->addRow(cbImprimeAuto);
    return page;
}

// Counts the text's QString length against the same 40 the edits' length limits allow, e.g.
// "18/40" for an 18-character header.
void TfrmConfig::refreshCounters() {
    lbContCabecalho->setText(QStringLiteral("%1/40").arg(edMsgCabecalhoCupom->text().size()));
    lbContRodape->setText(QStringLiteral("%1/40").arg(edMsgRodapeCupom->text().size()));
}

QWidget* TfrmConfig::buildNfce() {
    auto* page = new QWidget(this);
    cbTipoAmbiente =
        pickList(page, "cbTipoAmbiente", {QStringLiteral("1 - Produção"), QStringLiteral("2 - Homologação")});
    // UF and município start empty; the lists are filled outside these builders.
    cboUF = pickList(page, "cboUF", {});
    cboMunicipio = pickList(page, "cboMunicipio", {});
    edCodIbgeEstado = lineEdit(page, "edCodIbgeEstado", 10);
    cbGMT = pickList(page, "cbGMT",
                     {"+06:00", "+05:00", "+04:00", "+03:00", "+02:00", "+01:00", "00:00", "-01:00", "-02:00",
                      "-03:00", "-04:00", "-05:00", "-06:00"},
                     true);
    // Typed zones are limited to eight characters, enough for the "+06:00" form the list uses.
    cbGMT->lineEdit()->setMaxLength(8);
    auto* f = new QFormLayout(page);
    f->addRow(QStringLiteral("Tipo de Ambiente:"), cbTipoAmbiente);
    f->addRow(QStringLiteral("UF"), cboUF);
    f->addRow(QStringLiteral("Município"), cboMunicipio);
    f->addRow(QStringLiteral("Cód. Estado Ibge:"), edCodIbgeEstado);
    f->addRow(QStringLiteral("Fuso Horário:"), cbGMT);
    return page;
}

// Builds both picture pages and adds them to PageControlImagens, which it also returns.
QWidget* TfrmConfig::buildImagens() {
    auto* fundo = new QWidget(this);
    imgFundo = named(new QLabel(fundo), "imgFundo");
    imgFundo->setMinimumSize(240, 160);
    imgFundo->setAlignment(Qt::AlignCenter);
    btCapturarFundo =
        named(new QPushButton(QStringLiteral("Capturar Plano de Fundo"), fundo), "btCapturarFundo");
    auto* fl = new QVBoxLayout(fundo);
    fl->addWidget(imgFundo, 1);
    fl->addWidget(btCapturarFundo);

    auto* logo = new QWidget(this);
    imgLogo = named(new QLabel(logo), "imgLogo");
    imgLogo->setMinimumSize(240, 160);
    imgLogo->setAlignment(Qt::AlignCenter);
    btCapturarLogo = named(new QPushButton(QStringLiteral("Capturar Logotipo"), logo), "btCapturarLogo");
    auto* ll = new QVBoxLayout(logo);
    ll->addWidget(imgLogo, 1);
    ll->addWidget(btCapturarLogo);

    PageControlImagens->addTab(fundo, QStringLiteral("Plano de Fundo"));
    PageControlImagens->addTab(logo, QStringLiteral("Logotipo"));
    return PageControlImagens;
}

void TfrmConfig::cbFabricanteImpressoraChange() {
    // presetFabricante answers nothing for a make without a preset, which leaves both spin boxes
    // as they are.
    if (const auto preset = shell::presetFabricante(cbFabricanteImpressora->currentText())) {
        seRetrairImpressora->setValue(preset->retrair);
        seLinhasRodapeImpressora->setValue(preset->linhasRodape);
    }
}

// The page value is used as the tab index, so it lands on the right page only while its values
// follow the addTab order in the constructor (Impressoras is the third tab, index 2).
void TfrmConfig::showPage(shell::ConfigPage page) {
    PageControl->setCurrentIndex(static_cast<int>(page));
}

void TfrmConfig::btCancelarClick() {
    closeForm();
}

// QueryConfig is closed each time the window is hidden, not only when it is destroyed.
void TfrmConfig::FormHide() {
    QueryConfig.close();
}

} // namespace kolva
