// The customer of the sale.
#include "kolva/platform/db/query.h"
#include "kolva/sale/paineis_venda.h"
#include "kolva/sale/venda.h"

namespace kolva::sale {

void Venda::confirmaCliente(int cod, const QString& nome) {
    if (VendaAtual != 0) {
        db::Transaction t(banco_);
        if (!segueAberta(t, QStringLiteral("O cliente %1 não foi gravado na venda.").arg(nome))) return;
        db::Query(banco_, "update movimento set CODCLI=:C where COD=:V;")
            .bind("C", cod)
            .bind("V", VendaAtual)
            .exec();
        t.commit();
    }
    ClienteAtual = cod;
    cabecalho(nome);
}

} // namespace kolva::sale

namespace kolva::sale {

QVector<ClienteVenda> clientesVenda(db::Connection& banco) {
    db::Query q(banco,
                "select COD, NOME, PESSOA, CNPJ, IE, CPF, RG, EMAIL, DATA_CADASTRO, MONETARIO, "
                "LIMITECREDITO from clientes where (DEL='N') AND (NOME<>'CONSUMIDOR FINAL') order by COD;");
    q.exec();
    auto valor = [](const QVariant& v) -> std::optional<text::Currency> {
        if (v.isNull()) return std::nullopt;
        return text::Currency(v.toDouble());
    };
    QVector<ClienteVenda> r;
    for (q.first(); !q.eof(); q.next())
        r.append({q.toInt("COD"), q.str("NOME"), q.str("PESSOA"), q.str("CNPJ"), q.str("IE"), q.str("CPF"),
                  q.str("RG"), q.str("EMAIL"), q.value("DATA_CADASTRO").toDate(), valor(q.value("MONETARIO")),
                  valor(q.value("LIMITECREDITO"))});
    return r;
}

} // namespace kolva::sale
