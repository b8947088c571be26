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
    btNaoConfirmaClick();
}

void TfrmPDV::RemoverItem() {
    struct Mostra {
        TfrmPDV* w;
        ~Mostra() { w->mostraEstado(); }
    } mostra{this};
    venda().RemoverItem();
}

void TfrmPDV::CancelarVenda() {
    struct Mostra {
        TfrmPDV* w;
        ~Mostra() { w->mostraEstado(); }
    } mostra{this};
    venda().CancelarVenda();
    panelPagamento->hide();
    ParteTras->show();
}

} // namespace kolva
