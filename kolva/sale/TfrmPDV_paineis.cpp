// The sale screen's panels and their proportional layout.
#include "kolva/platform/ui/widgets.h"
#include "kolva/sale/TfrmPDV.h"
#include "kolva/sale/ui_pdv_itens.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <algorithm>

namespace kolva {

namespace {

// Colours by palette, not style sheets: these labels repaint on every item.
void cores(QLabel* l, const QColor& fundo, const QColor& texto) {
    QPalette p = l->palette();
    p.setColor(QPalette::Window, fundo);
    p.setColor(QPalette::WindowText, texto);
    l->setPalette(p);
    l->setAutoFillBackground(true);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
}

QLabel* faixa(QWidget* parent, const char* name, const QString& texto, const QColor& fundo) {
    auto* l = new QLabel(texto, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    cores(l, fundo, Qt::white);
    return l;
}

// A captioned box whose value label is the panel the screen writes to.
QLabel* campo(QWidget* parent, const char* name, const QString& titulo, Qt::Alignment alinhamento) {
    auto* box = new QGroupBox(titulo, parent);
    box->setObjectName(QString::fromLatin1(name) + QStringLiteral("Box"));
    auto* valor = new QLabel(box);
    valor->setObjectName(QString::fromLatin1(name));
    valor->setAlignment(alinhamento | Qt::AlignVCenter);
    cores(valor, Qt::white, QColor(0x00, 0x00, 0x80));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(4, 2, 4, 4);
    l->addWidget(valor);
    return valor;
}

QGroupBox* painel(QWidget* parent, const char* name, const QString& titulo) {
    auto* g = new QGroupBox(titulo, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setAutoFillBackground(true);
    g->setStyleSheet(
        QStringLiteral("QGroupBox#%1 { background-color: #E8EEF7; border: 2px solid #1F3A68; "
                       "margin-top: 0px; padding-top: 1.8em; font-weight: bold; } "
                       "QGroupBox#%1::title { subcontrol-origin: padding; subcontrol-position: top center; "
                       "padding: 6px; color: #1F3A68; }")
            .arg(QString::fromLatin1(name)));
    g->hide();
    return g;
}

} // namespace

void TfrmPDV::criaParteTras() {
    ParteTras = new QWidget(this);
    ParteTras->setObjectName(QStringLiteral("ParteTras"));
    const QColor banda(0x1F, 0x3A, 0x68);
    panelOperador = faixa(ParteTras, "panelOperador", QString(), banda);
    panelTipoPDV1 =
        faixa(ParteTras, "panelTipoPDV1", QStringLiteral("Frente de Caixa"), QColor(0x0F, 0x51, 0x32));
    panelCodigo = campo(ParteTras, "panelCodigo", QStringLiteral("Código"), Qt::AlignLeft);
    panelDescricao =
        campo(ParteTras, "panelDescricao", QStringLiteral("Descrição do Produto"), Qt::AlignLeft);
    panelQuantidade = campo(ParteTras, "panelQuantidade", QStringLiteral("Quantidade"), Qt::AlignRight);
    panelPreco = campo(ParteTras, "panelPreco", QStringLiteral("Preço Únitario"), Qt::AlignRight);
    panelPrecoTotal = campo(ParteTras, "panelPrecoTotal", QStringLiteral("Preço Total"), Qt::AlignRight);
    panelTotalPagar = campo(ParteTras, "panelTotalPagar", QStringLiteral("Total a Pagar"), Qt::AlignRight);
    panelVenda = faixa(ParteTras, "panelVenda", QStringLiteral("Venda Fechada"), banda);

    panelImagem = new QGroupBox(QStringLiteral("Imagem do Produto"), ParteTras);
    panelImagem->setObjectName(QStringLiteral("panelImagem"));
    imgProduto = new QLabel(panelImagem);
    imgProduto->setObjectName(QStringLiteral("imgProduto"));
    imgProduto->setAlignment(Qt::AlignCenter);
    imgProduto->setMinimumSize(1, 1);
    imgProduto->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    (new QVBoxLayout(panelImagem))->addWidget(imgProduto);

    panelCupom = new QGroupBox(QStringLiteral("Cupom Fiscal"), ParteTras);
    panelCupom->setObjectName(QStringLiteral("panelCupom"));
    gridClientes = ui::makeGrid(panelCupom, "gridClientes", nullptr);
    gridClientes->setFocusPolicy(Qt::NoFocus);
    gridClientes->horizontalHeader()->setStretchLastSection(false);
    // Fixed scroll bars: a new item never changes the list's geometry.
    gridClientes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridClientes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    gridClientes->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A plain-drawn scroll bar: the list repaints it on every item.
    if (QStyle* simples = QStyleFactory::create(QStringLiteral("Windows"))) {
        simples->setParent(gridClientes);
        gridClientes->verticalScrollBar()->setStyle(simples);
    }
    (new QVBoxLayout(panelCupom))->addWidget(gridClientes);
    criaAtalhos();
}

void TfrmPDV::criaAtalhos() {
    panelAtalhos = new QGroupBox(QStringLiteral("Atalhos"), ParteTras);
    panelAtalhos->setObjectName(QStringLiteral("panelAtalhos"));
    lbFecharVenda = new QLabel(QStringLiteral("Fechar Venda"));
    lbCancelarVenda = new QLabel(QStringLiteral("Cancelar Venda"));
    lbTipoVenda = new QLabel(QStringLiteral("Venda Varejo"));
    lbFecharVenda->setObjectName(QStringLiteral("lbFecharVenda"));
    lbCancelarVenda->setObjectName(QStringLiteral("lbCancelarVenda"));
    lbTipoVenda->setObjectName(QStringLiteral("lbTipoVenda"));
    struct Atalho {
        const char* name;
        const char* tecla;
        int qtKey;
        QLabel* label;
        const char* texto;
    };
    const Atalho atalhos[] = {
        {"btAtalhoF2", "F2", Qt::Key_F2, nullptr, "Consulta Produto"},
        {"btAtalhoF3", "F3", Qt::Key_F3, nullptr, "Alterar Quantidade"},
        {"btAtalhoF4", "F4", Qt::Key_F4, lbFecharVenda, nullptr},
        {"btAtalhoF5", "F5", Qt::Key_F5, nullptr, "Cancelar Item"},
        {"btAtalhoF6", "F6", Qt::Key_F6, lbCancelarVenda, nullptr},
        {"btAtalhoF7", "F7", Qt::Key_F7, nullptr, "Consultar Cliente"},
        {"btAtalhoF8", "F8", Qt::Key_F8, nullptr, "Importar Pré-Vendas"},
        {"btAtalhoF12", "F12", Qt::Key_F12, lbTipoVenda, nullptr},
    };
    QPushButton** botoes[] = {&btAtalhoF2, &btAtalhoF3, &btAtalhoF4, &btAtalhoF5,
                              &btAtalhoF6, &btAtalhoF7, &btAtalhoF8, &btAtalhoF12};
    auto* grid = new QGridLayout(panelAtalhos);
    grid->setContentsMargins(6, 4, 6, 4);
    for (int i = 0; i < 8; ++i) {
        const Atalho& a = atalhos[i];
        QPushButton* b = ui::makeButton(panelAtalhos, a.name, QString::fromLatin1(a.tecla));
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        const int key = a.qtKey;
        connect(b, &QPushButton::clicked, this, [this, key] { pressionaTecla(key); });
        *botoes[i] = b;
        QLabel* l = a.label ? a.label : new QLabel(QString::fromUtf8(a.texto));
        grid->addWidget(b, i % 4, (i / 4) * 2);
        grid->addWidget(l, i % 4, (i / 4) * 2 + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void TfrmPDV::criaPaineis() {
    panelAlteraQuantidade = painel(this, "panelAlteraQuantidade", QStringLiteral("Digite a Quantidade"));
    edQuant = ui::makeEdit<ui::UpperEdit>(panelAlteraQuantidade, "edQuant", 20);
    tecladoQuant = new ui::NumericPad(panelAlteraQuantidade);
    tecladoQuant->setTarget(edQuant);
    btOKQuant = ui::makeButton(panelAlteraQuantidade, "btOKQuant", QStringLiteral("OK"));
    btSairQuant = ui::makeButton(panelAlteraQuantidade, "btSairQuant", QStringLiteral("Cancelar"));
    auto* q = new QVBoxLayout(panelAlteraQuantidade);
    q->addWidget(edQuant);
    q->addWidget(tecladoQuant, 1);
    auto* qb = new QHBoxLayout;
    qb->addWidget(btOKQuant);
    qb->addWidget(btSairQuant);
    q->addLayout(qb);
    onClick(btOKQuant, [this] { btOKQuantClick(); });
    onClick(btSairQuant, [this] { btSairQuantClick(); });
    connect(edQuant, &QLineEdit::returnPressed, this, [this] { ui::guarded([this] { btOKQuantClick(); }); });

    panelConfirmaPreVenda = painel(this, "panelConfirmaPreVenda", QString());
    lbConfirmaTexto = new QLabel(panelConfirmaPreVenda);
    lbConfirmaTexto->setObjectName(QStringLiteral("lbConfirmaTexto"));
    lbConfirmaTexto->setAlignment(Qt::AlignCenter);
    btSimConfirma = ui::makeButton(panelConfirmaPreVenda, "btSimConfirma", QStringLiteral("SIM (Enter)"));
    btNaoConfirma = ui::makeButton(panelConfirmaPreVenda, "btNaoConfirma", QStringLiteral("NÃO (ESC)"));
    auto* c = new QGridLayout(panelConfirmaPreVenda);
    c->addWidget(lbConfirmaTexto, 0, 0, 1, 2);
    c->addWidget(btSimConfirma, 1, 0);
    c->addWidget(btNaoConfirma, 1, 1);
    onClick(btSimConfirma, [this] { btSimConfirmaClick(); });
    onClick(btNaoConfirma, [this] { btNaoConfirmaClick(); });

    panelNumPrevenda = painel(this, "panelNumPrevenda", QStringLiteral("Pré-Venda"));
    btImprimirNumPrevenda =
        ui::makeButton(panelNumPrevenda, "btImprimirNumPrevenda", QStringLiteral("IMPRIMIR (Enter)"));
    btSairNumPrevenda = ui::makeButton(panelNumPrevenda, "btSairNumPrevenda", QStringLiteral("SAIR (ESC)"));
    auto* n = new QHBoxLayout(panelNumPrevenda);
    n->addWidget(btImprimirNumPrevenda);
    n->addWidget(btSairNumPrevenda);
    onClick(btSairNumPrevenda, [this] { btSairNumPrevendaClick(); });

    panelPreVendas = painel(this, "panelPreVendas", QStringLiteral("Pré-Vendas"));
    edNumPreVenda = ui::makeEdit(panelPreVendas, "edNumPreVenda", 11);
    btConfirmaImportacao =
        ui::makeButton(panelPreVendas, "btConfirmaImportacao", QStringLiteral("(F10) Confirma importação"));
    btFecharPreVendas = ui::makeButton(panelPreVendas, "btFecharPreVendas", QStringLiteral("X"));
    auto* pv = new QGridLayout(panelPreVendas);
    pv->addWidget(edNumPreVenda, 0, 0);
    pv->addWidget(btFecharPreVendas, 0, 1);
    pv->addWidget(btConfirmaImportacao, 1, 0, 1, 2);
    onClick(btFecharPreVendas, [this] { panelPreVendas->hide(); });

    panelCliente = painel(this, "panelCliente", QStringLiteral("Consulta de Clientes"));
    btFecharCliente = ui::makeButton(panelCliente, "btFecharCliente", QStringLiteral("X"));
    // Enter and Esc answer the confirmation, number and import panels whatever has the focus: their
    // buttons, like the panels' close pictures, are for the mouse and the touch screen, and Tab
    // never frames one of them.
    for (QPushButton* b : {btSimConfirma, btNaoConfirma, btImprimirNumPrevenda, btSairNumPrevenda,
                           btConfirmaImportacao, btFecharPreVendas, btFecharCliente})
        b->setFocusPolicy(Qt::NoFocus);
    (new QVBoxLayout(panelCliente))->addWidget(btFecharCliente, 0, Qt::AlignRight | Qt::AlignTop);
    onClick(btFecharCliente, [this] { panelCliente->hide(); });

    panelPagamento = new QWidget(this);
    panelPagamento->setObjectName(QStringLiteral("panelPagamento"));
    panelTipoPDV2 =
        faixa(panelPagamento, "panelTipoPDV2", QStringLiteral("Frente de Caixa"), QColor(0x0F, 0x51, 0x32));
    listPagamentos = new QListWidget(panelPagamento);
    listPagamentos->setObjectName(QStringLiteral("listPagamentos"));
    auto* pg = new QVBoxLayout(panelPagamento);
    pg->addWidget(panelTipoPDV2);
    pg->addWidget(listPagamentos, 1);
    panelPagamento->hide();
}

void TfrmPDV::centraliza(QWidget* panel) {
    // A panel's minimum size holds while the window is large enough for it.
    const int w = qMin(width(), std::max({320, width() * 2 / 5, panel->minimumWidth()}));
    const int h = qMin(height(), std::max({200, height() * 9 / 20, panel->minimumHeight()}));
    panel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

// Columns of the item list: code, name, quantity, unit price, total.
void TfrmPDV::ajustaColunas() {
    const int grade = int(0.49 * width()) - 24 - gridClientes->verticalScrollBar()->sizeHint().width();
    const double colunas[] = {0.24, 0.34, 0.13, 0.14, 0.15};
    for (int c = 0; c < 5 && grade > 0; ++c)
        gridClientes->setColumnWidth(c, int(colunas[c] * grade));
}

void TfrmPDV::resizeEvent(QResizeEvent* event) {
    ui::Form::resizeEvent(event);
    FormResize();
}

void TfrmPDV::FormResize() {
    setWindowTitle(QStringLiteral("Dimensões - %1x%2").arg(width()).arg(height()));
    const double W = width(), H = height();
    ParteTras->setGeometry(0, 0, width(), height());
    panelPagamento->setGeometry(0, 0, width(), height());
    struct Lugar {
        QWidget* w;
        double x, y, l, a, fonte; // fractions of the width and height; font as a fraction of the height
    };
    const double banda = 0.1497;
    const Lugar lugares[] = {
        {panelOperador, 0, 0, 0.70, banda, 0.030},
        {panelTipoPDV1, 0.70, 0, 0.30, banda, 0.040},
        {panelCupom, 0.005, banda + 0.01, 0.49, 0.52, 0.018},
        {panelAtalhos, 0.005, 0.69, 0.49, 0.305, 0.020},
        {panelCodigo->parentWidget(), 0.50, banda + 0.01, 0.495, 0.11, 0.045},
        {panelDescricao->parentWidget(), 0.50, 0.28, 0.495, 0.11, 0.040},
        {panelQuantidade->parentWidget(), 0.50, 0.40, 0.163, 0.11, 0.040},
        {panelPreco->parentWidget(), 0.666, 0.40, 0.163, 0.11, 0.040},
        {panelPrecoTotal->parentWidget(), 0.832, 0.40, 0.163, 0.11, 0.040},
        {panelImagem, 0.50, 0.52, 0.24, 0.475, 0.018},
        {panelTotalPagar->parentWidget(), 0.745, 0.52, 0.25, 0.30, 0.075},
        {panelVenda, 0.745, 0.83, 0.25, 0.165, 0.040},
    };
    for (const Lugar& l : lugares) {
        l.w->setGeometry(int(l.x * W), int(l.y * H), int(l.l * W), int(l.a * H));
        QFont f = l.w->font();
        f.setPixelSize(qMax(9, int(l.fonte * H)));
        l.w->setFont(f);
    }
    // Captions of the value boxes stay small; their values take the big font.
    for (QLabel* v :
         {panelCodigo, panelDescricao, panelQuantidade, panelPreco, panelPrecoTotal, panelTotalPagar}) {
        QFont box = v->parentWidget()->font();
        QFont valor = box;
        valor.setBold(true);
        box.setPixelSize(qMax(9, int(0.018 * H)));
        v->parentWidget()->setFont(box);
        v->setFont(valor);
    }
    ajustaColunas();
    QFont tipo = panelTipoPDV2->font();
    tipo.setPixelSize(qMax(9, int(0.040 * H)));
    panelTipoPDV2->setFont(tipo);
    panelTipoPDV2->setFixedHeight(int(banda * H));
    for (QWidget* p : {static_cast<QWidget*>(panelAlteraQuantidade),
                       static_cast<QWidget*>(panelConfirmaPreVenda), static_cast<QWidget*>(panelNumPrevenda),
                       static_cast<QWidget*>(panelPreVendas), static_cast<QWidget*>(panelCliente)})
        if (p->isVisible()) centraliza(p);
}

} // namespace kolva
