// The customer of the sale.
#include "kolva/platform/db/query.h"
#include "kolva/sale/venda.h"

namespace kolva::sale {

void Venda::confirmaCliente(int cod, const QString& nome) {
    if (VendaAtual != 0)
        db::Query(banco_, "update movimento set CODCLI=:C where COD=:V;")
            .bind("C", cod)
            .bind("V", VendaAtual)
            .exec();
    ClienteAtual = cod;
    cabecalho(nome);
}

} // namespace kolva::sale
