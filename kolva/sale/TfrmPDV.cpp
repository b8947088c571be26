/*
 * Ties the sale screen to its sale::Venda. The Venda is created on the first call to venda(), with
 * the database, session, clock, the scale and an AvisosTela. AvisosTela sends the sale's messages
 * and questions to the program's dialogs and its blocks to the counter printer. Screen actions
 * forward to the Venda and then redraw: mostraEstado draws the panels, the wholesale caption and
 * F12 colour, and picks the payment screen or the item screen; mostraPaineis draws only the entry.
 * Confirmation overlays record a Confirmacao kind that btSimConfirmaClick later dispatches on.
 * tela() reports which panels are visible, for the key map.
 */
#include "kolva/sale/TfrmPDV.h"
#include "kolva/app/app.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/platform/ui/picture.h"
#include "kolva/sale/sale_payment.h"
#include "kolva/sale/ui_counter_print.h"
#include "kolva/sale/ui_pdv_itens.h"
#include <QItemSelectionModel>
#include <QListWidgetItem>

namespace kolva {

namespace {

// Messages through the program's dialogs, blocks through the counter printing. The screen's
// panels show the entry as it stands before a box asks the cashier anything.
class AvisosTela : public sale::VendaAvisos {
public:
    explicit AvisosTela(TfrmPDV& tela) : tela_(tela) {}
    // mostraPaineis runs before any box, so the cashier sees the current entry behind it. Before
    // the sale exists it returns at once.
    void aviso(Tipo tipo, const QString& caption, const QString& texto) override {
        tela_.mostraPaineis();
        switch (tipo) {
        case Tipo::Informacao:
            App::instance().dialogs().information(caption, texto);
            break;
        case Tipo::Aviso:
            App::instance().dialogs().warning(caption, texto);
            break;
        case Tipo::Erro:
            App::instance().dialogs().error(caption, texto);
            break;
        }
    }
    bool pergunta(const QString& caption, const QString& texto) override {
        tela_.mostraPaineis();
        return App::instance().dialogs().question(caption, texto);
    }
    // The printing may stop on a box of its own (printer not configured, spooler down).
    void imprime(const QString& bloco, const sale::BlockInputs& in) override {
        tela_.mostraPaineis();
        sale::ImprimeCupom(App::instance().settings(), bloco, in);
    }

private:
    TfrmPDV& tela_;
};

} // namespace

// avisos_ is built in the initializer because the Venda takes it by reference. It is declared
// before venda_, so it is destroyed after the sale.
TfrmPDV::TfrmPDV(QWidget* parent) : ui::Form(parent), avisos_(std::make_unique<AvisosTela>(*this)) {
    setObjectName(QStringLiteral("frmPDV"));
    setKeyPreview(true);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    criaParteTras();
    criaPaineis();
    criaPagamento();
    resize(1014, 735);
    criaPaineisPreVenda();
    criaPainelCliente();
    // A settings save reaches this screen's copy of `config`; a hidden screen re-reads it when shown.
    if (App::exists())
        connect(&App::instance(), &App::configSaved, this, [this] {
            if (isVisible()) venda().releConfig();
        });
}

TfrmPDV::~TfrmPDV() = default;

// The first call builds the sale, its item model and delegate, so gridClientes must already exist;
// the constructor creates it in criaParteTras. Later calls only return the same sale.
sale::Venda& TfrmPDV::venda() {
    if (!venda_) {
        App& app = App::instance();
        venda_ = std::make_unique<sale::Venda>(app.db(), app.session(), app.clock(), Balanca, *avisos_);
        itens_ = new sale::ItensVendaModel(*venda_, this);
        gridClientes->setModel(itens_);
        gridClientes->setItemDelegate(new sale::ItensVendaDelegate(gridClientes));
        // A row picked with the mouse or a touch is the current item, as one reached with Up/Down.
        connect(gridClientes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& atual) {
                    // An invalid index, as when the selection is cleared, leaves the current item
                    // as it was.
                    if (atual.isValid()) venda_->setItemAtual(atual.row());
                });
    }
    return *venda_;
}

