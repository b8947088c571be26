#pragma once
#include <QString>

// The sale screen's key map, by what is showing: a pure table the window executes.
namespace kolva::sale {

// What the sale screen shows when a key arrives.
struct TelaPDV {
    bool pagamento = false;   // panelPagamento
    bool numPrevenda = false; // panelNumPrevenda
    bool confirma = false;    // panelConfirmaPreVenda
    bool preVendas = false;   // panelPreVendas
    bool quantidade = false;  // panelAlteraQuantidade
    bool cliente = false;     // panelCliente
    QString modo = QStringLiteral("C");
    bool vendaAberta = false;
};

enum class Acao {
    Entrada, // not a key of the table: its character goes to the item entry (or the focused edit)
    Nenhuma, // taken, nothing happens
    // payment screen
    PagLimpaValor,
    PagEnter,
    PagVolta,
    PagAnterior,
    PagProximo,
    PagDigito,
    PagVirgula,
    PagTipo, // F1..F9: the payment type at that position
    PagDescontoPct,
    PagDescontoValor,
    PagFinalizar,
    PagAtalho, // the payment type whose stored shortcut is the key
    // overlay panels
    NumPrevendaSair,
    NumPrevendaImprimir,
    ConfirmaNao,
    ConfirmaSim,
    PreVendasFecha,
    PreVendasProcura,
    PreVendasConfirma,
    // item screen
    ConsultaPreco,
    AlteraQuantidade,
    FechaPreVenda,
    AbrePagamento,
    CancelaItem,
    CancelaVenda,
    ConsultaCliente,
    ImportaPreVendas,
    Atacado,
    ProximoItem,
    ItemAnterior,
    Limpa,
    ApagaDigito,
    MsgSemPreVenda,
    MsgSemVenda,
    MsgVendaAberta,
};

// FormKeyDown: the action of a key (Windows virtual-key code; `teclado` when it comes from the
// numeric keypad). F10 never reaches it.
Acao acaoTecla(const TelaPDV& tela, int vk, bool tecladoNumerico = false);
// FormShortCut: what F10 does.
Acao acaoF10(const TelaPDV& tela);

struct MensagemPDV {
    QString caption;
    QString texto;
};
// The information message of the Msg* actions.
MensagemPDV mensagem(Acao acao);

} // namespace kolva::sale
