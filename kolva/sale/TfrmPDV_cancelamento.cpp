// The sale screen's cancellations: "SIM (Enter)" for an item or the whole sale, directly or
// through the supervisor pad.
#include "kolva/app/app.h"
#include "kolva/sale/TfrmPDV.h"
#include "kolva/shell/TfrmVerificaUsuario.h"

namespace kolva {

void TfrmPDV::simCancelamento(Confirmacao tipo) {
    const QString operacao =
        tipo == Confirmacao::CancelaItem ? QStringLiteral("REMOVERITEM") : QStringLiteral("CANCELARVENDA");
    if (venda().QueryConfig().str(QStringLiteral("SENHACANCELAR")) == QLatin1String("S")) {
        // The pad authorises, carries the operation out and hides this panel; until then it stays.
        if (TfrmVerificaUsuario* pad = App::instance().form<TfrmVerificaUsuario>()) {
            pad->OperacaoPendente = operacao;
            pad->showForm();
        }
        return;
    }
    if (tipo == Confirmacao::CancelaItem)
        RemoverItem();
    else
        CancelarVenda();
}

// Whatever a cancellation ends in, its question was answered: the panel goes before any box.
void TfrmPDV::RemoverItem() {
    const MostraAoFim mostra{*this};
    btNaoConfirmaClick();
    venda().RemoverItem();
}

void TfrmPDV::CancelarVenda() {
    const MostraAoFim mostra{*this};
    btNaoConfirmaClick();
    venda().CancelarVenda();
    panelPagamento->hide();
    ParteTras->show();
}

} // namespace kolva
