// The payment screen of the sale screen: payment types, discounts, keypad, payments grid and
// the finish. The work is sale::PagamentoVenda's; this file shows it and forwards the keys.
#include "kolva/app/app.h"
#include "kolva/platform/system/keystate.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/sale/TfrmCupomNaoFiscal.h"
#include "kolva/sale/TfrmPDV.h"
#include "kolva/sale/sale_payment.h"
#include "kolva/sale/ui_pagamentos.h"
#include "kolva/shell/helpers.h"
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace kolva {

using sale::Acao;

namespace {

QLabel* valor(QWidget* parent, const char* name) {
    auto* l = new QLabel(QStringLiteral("0,00"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Keeps the payment screen's fonts in proportion to its height.
class Proporcao : public QObject {
public:
    Proporcao(QWidget* painel, std::function<void()> ajusta) : QObject(painel), ajusta_(std::move(ajusta)) {
        painel->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) ajusta_();
        return false;
    }

private:
    std::function<void()> ajusta_;
};

void tamanhoFonte(QWidget* w, int px, bool negrito = false) {
    QFont f = w->font();
    f.setPixelSize(qMax(9, px));
    f.setBold(negrito);
    w->setFont(f);
}

} // namespace

void TfrmPDV::criaPagamento() {
    auto* corpo = new QWidget(panelPagamento);
    corpo->setObjectName(QStringLiteral("panelCorpoPagamento"));
    auto* colunas = new QHBoxLayout(corpo);

    // Payment types and discounts.
    auto* esquerda = new QVBoxLayout;
    lbPagamento = new QLabel(QStringLiteral("PAGAMENTO"), corpo);
    lbPagamento->setObjectName(QStringLiteral("lbPagamento"));
    lbPagamento->setAlignment(Qt::AlignCenter);
    auto* tituloTipos = new QLabel(QStringLiteral("Tipo de Pagamento"), corpo);
    panelPagamento->layout()->removeWidget(listPagamentos);
    listPagamentos->setParent(corpo);
    listPagamentos->setFocusPolicy(Qt::NoFocus);
    listPagamentos->setIconSize(QSize(48, 48));
    listDescontos = new QListWidget(corpo);
    listDescontos->setObjectName(QStringLiteral("listDescontos"));
    listDescontos->setFocusPolicy(Qt::NoFocus);
    listDescontos->addItems({QStringLiteral("Desconto % - (F10)"), QStringLiteral("Desconto R$ - (F11)")});
    esquerda->addWidget(lbPagamento);
    esquerda->addWidget(tituloTipos);
    esquerda->addWidget(listPagamentos, 1);
    esquerda->addWidget(listDescontos);

    // Amount display and keypad.
    auto* meio = new QVBoxLayout;
    edPagDisplayValor = new QLineEdit(corpo);
    edPagDisplayValor->setObjectName(QStringLiteral("edPagDisplayValor"));
    edPagDisplayValor->setReadOnly(true);
    edPagDisplayValor->setAlignment(Qt::AlignRight);
    auto* teclado = new QGridLayout;
    const char* nomes[] = {"btPag0", "btPag1", "btPag2", "btPag3", "btPag4",
                           "btPag5", "btPag6", "btPag7", "btPag8", "btPag9"};
    for (int d = 0; d < 10; ++d) {
        btPagNumero[d] = ui::makeButton(corpo, nomes[d], QString::number(d));
        btPagNumero[d]->setFocusPolicy(Qt::NoFocus);
        onClick(btPagNumero[d], [this, d] {
            pagamento().digita(QChar(u'0' + d));
            mostraPagamento();
        });
        if (d > 0) teclado->addWidget(btPagNumero[d], 2 - (d - 1) / 3, (d - 1) % 3);
    }
    btPagVirgula = ui::makeButton(corpo, "btPagVirgula", QStringLiteral(","));
    btPagLimpar = ui::makeButton(corpo, "btPagLimpar", QStringLiteral("Limpar"));
    btPagEnter = ui::makeButton(corpo, "btPagEnter", QStringLiteral("Enter"));
    btPagFinalizar = ui::makeButton(corpo, "btPagFinalizar", QStringLiteral("Fechar Pedido"));
    btPagFinalizar->setToolTip(QStringLiteral("F12 - Fechar Pedido"));
    for (QPushButton* b : {btPagVirgula, btPagLimpar, btPagEnter, btPagFinalizar}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    for (QPushButton* b : btPagNumero)
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    teclado->addWidget(btPagVirgula, 3, 0);
    teclado->addWidget(btPagNumero[0], 3, 1);
    teclado->addWidget(btPagLimpar, 3, 2);
    teclado->addWidget(btPagEnter, 4, 0, 1, 3);
    teclado->addWidget(btPagFinalizar, 5, 0, 1, 3);
    onClick(btPagVirgula, [this] {
        pagamento().digita(QLatin1Char(','));
        mostraPagamento();
    });
    onClick(btPagLimpar, [this] { btPagLimparClick(); });
    onClick(btPagEnter, [this] { btPagEnterClick(); });
    onClick(btPagFinalizar, [this] { btPagFinalizarClick(); });
    meio->addWidget(edPagDisplayValor);
    meio->addLayout(teclado, 1);

    // Payments recorded and the sums.
    auto* direita = new QVBoxLayout;
    gridBalcaoPagamentos = new QTableView(corpo);
    gridBalcaoPagamentos->setObjectName(QStringLiteral("gridBalcaoPagamentos"));
    gridBalcaoPagamentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridBalcaoPagamentos->setSelectionMode(QAbstractItemView::SingleSelection);
    gridBalcaoPagamentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridBalcaoPagamentos->setFocusPolicy(Qt::NoFocus);
    gridBalcaoPagamentos->verticalHeader()->hide();
    gridBalcaoPagamentos->horizontalHeader()->setStretchLastSection(true);
    auto* somas = new QFormLayout;
    lbPagTotalProd = valor(corpo, "lbPagTotalProd");
    lbPagDescontos = valor(corpo, "lbPagDescontos");
    lbPagTotalPago = valor(corpo, "lbPagTotalPago");
    lbPagSomaPagamentos = valor(corpo, "lbPagSomaPagamentos");
    lbPagTotalRestante = valor(corpo, "lbPagTotalRestante");
    lbTroco = valor(corpo, "lbTroco");
    QVector<QLabel*> rotulos;
    const std::pair<const char*, QLabel*> linhas[] = {
        {"Valor Total:", lbPagTotalProd},  {"Descontos:", lbPagDescontos},
        {"Total Pago:", lbPagTotalPago},   {"Soma Total dos Pagamentos:", lbPagSomaPagamentos},
        {"Restante:", lbPagTotalRestante}, {"Troco:", lbTroco},
    };
    for (const auto& [texto, campo] : linhas) {
        rotulos << new QLabel(QString::fromUtf8(texto), corpo);
        somas->addRow(rotulos.back(), campo);
    }
    direita->addWidget(gridBalcaoPagamentos, 1);
    direita->addLayout(somas);

    colunas->addLayout(esquerda, 3);
    colunas->addLayout(meio, 3);
    colunas->addLayout(direita, 4);
    static_cast<QBoxLayout*>(panelPagamento->layout())->addWidget(corpo, 1);

    QObject::connect(listPagamentos, &QListWidget::itemClicked, this,
                     [this] { ui::guarded([this] { listPagamentosItemSelect(); }); });
    QObject::connect(listDescontos, &QListWidget::itemClicked, this,
                     [this] { ui::guarded([this] { listDescontosItemSelect(); }); });
    QObject::connect(gridBalcaoPagamentos, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        ui::guarded([this, i] { gridBalcaoPagamentosDblClick(i); });
    });
    QObject::connect(gridBalcaoPagamentos, &QTableView::clicked, this,
                     [this] { edPagDisplayValor->setFocus(); });

    new Proporcao(panelPagamento, [this, rotulos] {
        const int H = panelPagamento->height();
        tamanhoFonte(lbPagamento, int(0.035 * H), true);
        tamanhoFonte(listPagamentos, int(0.026 * H), true);
        tamanhoFonte(listDescontos, int(0.024 * H), true);
        listDescontos->setFixedHeight(int(0.09 * H));
        tamanhoFonte(edPagDisplayValor, int(0.06 * H), true);
        for (QPushButton* b : btPagNumero)
            tamanhoFonte(b, int(0.035 * H), true);
        for (QPushButton* b : {btPagVirgula, btPagLimpar, btPagEnter, btPagFinalizar})
            tamanhoFonte(b, int(0.03 * H), true);
        tamanhoFonte(gridBalcaoPagamentos, int(0.024 * H));
        for (QLabel* l : {lbPagTotalProd, lbPagDescontos, lbPagTotalPago, lbPagSomaPagamentos,
                          lbPagTotalRestante, lbTroco}) {
            tamanhoFonte(l, int(0.032 * H), true);
        }
        for (QLabel* r : rotulos)
            tamanhoFonte(r, int(0.026 * H));
    });
}

sale::PagamentoVenda& TfrmPDV::pagamento() {
    if (!pagamento_) {
        App& app = App::instance();
        pagamento_ = std::make_unique<sale::PagamentoVenda>(venda(), app.db(), app.session(), *avisos_);
        pagamentos_ = new sale::PagamentosModel(*pagamento_, this);
        gridBalcaoPagamentos->setModel(pagamentos_);
        // The payment type's name is read whole ("Cartao Credito"); the amount takes the rest.
        gridBalcaoPagamentos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    }
    return *pagamento_;
}

void TfrmPDV::abrePainelPagamento() {
    venda().abrePagamento();
    mostraEstado();
    if (venda().estado() != sale::Venda::Estado::Pagando) return;
    pagamento().abre();
    mostraPagamento();
    lbPagTotalProd->setText(panelTotalPagar->text());
}

void TfrmPDV::mostraPagamento() {
    // The sale was found finished or cancelled elsewhere: the screen has started afresh.
    if (venda().estado() != sale::Venda::Estado::Pagando) {
        mostraEstado();
        return;
    }
    sale::PagamentoVenda& p = pagamento();
    {
        const QSignalBlocker b1(listPagamentos), b2(listDescontos);
        if (p.tomaTiposRecarregados()) mostraPagamentos();
        listPagamentos->setCurrentRow(p.tipoAtual());
        if (p.tipoAtual() < 0) listPagamentos->clearSelection();
        listDescontos->setCurrentRow(p.descontoAtual());
        if (p.descontoAtual() < 0) listDescontos->clearSelection();
    }
    edPagDisplayValor->setText(p.display());
    lbPagTotalProd->setText(sale::textoPagamento(p.valorTotal()));
    lbPagDescontos->setText(sale::textoPagamento(p.descontos()));
    lbPagTotalPago->setText(sale::textoPagamento(p.totalPago()));
    lbPagSomaPagamentos->setText(sale::textoPagamento(p.soma()));
    lbPagTotalRestante->setText(sale::textoPagamento(p.restante()));
    lbTroco->setText(sale::textoPagamento(p.troco()));
    pagamentos_->atualiza();
    if (panelPagamento->isVisible()) edPagDisplayValor->setFocus();
}

void TfrmPDV::teclaPagamento(Acao acao, int vk) {
    sale::PagamentoVenda& p = pagamento();
    switch (acao) {
    case Acao::PagVolta:
        VoltaPagamento();
        return;
    case Acao::PagLimpaValor:
        btPagLimparClick();
        return;
    case Acao::PagEnter:
        btPagEnterClick();
        return;
    case Acao::PagFinalizar:
        btPagFinalizarClick();
        return;
    case Acao::PagAnterior:
        MovePagamento(QStringLiteral("CIMA"));
        return;
    case Acao::PagProximo:
        MovePagamento(QStringLiteral("BAIXO"));
        return;
    case Acao::PagDigito:
        p.digita(QChar(u'0' + (vk - 0x60)));
        break;
    case Acao::PagVirgula:
        p.digita(QLatin1Char(','));
        break;
    case Acao::PagDescontoPct:
        p.escolheDesconto(sale::PagamentoVenda::DescontoPct);
        break;
    case Acao::PagTipo:
        p.teclaF(vk - sys::vk::F1 + 1);
        p.atalho(vk);
        break;
    case Acao::PagDescontoValor:
        p.escolheDesconto(sale::PagamentoVenda::DescontoValor);
        p.atalho(vk);
        break;
    case Acao::PagAtalho:
        if (vk) p.atalho(vk);
        break;
    default:
        return;
    }
    mostraPagamento();
}

void TfrmPDV::listPagamentosItemSelect() {
    pagamento().escolheTipo(listPagamentos->currentRow());
    mostraPagamento();
}

void TfrmPDV::listDescontosItemSelect() {
    pagamento().escolheDesconto(listDescontos->currentRow());
    mostraPagamento();
}

void TfrmPDV::MovePagamento(const QString& direcao) {
    pagamento().MovePagamento(direcao);
    mostraPagamento();
}

void TfrmPDV::AtualizaValores() {
    pagamento().AtualizaValores();
    mostraPagamento();
}

void TfrmPDV::btPagLimparClick() {
    pagamento().btPagLimparClick();
    mostraPagamento();
}

void TfrmPDV::gridBalcaoPagamentosDblClick(const QModelIndex& index) {
    const MostraAoFim mostra{*this};
    if (index.isValid()) pagamento().apagaPagamento(index.row());
}

void TfrmPDV::btPagEnterClick() {
    bool finaliza = false;
    {
        const MostraAoFim mostra{*this};
        finaliza = pagamento().btPagEnterClick();
    }
    if (finaliza) btPagFinalizarClick();
}

namespace {

sale::OpcoesFinalizacao opcoesFinalizacao() {
    App& app = App::instance();
    sale::OpcoesFinalizacao o;
    o.nfce = {app.startup().IniModeloFiscal, app.startup().IniCaminhoCupomFiscal, app.programFolder()};
    o.tipoF = app.startup().IniTipoF;
    o.shift = shell::tbKeyIsDown(sys::vk::Shift);
    return o;
}

// The receipt of a finished sale is the receipt window's to show or print.
void cupomDe(const sale::Finalizacao& f) {
    if (!f.fechada || f.documento != sale::Documento::CupomNaoFiscal) return;
    if (TfrmCupomNaoFiscal* cupom = App::instance().form<TfrmCupomNaoFiscal>())
        cupom->CupomFimDeVenda(QString::number(f.venda));
}

} // namespace

void TfrmPDV::btPagFinalizarClick() {
    const sale::Finalizacao f = pagamento().btPagFinalizarClick(opcoesFinalizacao(), App::instance().clock());
    cupomDe(f);
    if (venda().VendaAtual != f.venda)
        PreparaPDV();
    else
        mostraPagamento();
}

void TfrmPDV::concluiFinalizacoesPendentes() {
    for (const sale::Finalizacao& f :
         pagamento().concluiPendentes(opcoesFinalizacao(), App::instance().clock()))
        cupomDe(f);
}

} // namespace kolva
