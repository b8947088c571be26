#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/system/system.h"
#include "kolva/platform/text/currency.h"
#include "kolva/sale/nfce.h"
#include "kolva/sale/venda.h"
#include "kolva/shell/session.h"
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace kolva::sale {

// The document a finished sale gets.
enum class Documento { Nenhum, NFCe, CupomNaoFiscal };

// A payment of a type marked for the fiscal document always gives the NFC-e; "TIPOF=" 1 gives
// it unless Shift is held, 2 only while Shift is held; anything else gives the receipt.
Documento escolheDocumento(bool pagamentosFiscal, const QString& tipoF, bool shift);

// One `pagamentos` row of the sale.
struct LinhaPagamento {
    int COD = 0;
    QString FORMA;
    text::Currency VALOR;
    text::Currency VALORPAGO;
};

// What the finish needs besides the sale: the start-up values and Shift.
struct OpcoesFinalizacao {
    ConfigNFCe nfce;
    QString tipoF;
    bool shift = false;
};

// What finishing did.
struct Finalizacao {
    bool fechada = false;                    // this call closed the sale
    Documento documento = Documento::Nenhum; // the receipt is the window's to show or print
    int venda = 0;
    QString numero;  // NFC-e number taken
    QString arquivo; // NFC-e file written
};

// The payment screen of an open sale: payment types, discount, amounts and finishing.
//
//   abre ─▶ choose a type / a discount item ─▶ Enter: discount, payment or finish
//   finish: sums check ─▶ one transaction: close (only while still open) + NFC-e number
//           ─▶ pending file named ─▶ commit ─▶ Venda::encerraVenda ─▶ NFC-e file or receipt
//           ─▶ pending file removed
class PagamentoVenda {
public:
    enum Desconto { SemDesconto = -1, DescontoPct = 0, DescontoValor = 1 };

    PagamentoVenda(Venda& venda, db::Connection& banco, const shell::Session& sessao, VendaAvisos& avisos);

    // Opening of the screen: first type current, display and discount empty, sums from the database.
    void abre();

    int tipoAtual() const { return tipo_; }
    int descontoAtual() const { return desconto_; }
    void escolheTipo(int index);
    void escolheDesconto(int item);
    // "CIMA" or "BAIXO", with wrap-around.
    void MovePagamento(const QString& direcao);
    // F1..F9: the n-th type, when there is one.
    void teclaF(int n);
    // The type whose stored shortcut is this virtual-key code; false when none is listed.
    bool atalho(int vk);

    const QString& display() const { return display_; }
    void digita(QChar c);
    void btPagLimparClick() { display_.clear(); }

    // Enter: a discount, a payment, or (answers true) the request to finish.
    bool btPagEnterClick();
    // Deletes the payment of that grid row.
    void apagaPagamento(int row);
    void AtualizaValores();
    bool PagamentosFiscal();
    // Finishes the sale; on success the sale is closed and Venda is ready for the next one. A
    // COMMIT whose answer was lost is found out from the sale's row: closed, the finish goes on
    // (its document made once); still open, nothing was saved (told) and it may be repeated.
    Finalizacao btPagFinalizarClick(const OpcoesFinalizacao& opcoes, const sys::Clock& relogio);
    // The finishes left pending in the program folder (the server stayed away after their COMMIT,
    // or the program stopped before their document): each closed sale gets its document, with the
    // number it took; one still open is told as not saved.
    QVector<Finalizacao> concluiPendentes(const OpcoesFinalizacao& opcoes, const sys::Clock& relogio);

    // Reads the sale's items, total and payments again; the discount on the screen is dropped.
    void recarrega();
    // Reads them again after a write that failed; the discount and the amount typed stay.
    void releTabelas();
    // True once after the payment-type list was read again (a type was deleted elsewhere).
    bool tomaTiposRecarregados();

    const QVector<LinhaPagamento>& linhas() const { return linhas_; }
    text::Currency valorTotal() const { return valorTotal_; }
    text::Currency descontos() const { return descontos_; }
    text::Currency totalPago() const { return totalPago_; }
    text::Currency soma() const { return soma_; }
    text::Currency restante() const { return restante_; }
    text::Currency troco() const { return troco_; }

private:
    void registra(text::Currency valor, text::Currency valorPago);
    void descontoEnter();
    void info(const QString& caption, const QString& texto);
    // The sale still open (its row locked for the check); otherwise told and started afresh.
    bool vendaAberta(const QString& naoFeito);
    // Inside `t`, with the sale's row locked: its stored items and payments still sum to what
    // this screen shows. Otherwise ends `t`, tells what was not done and reloads the sale.
    bool confereVenda(db::Transaction& t, const QString& caption, const QString& naoFeito);
    bool vendaFechada(int venda);
    bool pagamentoGravado(int cod);
    Finalizacao concluiPendente(int venda, const OpcoesFinalizacao& opcoes, const sys::Clock& relogio);
    // The NFC-e file of the closed sale, or the error told (with the number when one was taken); the
    // receipt is the window's. The finish is no longer pending.
    void entrega(Finalizacao& f, const std::optional<QString>& erroNFCe, const QStringList& linhas,
                 const QString& pasta);

    Venda& venda_;
    db::Connection& banco_;
    const shell::Session& sessao_;
    VendaAvisos& avisos_;
    int tipo_ = -1;
    int desconto_ = SemDesconto;
    QString display_;
    bool tiposRecarregados_ = false;
    int naoConferida_ = 0; // the sale whose finish lost its answer with nothing to tell
    QVector<LinhaPagamento> linhas_;
    text::Currency valorTotal_, descontos_, totalPago_, soma_, restante_, troco_;
};

// Money on the payment screen: "##,###,##0.00".
QString textoPagamento(text::Currency valor);
// Reads such a text back (points removed, decimal comma); nothing when it is no number.
std::optional<text::Currency> lePagamento(const QString& texto);

} // namespace kolva::sale