void TfrmPDV::FormShow() {
    // abreTela runs first, so the payment list, captions and sizes below are drawn from the sale
    // as just opened. Pending finishes are completed last, with the screen already drawn.
    venda().abreTela(App::instance().settings());
    mostraPagamentos();
    mostraEstado();
    FormResize();
    setFocus();
    concluiFinalizacoesPendentes();
}

void TfrmPDV::reexibe(bool outroModo) {
    // In the same mode only the payment screen is left, returning to items; any other state stays
    // as it is.
    if (!outroModo) {
        if (venda().estado() == sale::Venda::Estado::Pagando) VoltaPagamento();
        return;
    }
    // What a panel is asking belongs to the sale of the mode left.
    for (QWidget* p : {static_cast<QWidget*>(panelAlteraQuantidade),
                       static_cast<QWidget*>(panelConfirmaPreVenda), static_cast<QWidget*>(panelNumPrevenda),
                       static_cast<QWidget*>(panelPreVendas), static_cast<QWidget*>(panelCliente)})
        p->hide();
    // Clearing the kind means a later Sim cannot act on a question asked for the other mode's
    // sale.
    confirmacao_ = Confirmacao::Nenhuma;
    ui::guarded([this] { FormShow(); });
}

void TfrmPDV::PreparaPDV() {
    venda().PreparaPDV();
    panelPagamento->hide();
    ParteTras->show();
    mostraEstado();
}

bool TfrmPDV::InserirItem(const sale::Produto& produto, const QString& codigo, const QString& quantidade) {
    const bool ok = venda().InserirItem(produto, codigo, quantidade);
    mostraEstado();
    return ok;
}

void TfrmPDV::RecuperaUltimaVenda(const QString& origem) {
    venda().RecuperaUltimaVenda(origem);
    mostraEstado();
}

void TfrmPDV::mostraPagamentos() {
    // Cleared first, so calling this again replaces the list instead of adding to it. Each row
    // carries cod, nome and caption in UserRole, UserRole+1 and UserRole+2, and has an icon only
    // when its blob decodes.
    listPagamentos->clear();
    for (const sale::TipoPagamentoItem& t : venda().listPagamentos()) {
        auto* item = new QListWidgetItem(listPagamentos);
        item->setText(t.texto); // the caption's text; the list's font is bold
        item->setData(Qt::UserRole, t.cod);
        item->setData(Qt::UserRole + 1, t.nome);
        item->setData(Qt::UserRole + 2, t.caption);
        const QPixmap p = ui::pictureFromBlob(t.imagem);
        if (!p.isNull()) item->setIcon(QIcon(p));
    }
}

