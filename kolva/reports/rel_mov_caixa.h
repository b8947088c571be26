#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/reports/page_report.h"
#include "kolva/sale/caixa_totais.h"
#include <QDateTime>
#include <memory>

// The closing report of one register: its data, read at the close, and its page report.
namespace kolva::reports {

struct MovCaixaDados {
    sale::LivroCaixaTotais totais;
    QString login; // the opener
    QDateTime dataA;
    text::Currency valorA;
    QString valorDinheiro;                 // expected cash, "R$ #,##0.00"; empty without a cash line
    bool editado = false;                  // the register was edited
    QString dataEdicao, responsavelEdicao; // shown only when edited
    // VTPRODUTO, VTQUANT, VTPRECOVENDA, VTCOD, VTCATEGORIA, VTQUANTREAL
    std::unique_ptr<report::TableData> produtos;
    // VTFORMA, VTVALORSISTEMA, VTVALORINFORMADO, VTDIFERENCA
    std::unique_ptr<report::TableData> conferencia;
    std::unique_ptr<report::TableData> pagamentos;                  // FORMA, SomaValor
    std::unique_ptr<report::TableData> pagamentosConta;             // NOME, FORMA, VALOR
    std::unique_ptr<report::TableData> entradas, saidas, saidasPag; // COD, VALOR, MOTIVO, DATAHORA
    std::unique_ptr<report::TableData> exclusao;
    std::unique_ptr<report::TableData> exclusaoMov;

    // Everything the report prints for the register, with the totals of the close.
    static MovCaixaDados preparar(db::Connection& connection, int codCaixa,
                                  const sale::LivroCaixaTotais& totais);
};

// The report on Letter paper; `fechamento` is the closing date and time it prints.
std::unique_ptr<PageReport> rptMovCaixa(const MovCaixaDados& dados, const QDateTime& fechamento);

} // namespace kolva::reports
