#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/reports/page_report.h"
#include "kolva/reports/thermal_report.h"
#include "kolva/sale/caixa_totais.h"
#include <QImage>
#include <memory>

// The cash-register report: totals and data sets of a register list, page report and text.
namespace kolva::reports {

// The label captions shared by the page report and the counter text.
struct CaixaLabels {
    QString respAbertura, abertura, respFechamento, fechamento;
    sale::CaixaTotais totais;
};

struct CaixaDados {
    sale::CaixaTotais totais;
    std::unique_ptr<report::TableData> produtos;   // NOME, SomaQuant, SomaPreco
    std::unique_ptr<report::TableData> detCaixa;   // COD, NOME, VALOR by payment type
    std::unique_ptr<report::TableData> entradas;   // COD, VALOR, MOTIVO
    std::unique_ptr<report::TableData> saidas;     // COD, VALOR, MOTIVO
    std::unique_ptr<report::TableData> pagamentos; // FORMA, SomaValor

    static CaixaDados ler(db::Connection& connection, const QList<int>& caixas);
};

// The lines between the title and the footer.
QString caixaThermalBody(const ThermalReportFrame& f, const CaixaLabels& labels,
                         const report::DataSource* produtos, bool comProdutos);

std::unique_ptr<PageReport> caixaPageReport(const CaixaLabels& labels, const CaixaDados& dados,
                                            const QImage& logo);

} // namespace kolva::reports
