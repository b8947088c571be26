// Pre-sales: closing at the pre-sale station, taking one over at the till.
#include "kolva/platform/db/query.h"
#include "kolva/sale/livro_caixa.h"
#include "kolva/sale/paineis_venda.h"
#include "kolva/sale/venda.h"

namespace kolva::sale {

// Acts only on an open sale in mode "P". gravaApurada gets three steps: a write that commits and
// answers whether exactly one row changed, a check that rereads the row under a share lock, and
// releVenda. Answers the sale's code when it was closed, and 0 otherwise.
int Venda::fechaPreVenda() {
    if (VendaAtual == 0 || ModoPDV != QLatin1String("P")) return 0;
    // Set inside the write, so the check answers false when the update changed no row, even if
    // another station has left the row closed.
    bool enviado = false; // the COMMIT of the close was sent
    const bool fechada = gravaApurada(
        [&] {
            db::Transaction t(banco_);
            // The ABERTO='S' and TIPO='P' conditions make the update change nothing on a row that
            // is already closed or is not a pre-sale.
            db::Query q(banco_, "update movimento set ABERTO='N' where COD=:V and ABERTO='S' and TIPO='P';");
            q.bind("V", VendaAtual).exec();
            enviado = q.rowsAffected() == 1;
            t.commit();
            return enviado;
        },
        [&] {
            db::Query q(banco_, "select COD from movimento where COD=:V and ABERTO='N' and TIPO='P' "
                                "lock in share mode;");
            return enviado && !q.bind("V", VendaAtual).exec().isEmpty();
        },
        [this] { releVenda(); });
    // Nothing was closed: the message is shown, PreparaPDV runs, and 0 tells the caller that no
    // pre-sale was closed.
    if (!fechada) {
        avisos_.aviso(VendaAvisos::Tipo::Informacao, QStringLiteral("Fechar Pré-Venda"),
                      QStringLiteral("Não existe pré-venda aberta para ser finalizada!"));
        PreparaPDV();
        return 0;
    }
    return VendaAtual;
}

// Refused when a sale is already open or when codCaixa answers 0 (no open register).
bool Venda::importaPreVenda(int cod) {
    if (VendaAtual != 0) {
        avisos_.aviso(VendaAvisos::Tipo::Informacao, QStringLiteral("Importar Pré-Venda"),
                      QStringLiteral("Já existe uma venda aberta!"));
        return false;
    }
    const int caixa = codCaixa();
    if (caixa == 0) {
        avisos_.aviso(VendaAvisos::Tipo::Informacao, QStringLiteral("Caixa Fechado"),
                      QStringLiteral("Caixa Fechado, Abrir Caixa para Continuar!"));
        return false;
    }
    // The register stays locked (and open) until the pre-sale is in it; only a pre-sale still
    // waiting changes: of two tills taking it at once, one gets it.
    bool caixaAberto = false;
    bool importada = false;
    gravaApurada(
        [&] {
            db::Transaction t(banco_);
            caixaAberto = travaCaixaAberto(banco_, caixa);
            if (caixaAberto) {
                db::Query q(banco_, "update movimento set ABERTO='S',TIPO='V',MAQUINA=:M,CODCAIXA=:C "
                                    "where COD=:V and ABERTO='N' and TIPO='P';");
                q.bind("M", sessao_.MaquinaAtual).bind("C", caixa).bind("V", cod).exec();
                importada = q.rowsAffected() == 1;
            }
            // Committed even when the register was found closed; in that case no update ran.
            t.commit();
            return importada;
        },
        [&] {
            // Every column the update set must match, so a pre-sale taken at the same moment by
            // another machine or register does not count as this till's.
            db::Query q(banco_, "select COD from movimento where COD=:V and ABERTO='S' and TIPO='V' and "
                                "MAQUINA=:M and CODCAIXA=:C lock in share mode;");
            return importada &&
                   !q.bind("V", cod).bind("M", sessao_.MaquinaAtual).bind("C", caixa).exec().isEmpty();
        },
        [] {});
    // Tested before importada, because a closed register also leaves importada false; the order
    // picks the right message.
    if (!caixaAberto) {
        avisos_.aviso(VendaAvisos::Tipo::Aviso, QStringLiteral("Importar Pré-Venda"),
                      QStringLiteral("O caixa %1 foi fechado em outra sessão. A pré-venda %2 não foi "
                                     "importada.\rAbra um caixa para continuar.")
                          .arg(caixa)
                          .arg(cod));
        return false;
    }
    if (!importada) {
        avisos_.aviso(
            VendaAvisos::Tipo::Informacao, QStringLiteral("Importar Pré-Venda"),
            QStringLiteral("A pré-venda %1 não está mais disponível: já foi importada ou cancelada.")
                .arg(cod));
        return false;
    }
    RecuperaUltimaVenda(QStringLiteral("PREVENDA"));
    return true;
}

} // namespace kolva::sale

namespace kolva::sale {

namespace {
text::Currency cur(const QVariant& v) {
    return v.isNull() ? text::Currency() : text::Currency(v.toDouble());
}
} // namespace

// Waiting pre-sales are rows with ABERTO='N' and TIPO='P', the state fechaPreVenda writes and
// importaPreVenda takes. No order is requested.
QVector<PreVendaAberta> preVendasAbertas(db::Connection& banco) {
    db::Query q(banco, "select COD, DATAHORA from movimento where (ABERTO='N') and (TIPO='P');");
    q.exec();
    QVector<PreVendaAberta> r;
    for (q.first(); !q.eof(); q.next())
        r.append({q.toInt("COD"), q.value("DATAHORA").toDateTime()});
    return r;
}

QVector<ItemPreVenda> itensPreVenda(db::Connection& banco, int codMov) {
    db::Query q(banco, "select detmovimento.COD_BARRAS, produtos.NOME, detmovimento.QUANT, produtos.PRECO, "
                       "detmovimento.PRECOPROD "
                       "from detmovimento INNER JOIN produtos ON detmovimento.CODPROD = produtos.COD "
                       "where detmovimento.CODMOV=:Codmov order by detmovimento.COD");
    q.bind("Codmov", codMov).exec();
    QVector<ItemPreVenda> r;
    for (q.first(); !q.eof(); q.next())
        r.append({q.str("COD_BARRAS"), q.str("NOME"), cur(q.value("QUANT")), cur(q.value("PRECO")),
                  cur(q.value("PRECOPROD"))});
    return r;
}

} // namespace kolva::sale
