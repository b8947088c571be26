#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/text/currency.h"
#include "kolva/reports/page_report.h"
#include "kolva/reports/thermal_report.h"
#include <QImage>
#include <memory>

// The cancellations report: cancelled items or reversed sales of a period, optionally of one user.
namespace kolva::reports {

enum class TipoCancelamento { Movimentos, Itens };

struct Cancelamentos {
    // Itens: NOME, QUANT, VALOR, DATA, USUARIO. Movimentos: COD, CODMOVANTIGO, DATAHORA, VALOR,
    // DESCONTO, TROCO, DATACANCEL, USUARIO, VALORPAGO.
    std::unique_ptr<report::TableData> lista;
    text::Currency total; // the sum of the rows' VALOR

    // dataIni/dataFim "yyyy/mm/dd hh:mm"; `login` empty for every user.
    static Cancelamentos ler(db::Connection& connection, TipoCancelamento tipo, const QString& dataIni,
                             const QString& dataFim, const QString& login, bool porUsuario);
};

// `ini`/`fim`: "dd/mm/yyyy hh:mm"; the rows are the items.
QString cancelamentosThermalBody(const ThermalReportFrame& f, const QString& ini, const QString& fim,
                                 const report::DataSource& itens);
std::unique_ptr<PageReport> cancelamentosPageReport(const QString& ini, const QString& fim,
                                                    const report::DataSource* itens, const QImage& logo);

} // namespace kolva::reports
