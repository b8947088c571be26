// The sale screen's keys: the key map of sale::acaoTecla, executed on this window.
#include "kolva/app/app.h"
#include "kolva/platform/system/keystate.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/sale/TfrmPDV.h"
#include <QCoreApplication>
#include <QKeyEvent>

namespace kolva {

using sale::Acao;

namespace {
// Windows virtual-key code of a key event; keypad digits and the keypad decimal key apart.
int virtualKey(const QKeyEvent* e) {
    // Keypad keys get their own codes so they differ from top-row keys. For example, keypad 7
    // gives 0x60 + 7 = 0x67, and keypad comma or period gives 0x6E.
    if (e->modifiers() & Qt::KeypadModifier) {
        if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9) return 0x60 + (e->key() - Qt::Key_0);
        if (e->key() == Qt::Key_Comma || e->key() == Qt::Key_Period) return 0x6E;
    }
    return sys::virtualKeyOf(e->key());
}
} // namespace

void TfrmPDV::pressionaTecla(int qtKey) {
    // Both events are synthesized with no modifiers and delivered synchronously by sendEvent, so
    // stack objects are enough.
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &release);
}

bool TfrmPDV::FormKeyDown(QKeyEvent* event) {
    // F10 is checked before any mapping and goes entirely to FormShortCut, even while the payment
    // panel is open.
    if (event->key() == Qt::Key_F10) {
        FormShortCut();
        return true;
    }
    const int vk = virtualKey(event);
    // The action depends on the current screen, the virtual key and whether the key came from the
    // keypad.
    const Acao acao = sale::acaoTecla(tela(), vk, event->modifiers() & Qt::KeypadModifier);
    // While payment is open, every mapped key, Entrada included, goes to teclaPagamento.
    if (panelPagamento->isVisible()) {
        teclaPagamento(acao, vk);
        return true;
    }
    // Entrada keys become text input, and FormKeyPress's result is returned as this call's result.
    if (acao == Acao::Entrada) return FormKeyPress(event);
    executa(acao);
    // The screen sees the arrows first; the customer list, when it has the focus, then moves with
    // them as well.
    if ((acao == Acao::ProximoItem || acao == Acao::ItemAnterior) && panelCliente->isVisible() &&
        focusWidget() == gridListaClientes)
        return false;
    return true;
}

void TfrmPDV::FormShortCut() {
    const Acao acao = sale::acaoF10(tela());
    // The confirm action goes through click(), so the handler wired with onClick runs exactly as
    // for a mouse click. Nenhuma is ignored.
    if (acao == Acao::PreVendasConfirma)
        btConfirmaImportacao->click();
    else if (acao != Acao::Nenhuma)
        executa(acao);
}

bool TfrmPDV::FormKeyPress(QKeyEvent* event) {
    for (QWidget* p : {static_cast<QWidget*>(panelAlteraQuantidade), panelPagamento,
                       static_cast<QWidget*>(panelPreVendas), static_cast<QWidget*>(panelNumPrevenda),
                       static_cast<QWidget*>(panelConfirmaPreVenda), static_cast<QWidget*>(panelCliente)})
        if (p->isVisible()) return false;
    QString texto = event->text();
    // Both Enter keys become "\r", so the sale receives the same character whatever text the event
    // carried.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) texto = QStringLiteral("\r");
    // Keys with no text, such as a modifier alone, are not consumed.
    if (texto.isEmpty()) return false;
    // The screen shows the sale's state also when the entry failed half-way.
    const MostraAoFim mostra{*this};
    for (QChar c : texto)
        venda().FormKeyPress(c);
    return true;
}

void TfrmPDV::executa(Acao acao) {
    sale::Venda& v = venda();
    // Cases that return skip mostraEstado. Only those that break (Atacado, ProximoItem,
    // ItemAnterior, Limpa, ApagaDigito) change the sale's state and then refresh the display.
    switch (acao) {
    case Acao::Entrada:
    case Acao::Nenhuma:
        return;
    case Acao::PagVolta:
        VoltaPagamento();
        return;
    case Acao::NumPrevendaSair:
        btSairNumPrevendaClick();
        return;
    case Acao::NumPrevendaImprimir:
        // click() runs the print handler wired with onClick, the same path as the mouse.
        btImprimirNumPrevenda->click();
        return;
    case Acao::ConfirmaNao:
        btNaoConfirmaClick();
        return;
    case Acao::ConfirmaSim:
        btSimConfirmaClick();
        return;
    case Acao::PreVendasFecha:
        panelPreVendas->hide();
        return;
    case Acao::AlteraQuantidade:
        edQuant->clear();
        centraliza(panelAlteraQuantidade);
        panelAlteraQuantidade->show();
        panelAlteraQuantidade->raise();
        edQuant->setFocus();
        return;
    case Acao::FechaPreVenda:
        confirma(Confirmacao::FechaPreVenda, QStringLiteral("Confirmação Pré-Venda"),
                 QStringLiteral("Confirma fechamento de pré-venda?"));
        return;
    case Acao::AbrePagamento:
        AbrePagamento();
        return;
    case Acao::CancelaItem:
        // An open sale without items has nothing to cancel: as if there were no sale.
        if (v.itens().isEmpty()) {
            // The recursive call reaches the MsgSemVenda case and shows its message.
            executa(Acao::MsgSemVenda);
            return;
        }
        panelPreVendas->hide();
        confirma(Confirmacao::CancelaItem, QStringLiteral("Confirmação Cancelamento Item"),
                 QStringLiteral("Confirma cancelamento do item?"));
        return;
    case Acao::CancelaVenda:
        panelPreVendas->hide();
        confirma(Confirmacao::CancelaVenda, QStringLiteral("Confirmação Cancelamento Venda"),
                 QStringLiteral("Confirma cancelamento da venda?"));
        return;
    case Acao::ConsultaCliente:
        abreCliente();
        return;
    case Acao::ImportaPreVendas:
        abrePreVendas();
        return;
    case Acao::ConsultaPreco:
        abreConsultaPreco();
        return;
    case Acao::PreVendasProcura:
        edNumPreVendaEnter();
        return;
    case Acao::Atacado:
        v.alternaAtacado();
        break;
    case Acao::ProximoItem:
        // The index moves by one in either direction.
        v.setItemAtual(v.itemAtual() + 1);
        break;
    case Acao::ItemAnterior:
        v.setItemAtual(v.itemAtual() - 1);
        break;
    case Acao::Limpa:
        v.limpaEntrada();
        // Clearing the entry also closes the quantity panel through its exit handler when it is
        // open.
        if (panelAlteraQuantidade->isVisible()) btSairQuantClick();
        break;
    case Acao::ApagaDigito:
        v.apagaDigito();
        break;
    case Acao::MsgSemPreVenda:
    case Acao::MsgSemVenda:
    case Acao::MsgVendaAberta: {
        // Caption and text come from sale::mensagem for the given action.
        const sale::MensagemPDV m = sale::mensagem(acao);
        App::instance().dialogs().information(m.caption, m.texto);
        return;
    }
    default:
        // The price lookup (F2) and the pre-sale look-up belong to their own code.
        if (panelPagamento->isVisible()) teclaPagamento(acao, 0);
        return;
    }
    mostraEstado();
}

} // namespace kolva