void TfrmPDV::mostraPaineis() {
    if (!venda_) return;
    const sale::PainelVenda& p = venda_->painel();
    panelOperador->setText(p.operador);
    panelCodigo->setText(p.codigo);
    panelDescricao->setText(p.descricao);
    panelQuantidade->setText(p.quantidade);
    panelPreco->setText(p.preco);
    panelPrecoTotal->setText(p.precoTotal);
    panelTotalPagar->setText(p.totalPagar);
    panelVenda->setText(p.venda);
    // The picture is decoded and scaled only when the blob changes. The flag forces the first call
    // to load it, whatever imagemMostrada_ holds. The scale uses the label's size at load time.
    if (!imagemCarregada_ || p.imagem != imagemMostrada_) {
        imagemMostrada_ = p.imagem;
        imagemCarregada_ = true;
        const QPixmap pic = ui::pictureFromBlob(p.imagem);
        if (pic.isNull())
            imgProduto->clear();
        else
            imgProduto->setPixmap(
                pic.scaled(imgProduto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // Columns are re-fitted only when the model's atualiza returns true. A negative current item
    // leaves the grid's selection untouched.
    if (itens_->atualiza()) ajustaColunas();
    if (venda_->itemAtual() >= 0) gridClientes->selectRow(venda_->itemAtual());
}

void TfrmPDV::mostraEstado() {
    sale::Venda& v = venda();
    mostraPaineis();
    lbTipoVenda->setText(v.VendaAtacado ? QStringLiteral("Venda Atacado") : QStringLiteral("Venda Varejo"));
    // Wholesale paints F12 orange. Retail uses an empty sheet, which restores the default look.
    // The sheet is set only when it differs, so refreshes do not restyle the button.
    const QString cor =
        v.VendaAtacado ? QStringLiteral("background-color: #FF8000; color: #000000;") : QString();
    if (btAtalhoF12->styleSheet() != cor) btAtalhoF12->setStyleSheet(cor);
    // Only the Pagando state shows the payment screen; every other state shows the item screen.
    const bool pagando = v.estado() == sale::Venda::Estado::Pagando;
    panelPagamento->setVisible(pagando);
    ParteTras->setVisible(!pagando);
}

sale::TelaPDV TfrmPDV::tela() const {
    sale::TelaPDV t;
    t.pagamento = panelPagamento->isVisible();
    t.numPrevenda = panelNumPrevenda->isVisible();
    t.confirma = panelConfirmaPreVenda->isVisible();
    t.preVendas = panelPreVendas->isVisible();
    t.quantidade = panelAlteraQuantidade->isVisible();
    t.cliente = panelCliente->isVisible();
    // Before the sale exists, the mode reads "C" and no sale is open. Being const, this never
    // creates the sale.
    t.modo = venda_ ? venda_->ModoPDV : QStringLiteral("C");
    t.vendaAberta = venda_ && venda_->VendaAtual != 0;
    return t;
}

// The payment screen's own code takes over from here.
void TfrmPDV::AbrePagamento() {
    abrePainelPagamento();
}

void TfrmPDV::VoltaPagamento() {
    venda().voltaDoPagamento();
    mostraEstado();
    setFocus();
}

void TfrmPDV::confirma(Confirmacao tipo, const QString& caption, const QString& texto) {
    // The kind is kept until Sim or Não; the panel is centred and raised over any other overlay.
    confirmacao_ = tipo;
    panelConfirmaPreVenda->setTitle(caption);
    lbConfirmaTexto->setText(texto);
    centraliza(panelConfirmaPreVenda);
    panelConfirmaPreVenda->show();
    panelConfirmaPreVenda->raise();
}

void TfrmPDV::btNaoConfirmaClick() {
    confirmacao_ = Confirmacao::Nenhuma;
    panelConfirmaPreVenda->hide();
}

void TfrmPDV::btSimConfirmaClick() {
    switch (confirmacao_) {
    case Confirmacao::CancelaItem:
    case Confirmacao::CancelaVenda:
        simCancelamento(confirmacao_);
        return;
    case Confirmacao::FechaPreVenda:
        simFechaPreVenda();
        return;
    case Confirmacao::ImportaPreVenda:
        simImportaPreVenda();
        return;
    // With no pending kind, Sim only hides the panel. The other kinds are left to hide it in their
    // own handlers.
    case Confirmacao::Nenhuma:
        panelConfirmaPreVenda->hide();
        return;
    }
}

void TfrmPDV::btSairNumPrevendaClick() {
    panelNumPrevenda->hide();
    // Leaving the pre-sale number panel readies the screen for the next sale.
    PreparaPDV();
}

void TfrmPDV::btOKQuantClick() {
    // An invalid quantity keeps the panel open with focus back in the entry. Otherwise the panel
    // closes and focus returns to the form, so its keys work again.
    if (!venda().alteraQuantidade(edQuant->text())) {
        App::instance().dialogs().information(QStringLiteral("Alterar Quantidade!"),
                                              QStringLiteral("Quantidade Inválida"));
        edQuant->setFocus();
        return;
    }
    panelAlteraQuantidade->hide();
    setFocus();
}

void TfrmPDV::btSairQuantClick() {
    panelAlteraQuantidade->hide();
    setFocus();
}

} // namespace kolva
