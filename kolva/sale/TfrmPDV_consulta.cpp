// F2 on the sale screen: the product lookup, able to add to this sale.
#include "kolva/app/app.h"
#include "kolva/sale/TfrmConsultaPreco.h"
#include "kolva/sale/TfrmPDV.h"

namespace kolva {

void TfrmPDV::abreConsultaPreco() {
    TfrmConsultaPreco* c = App::instance().form<TfrmConsultaPreco>();
    if (!c) return;
    c->PrecoAtacado = venda().VendaAtacado;
    c->setModo(sale::ModoConsulta::Nome);
    c->edProcuraProd->clear();
    c->edQuantProd->clear();
    c->lbUnidade->clear();
    c->setWindowState(c->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    c->showForm();
    c->OrigemConsulta = QStringLiteral("PDV");
}

} // namespace kolva
