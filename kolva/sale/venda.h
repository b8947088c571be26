#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/scale/scale.h"
#include "kolva/platform/settings/station_settings.h"
#include "kolva/platform/system/system.h"
#include "kolva/platform/text/currency.h"
#include "kolva/sale/receipt_blocks.h"
#include "kolva/shell/session.h"
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace kolva::sale {

// What the sale asks of whoever shows it: messages, Yes/No questions and the counter printing.
class VendaAvisos {
public:
    enum class Tipo { Informacao, Aviso, Erro };
    virtual ~VendaAvisos() = default;
    virtual void aviso(Tipo tipo, const QString& caption, const QString& texto) = 0;
    virtual bool pergunta(const QString& caption, const QString& texto) = 0;
    // Hands a block ("ABERTURA", "ADDITEM", ...) to the counter printing.
    virtual void imprime(const QString& bloco, const BlockInputs& in) = 0;
};

// A product as the item entry reads it (`produtos`, live rows only).
struct Produto {
    int COD = 0;
    QVariant CODPERS;
    QString COD_BARRAS;
    QString NOME;
    QString DESCRICAO;
    text::Currency PRECO;
    text::Currency PRECOATACADO;
    text::Currency PRECOCOMPRA;
    text::Currency QUANT;
    text::Currency QUANTMINATACADO;
    QString UNIDADE;
    QByteArray IMAGE;
};

// One row of the item list (detmovimento joined with produtos).
struct ItemVenda {
    qint64 COD = 0;
    int CODMOV = 0;
    int ITEM = 0;
    int CODPROD = 0;
    QString COD_BARRAS;
    QString DESCRICAO;
    QString NOME;
    text::Currency QUANT;
    text::Currency PRECO; // the product's current price
    text::Currency PRECOPROD;
    text::Currency PRECOCOMPRA;
    QString UNIDADE;
    QVariant ICMS;
};

// One entry of the payment-type list of the payment screen.
struct TipoPagamentoItem {
    int cod = 0;
    QString caption; // HTML
    QString texto;   // the caption's text, as the payment list shows it
    QString nome;
    QByteArray imagem;
};

// The captions of the item screen.
struct PainelVenda {
    QString operador;
    QString codigo;
    QString descricao;
    QString quantidade;
    QString preco;
    QString precoTotal;
    QString totalPagar;
    QString venda;
    QByteArray imagem; // the last item's picture or the shop logo
};

// The sale screen's state and every operation on it; the window shows it and forwards keys.
//
//   SemVenda ──first item: InserirItem (movimento + item + stock, one transaction)──▶ Aberta
//   SemVenda ──abreTela → RecuperaUltimaVenda finds this register/station/mode's open row──▶ Aberta
//   Aberta ──InserirItem──▶ Aberta                    (every item commits whole, then prints)
//   Aberta ──abrePagamento (F4, mode "C")──▶ Pagando ──voltaDoPagamento (Esc)──▶ Aberta
//   Pagando ──finished (payment screen)──────────┐
//   Aberta ──cancelled (F6) / closed as pre-sale (F4, mode "P")──┤
//                                                └──▶ encerraVenda → PreparaPDV ──▶ SemVenda
//   Hiding the screen leaves the `movimento` row open (ABERTO "S"); the next abreTela resumes it.
class Venda {
public:
    enum class Estado { SemVenda, Aberta, Pagando };

    Venda(db::Connection& banco, const shell::Session& sessao, sys::Clock& relogio, scale::Scale& balanca,
          VendaAvisos& avisos);

    // State of the screen.
    QString ModoPDV = QStringLiteral("C");
    int VendaAtual = 0;
    text::Currency TotalVenda;
    text::Currency QuantidadeAtual = text::Currency(1.0);
    int ClienteAtual = 0;
    bool VendaAtacado = false;
    QString CodigoDigitado;
    QString CodigoExibido;
    QString FormaPagamentoAtual;
    int CodTipoPagAtual = 0;

    Estado estado() const { return estado_; }
    const PainelVenda& painel() const { return painel_; }
    const QVector<ItemVenda>& itens() const { return itens_; }
    int itemAtual() const { return itemAtual_; }
    void setItemAtual(int row);
    const QVector<TipoPagamentoItem>& listPagamentos() const { return pagamentos_; }
    const shell::ConfigRow& QueryConfig() const { return config_; }
    // Re-reads this screen's copy of `config` (the settings window saved it).
    void releConfig() { config_.reload(banco_); }
    bool balancaUtilizavel() const { return balancaOk_; }

    // Everything the screen does when shown: config, PreparaPDV, the payment list, the scale
    // set-up and the resumption of the open sale. A bad scale setting is shown and leaves the
    // scale unusable; the open sale is resumed all the same.
    void abreTela(settings::StationSettings& settings);
    void PreparaPDV();
    // Resumes this register's open sale; failing that, a sale left open on this station in a
    // register of this user closed since, which can only be cancelled (told so).
    void RecuperaUltimaVenda(const QString& origem);
    // Reads the open sale's items and total again (another session changed them).
    void recarregaItens();
    // Reads the open sale again after a write that failed: items, total and customer, the current
    // item kept.
    void releVenda();
    void carregaPagamentos();
    // Answers the error text of a setting that is not a whole number.
    std::optional<QString> configuraBalanca(settings::StationSettings& settings);

    // Item entry: one typed character ("0".."9", ",", "-", ".", "/", "*", Enter as '\r').
    void FormKeyPress(QChar c);
    // Esc and Backspace of the item screen.
    void limpaEntrada();
    void apagaDigito();
    void alternaAtacado() { VendaAtacado = !VendaAtacado; }
    // The quantity panel's OK: false (and nothing changed) when the text is no number.
    bool alteraQuantidade(const QString& texto);

    // Adds the product with the quantity (Brazilian decimal text); also the price lookup's entry.
    bool InserirItem(const Produto& produto, const QString& codigo, const QString& quantidade);
    // Whether the last item was refused because its product was deleted elsewhere.
    bool produtoExcluido() const { return produtoExcluido_; }
    // The product by its COD (live or not); nothing when there is none.
    std::optional<Produto> produtoPorCod(int cod);
    // Stock change, atomic on the server: "A" adds, "D" subtracts, anything else does nothing.
    void EstoqueProduto(int codProduto, const QString& operacao, text::Currency quantidade);

    // Seams of the payment screen and of the ends of a sale.
    void abrePagamento();
    void voltaDoPagamento();
    void encerraVenda() { PreparaPDV(); }

    // Cancellations (sale_cancel.cpp): each is one transaction with its stock changes; the block
    // prints after the commit. Each answers whether it changed anything; a refusal is shown.
    bool RemoverItem();
    bool CancelarVenda();
    // Reverses a finished sale (no screen change); a sale that is gone or still open is refused.
    bool CancelarPedido(int cod);

    // Pre-sales (sale_prevenda.cpp). Closes the open pre-sale: its COD, or 0 when none was closed.
    int fechaPreVenda();
    // The till takes a closed pre-sale as its open sale; false (and a message) when another till
    // took it first or the sale cannot be taken.
    bool importaPreVenda(int cod);

    // Customer panel (sale_cliente.cpp): the customer of this sale (written into the open one).
    // False (told, nothing written) when the customer was deleted or the sale ended elsewhere.
    bool confirmaCliente(int cod, const QString& nome);

    // Every write into the open sale runs in a transaction `t` that first calls this: it locks
    // the sale's row and its register's row and answers true while the sale can be written. When
    // it was finished or cancelled in another session, it ends `t`, tells the reason and `naoFeito`
    // (what was not done), starts afresh and answers false. A sale still open in a register closed
    // elsewhere stays on the screen (to be cancelled with F6), with the same message.
    bool segueAberta(db::Transaction& t, const QString& naoFeito);

    // The inputs of a printed block for the current item.
    BlockInputs entradasBloco() const;
    // Scale label decoding: "ERRO" on failure, else empty; sets QuantidadeAtual and the product.
    QString DadosEtiqueta(const QString& codigo);

private:
    void procuraCodigo();
    void caminhoProduto(bool formaCodigo, const QString& codigoNormalizado, int caixa);
    bool pesa();
    // `textoQuantidade`: the quantity as the caller passed it (empty: as the entry writes it).
    bool insere(const Produto& produto, const QString& codigo, text::Currency quantidade,
                std::optional<text::Currency> totalEtiqueta, int caixa, const QString& textoQuantidade = {});
    std::optional<Produto> procura(const db::Sql& where, const QVariant& valor);
    // The item row (with its sale) is stored: its COMMIT was applied.
    bool itemGravado(const ItemVenda& item);
    void carregaItens();
    // Why the sale can no longer be written (its row and its register's row locked); nothing while open.
    struct Trava {
        QString motivo;
        bool caixaFechado = false; // still open, in a register closed elsewhere
    };
    std::optional<Trava> travaVenda();
    QString textoSoCancelar() const;
    void limpaCaptions();
    void cabecalho(const std::optional<QString>& cliente);
    int codCaixa();

    db::Connection& banco_;
    const shell::Session& sessao_;
    sys::Clock& relogio_;
    scale::Scale& balanca_;
    VendaAvisos& avisos_;

    Estado estado_ = Estado::SemVenda;
    PainelVenda painel_;
    mutable shell::ConfigRow config_;
    // The config row, read on first use when the screen has not been opened.
    const shell::ConfigRow& config() const;
    QVector<ItemVenda> itens_;
    int itemAtual_ = -1;
    QVector<TipoPagamentoItem> pagamentos_;
    QVariant contador_;                           // movimento.CONTADOR of the open sale
    std::optional<Produto> produto_;              // QueryProcuraProdutos
    std::optional<text::Currency> totalEtiqueta_; // price printed on a "T" label
    text::Currency antesEtiqueta_;                // QuantidadeAtual before the code was decoded
    bool balancaOk_ = true;
    bool produtoExcluido_ = false;
    QString nomeCliente_; // the customer's name as the header shows it; empty for the consumer
};

// A write of the sale screen: `grava` runs its transaction and answers whether it wrote (false:
// refused, and told). A COMMIT whose answer was lost is found out by `gravou`, as
// db::findOutLostWrite does. Whenever the write fails all the same, `rele` reads the screen's copy
// again from the tables before the failure goes on to be told; a failure of that reading is not.
bool gravaApurada(const std::function<bool()>& grava, const std::function<bool()>& gravou,
                  const std::function<void()>& rele);

// The first 22 characters of the name, with " - (" + ATALHOREAL + ")" when there is one; the
// caption is that text as HTML.
QString textoPagamento(const QString& nome, const QString& atalhoReal);
QString captionPagamento(const QString& nome, const QString& atalhoReal);

} // namespace kolva::sale
