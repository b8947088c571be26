#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/reports/page_report.h"
#include "kolva/reports/thermal_report.h"
#include <QDate>
#include <QImage>
#include <QVariant>
#include <memory>

// The minimum stock and stock entries reports.
namespace kolva::reports {

// Live products at or below their minimum (none set counts as 0), once per linked supplier:
// NOME, QUANT, ESTOQUEMINIMO, NOMEFORN. A null supplier or category is no filter; `todos` lists
// only products with a supplier and ignores both filters.
std::unique_ptr<report::TableData> lerEstoqueMinimo(db::Connection& connection, bool todos,
                                                    const QVariant& fornecedor, const QVariant& categoria);
QString estoqueMinimoThermalBody(const ThermalReportFrame& f, const report::DataSource& rows);
std::unique_ptr<PageReport> estoqueMinimoPageReport(const report::DataSource* rows, const QImage& logo);

// Stock entry lines of whole days, confirmed or pending: CODPERS, COD_BARRAS, NOME, QUANTIDADE,
// DATA, USUARIO.
std::unique_ptr<report::TableData> lerEntradaProdutos(db::Connection& connection, const QDate& ini,
                                                      const QDate& fim);
QString entradaProdutosThermalBody(const ThermalReportFrame& f, const QDate& ini, const QDate& fim,
                                   const report::DataSource& rows);
std::unique_ptr<PageReport> entradaProdutosPageReport(const QDate& ini, const QDate& fim,
                                                      const report::DataSource* rows, const QImage& logo);

} // namespace kolva::reports
