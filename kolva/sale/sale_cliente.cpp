// The customer of the sale.
#include "kolva/platform/db/query.h"
#include "kolva/sale/paineis_venda.h"
#include "kolva/sale/venda.h"

namespace kolva::sale {

// Sets the customer of the sale through gravaApurada. When a sale is open it rechecks that the
// sale is still open and writes CODCLI to its movimento row. With no sale (VendaAtual 0) nothing
// is written, but the customer is still checked for deletion and then kept in ClienteAtual.
// Returns false when either check refuses or the write is not confirmed.
bool Venda::confirmaCliente(int cod, const QString& nome) {
    bool enviado = false; // the COMMIT that sets the customer was sent
    const bool gravado = gravaApurada(
        [&] {
            db::Transaction t(banco_);
            // With no sale there is nothing to recheck, so the open-sale test runs only for a
            // non-zero VendaAtual.
            if (VendaAtual != 0 &&
                !segueAberta(t, QStringLiteral("O cliente %1 não foi gravado na venda.").arg(nome)))
                return false;
            // The customer may have been deleted since the panel listed it.
            db::Query vivo(banco_, "select COD from clientes where COD=:C and DEL='N' for update;");
            vivo.bind("C", cod).exec();
            if (vivo.isEmpty()) {
                t.commit();
                avisos_.aviso(VendaAvisos::Tipo::Aviso, QStringLiteral("Cadastro de Cliente"),
                              QStringLiteral("O cliente %1 foi excluído em outra sessão.\r"
                                             "O cliente da venda não foi alterado; a lista foi recarregada.")
                                  .arg(nome));
                return false;
            }
            if (VendaAtual != 0)
                db::Query(banco_, "update movimento set CODCLI=:C where COD=:V;")
                    .bind("C", cod)
                    .bind("V", VendaAtual)
                    .exec();
            enviado = true;
            t.commit();
            return true;
        },
        [&] {
            // With no sale, the outcome is just whether the COMMIT was sent. With a sale, the
            // write landed only if movimento now carries this CODCLI.
            if (!enviado || VendaAtual == 0) return enviado;
            db::Query q(banco_, "select COD from movimento where COD=:V and CODCLI=:C lock in share mode;");
            return !q.bind("V", VendaAtual).bind("C", cod).exec().isEmpty();
        },
        [this] { releVenda(); });
    if (!gravado) return false;
    // Local state changes only after a confirmed write, so a refused or lost one leaves the
    // previous customer shown.
    ClienteAtual = cod;
    cabecalho(nome);
    return true;
}

} // namespace kolva::sale

namespace kolva::sale {

// Lists active customers (DEL='N'), except the one named CONSUMIDOR FINAL, in COD order. A NULL
// MONETARIO or LIMITECREDITO becomes an empty optional, so a missing limit stays distinct from a
// zero one.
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
