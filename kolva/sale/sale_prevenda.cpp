// Pre-sales: closing at the pre-sale station, taking one over at the till.
#include "kolva/platform/db/query.h"
#include "kolva/sale/venda.h"

namespace kolva::sale {

int Venda::fechaPreVenda() {
    if (VendaAtual == 0 || ModoPDV != QLatin1String("P")) return 0;
    db::Query q(banco_, "update movimento set ABERTO='N' where COD=:V and ABERTO='S' and TIPO='P';");
    q.bind("V", VendaAtual).exec();
    if (q.rowsAffected() != 1) {
        avisos_.aviso(VendaAvisos::Tipo::Informacao, QStringLiteral("Fechar Pré-Venda"),
                      QStringLiteral("Não existe pré-venda aberta para ser finalizada!"));
        PreparaPDV();
        return 0;
    }
    return VendaAtual;
}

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
    // Only a pre-sale still waiting changes: of two tills taking it at once, one gets it.
    db::Query q(banco_, "update movimento set ABERTO='S',TIPO='V',MAQUINA=:M,CODCAIXA=:C "
                        "where COD=:V and ABERTO='N' and TIPO='P';");
    q.bind("M", sessao_.MaquinaAtual).bind("C", caixa).bind("V", cod).exec();
    if (q.rowsAffected() != 1) {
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
