/*
 * Maps a Windows virtual-key code to an Acao from what the sale screen is showing, with no side
 * effects; the window then carries the action out. The payment screen takes every key. The
 * pre-sale number, confirmation and pre-sale list panels claim only Escape and Return, and other
 * keys fall through to the item-screen table. On that table, F4 and F8 also depend on the "P" mode
 * and on whether a sale is open. acaoF10 covers the F10 key, and mensagem gives the texts of the
 * Msg* actions.
 */
#include "kolva/sale/teclas_pdv.h"
#include "kolva/platform/system/keystate.h"

namespace kolva::sale {

namespace {
// Counts on F1..F12 being consecutive codes: F(12) is F1 + 11.
constexpr int F(int n) {
    return sys::vk::F1 + n - 1;
}
constexpr int Decimal = 0x6E; // VK_DECIMAL

Acao pagamento(int vk, bool teclado) {
    using namespace sys::vk;
    // 0x60..0x69 are the keypad digits 0..9; they become PagDigito only when the key is flagged as
    // coming from the keypad.
    if (teclado && vk >= 0x60 && vk <= 0x69) return Acao::PagDigito;
    if (teclado && vk == Decimal) return Acao::PagVirgula;
    switch (vk) {
    case Back:
        return Acao::PagLimpaValor;
    case Return:
        return Acao::PagEnter;
    case Escape:
        return Acao::PagVolta;
    case Up:
        return Acao::PagAnterior;
    case Down:
        return Acao::PagProximo;
    case F(11):
        return Acao::PagDescontoValor;
    case F(12):
        return Acao::PagFinalizar;
    default:
        break;
    }
    // Any key left over, letters included, becomes PagAtalho for the shortcut lookup, so the
    // payment screen never answers Entrada.
    if (vk >= F(1) && vk <= F(9)) return Acao::PagTipo;
    return Acao::PagAtalho;
}
} // namespace

Acao acaoTecla(const TelaPDV& tela, int vk, bool tecladoNumerico) {
    using namespace sys::vk;
    if (tela.pagamento) return pagamento(vk, tecladoNumerico);
    // These overlay panels claim only Escape and Return; every other key goes on to the
    // item-screen table below.
    if (tela.numPrevenda) {
        if (vk == Escape) return Acao::NumPrevendaSair;
        if (vk == Return) return Acao::NumPrevendaImprimir;
    }
    if (tela.confirma) {
        if (vk == Escape) return Acao::ConfirmaNao;
        if (vk == Return) return Acao::ConfirmaSim;
    }
    if (tela.preVendas) {
        if (vk == Escape) return Acao::PreVendasFecha;
        if (vk == Return) return Acao::PreVendasProcura;
    }
    const bool preVenda = tela.modo == QLatin1String("P");
    switch (vk) {
    case F(1):
        return Acao::Nenhuma;
    case F(2):
        return Acao::ConsultaPreco;
    case F(3):
        return Acao::AlteraQuantidade;
    case F(4):
        // In pre-sale mode F4 closes the pre-sale instead of opening the payment screen.
        if (preVenda) return tela.vendaAberta ? Acao::FechaPreVenda : Acao::MsgSemPreVenda;
        return tela.vendaAberta ? Acao::AbrePagamento : Acao::MsgSemVenda;
    case F(5):
        return tela.vendaAberta ? Acao::CancelaItem : Acao::MsgSemVenda;
    case F(6):
        return tela.vendaAberta ? Acao::CancelaVenda : Acao::MsgSemVenda;
    case F(7):
        return Acao::ConsultaCliente;
    case F(8):
        if (preVenda) return Acao::Nenhuma;
        return tela.vendaAberta ? Acao::MsgVendaAberta : Acao::ImportaPreVendas;
    case F(12):
        return Acao::Atacado;
    case Down:
        return Acao::ProximoItem;
    case Up:
        return Acao::ItemAnterior;
    case Escape:
        return Acao::Limpa;
    case Back:
        // While the quantity panel shows, Backspace goes to its edit as Entrada rather than
        // deleting a digit of the item entry.
        return tela.quantidade ? Acao::Entrada : Acao::ApagaDigito;
    default:
        return Acao::Entrada;
    }
}

Acao acaoF10(const TelaPDV& tela) {
    if (tela.preVendas) return Acao::PreVendasConfirma;
    if (tela.pagamento) return Acao::PagDescontoPct;
    return Acao::Nenhuma;
}

MensagemPDV mensagem(Acao acao) {
    switch (acao) {
    case Acao::MsgSemPreVenda:
        return {QStringLiteral("Fechar Pré-Venda"),
                QStringLiteral("Não existe pré-venda aberta para ser finalizada!")};
    case Acao::MsgSemVenda:
        return {QStringLiteral("Fechar Venda"),
                QStringLiteral("Não existe venda aberta para ser finalizada!")};
    case Acao::MsgVendaAberta:
        return {QStringLiteral("Importar Pré-Venda"), QStringLiteral("Já existe uma venda aberta!")};
    default:
        return {};
    }
}

} // namespace kolva::sale
