/*
 * Builds the main window inside a client widget: a menu bar, a button bar with key hints and a
 * logo, a due-bills panel and the two cash-book panels. entrada and botao link each menu entry and
 * button to a window class name and record it in actions_, buttons_ and entries_; atualizaEntradas
 * later reads these to enable or disable them. Resizes of the client widget reach posiciona
 * through eventFilter, which places the panels by hand. FormKeyDown maps F2–F6 to the same
 * actions, and closeEvent asks before ending the event loop.
 */
#include "kolva/shell/TfrmInicial.h"
#include "kolva/app/app.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/sale/TfrmConsultaPreco.h"
#include "kolva/shell/TfrmUsuarios.h"
#include "kolva/shell/emissor.h"
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace kolva {

TfrmInicial::TfrmInicial(QWidget* parent)
    : ui::Form(parent), Email([this] { return readMailSettings(banco()); }) {
    setObjectName(QStringLiteral("frmInicial"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setKeyPreview(true);
    resize(1024, 700);
    // The 1024x700 size set just before is the size the window returns to when it leaves the
    // maximised state.
    setWindowState(Qt::WindowMaximized);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    lbUsuarioLogado = new QLabel(StatusBar1);
    lbUsuarioLogado->setMinimumWidth(300);
    StatusBar1->addWidget(lbUsuarioLogado);

    // client_ must exist before these builders run, because they parent their panels to it. They
    // also fill actions_, buttons_ and entries_, which atualizaEntradas reads at the end of the
    // constructor.
    criaMenus();
    criaBotoes();
    criaPainelContas();
    criaPaineisCaixa();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The menu bar goes in as the layout's menu bar, so it sits above client_ and the status bar
    // and is not one of the stretched rows.
    root->setMenuBar(MainMenu);
    root->addWidget(client_, 1);
    root->addWidget(StatusBar1);
    // client_ has no layout of its own; its panels are placed with move and setGeometry. Its
    // resize events are caught here so that posiciona can lay them out again.
    client_->installEventFilter(this);
    // The connection is made only when the application object exists. Each saved settings page
    // then refreshes the title and, when the page carries a day count, the days field.
    if (App::exists())
        connect(&App::instance(), &App::configSaved, this,
                [this](const shell::ConfigRefresh& r) { configSalva(r); });

    ui::guarded([this] {
        TituloPrograma();
        // Processos is filled before the emitter start receives it, so the emitter test sees a
        // fresh process list.
        CarregaProcessos();
        EmissorIniciado =
            shell::IniciaEmissorFiscal(App::instance().startup().IniCaminhoCupomFiscal, Processos);
    });
    // This runs after every entry is registered. Before login the permission map is empty, so
    // switched entries keep their state, and window entries are enabled only when their window
    // exists.
    atualizaEntradas();
}

TfrmInicial::~TfrmInicial() = default;

shell::Session& TfrmInicial::session() const {
    return App::instance().session();
}

db::Connection& TfrmInicial::banco() const {
    return App::instance().db();
}

// Adds an action, registers it in actions_ under its object name, and returns it. With a window
// class name it also records an Entry and connects the action to MostraJanela. For example,
// "menuClientes" with "TfrmClientes" gives actions_["menuClientes"] and the entry {"menuClientes",
// "TfrmClientes"}. With nullptr the caller connects its own handler.
QAction* TfrmInicial::entrada(QMenu* menu, const char* name, const QString& caption, const char* window) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    actions_.insert(a->objectName(), a);
    if (window) {
        entries_.push_back({a->objectName(), window});
        // window is captured as a bare pointer. Every caller here passes a string literal, which
        // lives for the whole program.
        connect(a, &QAction::triggered, this, [this, window] { ui::guarded([&] { MostraJanela(window); }); });
    }
    return a;
}

void TfrmInicial::criaMenus() {
    MainMenu = new QMenuBar(this);
    MainMenu->setNativeMenuBar(false);
    MainMenu->addAction(QString()); // the empty first entry
    // With a null parent the menu goes on the menu bar, otherwise it becomes a submenu. Its menu
    // action is registered by name so the permission map can switch the whole menu.
    const auto menu = [this](QMenu* parent, const char* name, const QString& caption) {
        QMenu* m = parent ? parent->addMenu(caption) : MainMenu->addMenu(caption);
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        actions_.insert(m->menuAction()->objectName(), m->menuAction());
        return m;
    };

    QMenu* cadastro = menu(nullptr, "menuCadastro", QStringLiteral("Cadastro"));
    entrada(cadastro, "menuClientes", QStringLiteral("Clientes"), "TfrmClientes");
    QMenu* vendas = menu(cadastro, "menuVendas", QStringLiteral("Vendas"));
    entrada(vendas, "menuCategoriaProduto", QStringLiteral("Categoria Produto"), "TfrmCategoriaProdutos");
    entrada(vendas, "menuProdutos", QStringLiteral("Produtos"), "TfrmProdutos");
    entrada(cadastro, "menuTiposPagamento", QStringLiteral("Tipos Pagamento"), "TfrmCadTiposPagamento");
    entrada(cadastro, "menuEmail", QStringLiteral("E-Mail"), "TfrmCadEmail");
    entrada(cadastro, "menuFavorecidos", QStringLiteral("Favorecidos e Fontes"), "TfrmCadFavorecidos");
    entrada(cadastro, "menuFornecedores", QStringLiteral("Fornecedores"), "TfrmFornecedores");

    QMenu* estoque = menu(nullptr, "menuEstoque", QStringLiteral("Estoque"));
    entrada(estoque, "menuEntradaProdutos", QStringLiteral("Entrada de Produtos"), "TfrmEntradaProdutos");
    entrada(estoque, "menuRemarcacao", QStringLiteral("Remarcação de Preços"), "TfrmRemarcacao");

    QMenu* etiquetas = menu(nullptr, "menuEtiquetas", QStringLiteral("Etiquetas"));
    entrada(etiquetas, "menuImpressaoEtiquetas", QStringLiteral("Impressão Etiquetas"),
            "TfrmImpressaoEtiquetas");

    // Livro Caixa is a plain action on the bar, not a menu, so clicking the bar item opens the
    // login panel directly. It is not in entries_, so only the permission map changes its enabled
    // state.
    menuLivroCaixa = MainMenu->addAction(QStringLiteral("Livro Caixa"));
    menuLivroCaixa->setObjectName(QStringLiteral("menuLivroCaixa"));
    actions_.insert(menuLivroCaixa->objectName(), menuLivroCaixa);
    connect(menuLivroCaixa, &QAction::triggered, this,
            [this] { ui::guarded([this] { menuLivroCaixaClick(); }); });

    QMenu* financeiro = menu(nullptr, "menuFinanceiro", QStringLiteral("Financeiro"));
    entrada(financeiro, "menuContasPagarReceber", QStringLiteral("Contas a Pagar e Receber"),
            "TfrmContasPagarReceber");

    QMenu* rel = menu(nullptr, "menuRelatorios", QStringLiteral("Relatórios"));
    entrada(rel, "menuRelCaixa", QStringLiteral("Caixa"), "TfrmRelCaixas");
    entrada(rel, "menuRelMovimentos", QStringLiteral("Movimentos"), "TfrmRelMovimento");
    entrada(rel, "menuRelProdutosConsumidos", QStringLiteral("Produtos Consumidos"),
            "TfrmRelTotalProdConsumidos");
    entrada(rel, "menuRelMaisVendidos", QStringLiteral("Produtos mais vendidos"),
            "TfrmRelProdutosMaisVendidos");
    entrada(rel, "menuRelEntradaProdutos", QStringLiteral("Entrada de Produtos"), "TfrmRelEntradaProdutos");
    entrada(rel, "menuRelCancelamentos", QStringLiteral("Cancelamentos"), "TfrmRelCancelamentos");
    entrada(rel, "menuRelEstoqueMinimo", QStringLiteral("Estoque Mínimo"), "TfrmRelEstoqueMinimo");

    QMenu* pdv = menu(nullptr, "menuPDV", QStringLiteral("PDV"));
    // The PDV entries pass nullptr so that entrada connects no MostraJanela. They go through the
    // register and station checks of entradaPDV instead. The loop below registers them against
    // SaleScreen, so they stay disabled until the sale screen exists.
    QAction* pre = entrada(pdv, "menuPDVPreVenda", QStringLiteral("Pré-Venda"), nullptr);
    connect(pre, &QAction::triggered, this, [this] { ui::guarded([this] { btPDVPreVendaClick(); }); });
    QAction* cx = entrada(pdv, "menuPDVCaixa", QStringLiteral("Caixa"), nullptr);
    connect(cx, &QAction::triggered, this, [this] { ui::guarded([this] { btPDVCaixaClick(); }); });
    for (const char* name : {"menuPDVPreVenda", "menuPDVCaixa"})
        entries_.push_back({QString::fromLatin1(name), SaleScreen});

    QMenu* sistema = menu(nullptr, "menuSistema", QStringLiteral("Sistema"));
    QMenu* usu = menu(sistema, "menuUsuariosAdministradores", QStringLiteral("Usuários e Adminitradores"));
    QAction* usuarios = entrada(usu, "menuUsuariosCadastro", QStringLiteral("Cadastro"), "TfrmUsuarios");
    // This action has two handlers: entrada's MostraJanela, and this one that refreshes the total.
    // Qt runs slots in connection order, so the window is shown before the count is refreshed.
    connect(usuarios, &QAction::triggered, this, [] {
        if (auto* f = App::instance().form<TfrmUsuarios>()) f->MostraTotalCadastrado();
    });
    entrada(usu, "menuUsuariosPermissoes", QStringLiteral("Permissões"), "TfrmPermissoes");
    entrada(sistema, "menuConfiguracoes", QStringLiteral("Configurações"), "TfrmConfig");

    QMenu* logoff = menu(nullptr, "menuLogOff", QStringLiteral("LogOff"));
    menuTrocaUsuario = entrada(logoff, "menuTrocaUsuario", QStringLiteral("Troca de Usuário"), nullptr);
    connect(menuTrocaUsuario, &QAction::triggered, this,
            [this] { ui::guarded([this] { menuTrocaUsuarioClick(); }); });
}

// The button twin of entrada, with the same registration into buttons_ and entries_ under the
// button's object name. NoFocus keeps keyboard focus where it was when a button is clicked.
QPushButton* TfrmInicial::botao(const char* name, const QString& caption, const char* window) {
    QPushButton* b = ui::makeButton(panelBotoes, name, caption);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(110, 56);
    panelBotoes->layout()->addWidget(b);
    buttons_.insert(b->objectName(), b);
    if (window) {
        entries_.push_back({b->objectName(), window});
        onClick(b, [this, window] { MostraJanela(window); });
    }
    return b;
}

void TfrmInicial::criaBotoes() {
    panelBotoes = new QWidget(client_);
    panelBotoes->setObjectName(QStringLiteral("panelBotoes"));
    auto* bar = new QHBoxLayout(panelBotoes);
    bar->setContentsMargins(4, 4, 4, 4);
    btCadProdutos = botao("btCadProdutos", QStringLiteral("Cad. Produtos"), "TfrmProdutos");
    btEntradaEstoque = botao("btEntradaEstoque", QStringLiteral("Entrada Estoque"), "TfrmEntradaProdutos");
    btLivroCaixa = botao("btLivroCaixa", QStringLiteral("Livro Caixa"), nullptr);
    // btLivroCaixaClick forwards to the menu action, so whatever disables menuLivroCaixa disables
    // this button's effect too.
    onClick(btLivroCaixa, [this] { btLivroCaixaClick(); });
    btPDVCaixa = botao("btPDVCaixa", QStringLiteral("PDV Caixa"), nullptr);
    onClick(btPDVCaixa, [this] { btPDVCaixaClick(); });
    btPDVPreVenda = botao("btPDVPreVenda", QStringLiteral("PDV Pré-Venda"), nullptr);
    onClick(btPDVPreVenda, [this] { btPDVPreVendaClick(); });
    // Like the PDV menu entries, these buttons are tied to SaleScreen, so atualizaEntradas enables
    // them only while the sale screen exists.
    for (QPushButton* b : {btPDVCaixa, btPDVPreVenda})
        entries_.push_back({b->objectName(), SaleScreen});
    btRelMovimento = botao("btRelMovimento", QStringLiteral("Rel. Movimento"), "TfrmRelMovimento");
    btRelProdCons = botao("btRelProdCons", QStringLiteral("Rel. Prod. Cons."), "TfrmRelTotalProdConsumidos");
    // The trailing stretch keeps the buttons packed to the left instead of spread across the bar.
    bar->addStretch();

    panelAtalhos = new QGroupBox(QStringLiteral("Atalhos"), client_);
    panelAtalhos->setObjectName(QStringLiteral("panelAtalhos"));
    auto* atalhos = new QVBoxLayout(panelAtalhos);
    // Each hint is greyed while the window behind its key does not exist.
    const std::pair<const char*, const char*> hints[] = {{"F2 - Entrada Estoque", "TfrmEntradaProdutos"},
                                                         {"F3 - PDV Pré-Venda", SaleScreen},
                                                         {"F4 - PDV Caixa", SaleScreen},
                                                         {"F5 - Procura de Produtos", "TfrmConsultaPreco"},
                                                         {"F6 - Consulta Preço", "TfrmPrecoProduto"}};
    // atalhos_ keeps each label with its window name, so atualizaEntradas can grey the hint of any
    // key whose window does not exist.
    for (const auto& [text, window] : hints) {
        auto* hint = new QLabel(QString::fromUtf8(text), panelAtalhos);
        atalhos->addWidget(hint);
        atalhos_.push_back({hint, window});
    }
    // The hints box has a fixed place; posiciona does not move it.
    panelAtalhos->setGeometry(10, 80, 220, 170);

    imgLogo = new QLabel(QStringLiteral("Kolva"), client_);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setStyleSheet(QStringLiteral("font-size: 40px; font-weight: bold; color: #2a5d8f;"));
    imgLogo->resize(250, 120);
}

void TfrmInicial::criaPainelContas() {
    panelContas = new QGroupBox(QStringLiteral("Próximas Contas"), client_);
    panelContas->setObjectName(QStringLiteral("panelContas"));
    auto* layout = new QVBoxLayout(panelContas);
    auto* dias = new QHBoxLayout;
    dias->addWidget(new QLabel(QStringLiteral("Quant. dias:"), panelContas));
    edQuantDias = new QLineEdit(panelContas);
    edQuantDias->setObjectName(QStringLiteral("edQuantDias"));
    edQuantDias->setMaximumWidth(60);
    dias->addWidget(edQuantDias);
    dias->addStretch();
    layout->addLayout(dias);
    // edQuantDias is created above because montaListaContas connects its textChanged signal.
    montaListaContas(layout);
    panelContas->resize(620, 370);
}

// Anchors the logo and the due-bills panel to the bottom of client_, and spans the button bar
// across the top. For example, with client_ at 1024x700 the logo goes to (755,310), the bills
// panel to (10,318) and the button bar to 0,0 1024x70.
void TfrmInicial::posiciona() {
    const int w = client_->width();
    const int h = client_->height();
    imgLogo->move(w - 269, h - 390);
    panelContas->move(10, h - 382);
    panelBotoes->setGeometry(0, 0, w, 70);
    // Only a visible cash panel is placed again. A hidden one is placed by colocaPainel when it is
    // next shown.
    for (QWidget* panel : {static_cast<QWidget*>(panelCaixa), static_cast<QWidget*>(panelAbrirCaixa)})
        if (panel->isVisible()) colocaPainel(panel);
}

bool TfrmInicial::eventFilter(QObject* watched, QEvent* event) {
    // The event is still passed to the base filter, so the resize is not swallowed.
    if (watched == client_ && event->type() == QEvent::Resize) posiciona();
    return ui::Form::eventFilter(watched, event);
}

void TfrmInicial::TituloPrograma() {
    // The config row is reloaded first, so a changed company name shows in the title. The title
    // reads "Kolva - Sistema de PDV V-", then the version, " - " and the EMPRESA field.
    QueryConfig.reload(banco());
    setWindowTitle(QStringLiteral("Kolva - Sistema de PDV V-") + App::instance().startup().VersaoSistema +
                   QStringLiteral(" - ") + QueryConfig.str(QStringLiteral("EMPRESA")));
}

void TfrmInicial::configSalva(const shell::ConfigRefresh& refresh) {
    TituloPrograma();
    // Setting the text fires textChanged, and the due list is refilled only if the new text parses
    // as a day count.
    if (refresh.diasConta) edQuantDias->setText(*refresh.diasConta);
}

void TfrmInicial::CarregaProcessos() {
    Processos = sys::runningProcesses();
}

void TfrmInicial::FormShow() {
    // Each time the window is shown, the config copy is reread, so other windows see current
    // values.
    QueryConfig.reload(banco());
}

void TfrmInicial::closeEvent(QCloseEvent* event) {
    // On yes, the close is accepted and the event loop exits with code 0. On no, the event is
    // ignored and the window stays open.
    if (ui::dialogs().question(QStringLiteral("Fechamento Sistema"),
                               QStringLiteral("Deseja realmente fechar o Programa?"))) {
        event->accept();
        QCoreApplication::exit(0);
    } else {
        event->ignore();
    }
}

// Returns true for F2–F6 to mark the key handled even when nothing opens; any other key returns
// false and goes on. F2 is refused only when the ESTOQUE permission is exactly "N". F3 and F4
// follow the buttons' enabled state, so they obey atualizaEntradas.
bool TfrmInicial::FormKeyDown(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F2:
        if (session().permissao(QStringLiteral("ESTOQUE")) != QLatin1String("N"))
            MostraJanela("TfrmEntradaProdutos");
        return true;
    case Qt::Key_F3:
        if (btPDVPreVenda->isEnabled()) btPDVPreVendaClick();
        return true;
    case Qt::Key_F4:
        if (btPDVCaixa->isEnabled()) btPDVCaixaClick();
        return true;
    case Qt::Key_F5:
        // Also a lookup left open by the sale screen now only shows prices.
        if (auto* consulta = App::instance().form<TfrmConsultaPreco>()) consulta->soPrecos();
        MostraJanela("TfrmConsultaPreco"); // nothing while the window does not exist
        return true;
    case Qt::Key_F6:
        // false leaves the price window in its current minimised or maximised state.
        MostraJanela("TfrmPrecoProduto", false);
        return true;
    default:
        return false;
    }
}

} // namespace kolva
