#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/text/currency.h"
#include "kolva/reports/page_report.h"
#include "kolva/reports/thermal_report.h"
#include <QImage>
#include <memory>

// The movement report: the finished sales of a period to the minute and their four sums.
namespace kolva::reports {

struct MovimentoSomas {
    text::Currency valor, desconto, pago, troco;
};

struct MovimentoDados {
    // COD, DATAHORA, VALOR, DESCONTO, VALORPAGO, TROCO, NOME (the user), NOMECLI
    std::unique_ptr<report::TableData> lista;
    MovimentoSomas somas;

    // dataIni and dataFim as "yyyy/mm/dd hh:mm:ss".
    static MovimentoDados ler(db::Connection& connection, const QString& dataIni, const QString& dataFim);
};

// The whole text after the title (this report has no footer). `ini`/`fim`: "dd/mm/yyyy hh:mm".
QString movimentoThermalBody(const ThermalReportFrame& f, const QString& ini, const QString& fim,
                             const report::DataSource& lista, const MovimentoSomas& somas);

// The sums are the captions of the window's labels.
struct MovimentoLabels {
    QDate ini, fim;
    QString somaValor, somaDescontos, somaPago, somaTroco;
};
std::unique_ptr<PageReport> movimentoPageReport(const MovimentoLabels& labels,
                                                const report::DataSource* lista, const QImage& logo);

} // namespace kolva::reports
