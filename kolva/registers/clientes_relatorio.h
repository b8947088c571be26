#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/report/report_model.h"
#include "kolva/reports/report_export.h"
#include <QDateTime>
#include <memory>

// The customer list with addresses and phones as a page report, exported to the program folder.
namespace kolva::clientes {

// One row per address of each live customer selected for the export ("E"), one row with empty
// address columns for such a customer without addresses, in customer order; FONES holds the
// customer's phones, one a line.
inline const db::Sql RelClientesSql =
    "SELECT clientes.NOME, clientes.COD, clientes.EMAIL, detclientes.cod as CODDET, "
    "detclientes.`END`, detclientes.NUM, detclientes.COMPL, detclientes.BAIRRO, "
    "detclientes.CIDADE, detclientes.UF, detclientes.CEP, "
    "(select group_concat(TELEFONES.FONE order by TELEFONES.COD separator '\\n') "
    "from TELEFONES where TELEFONES.CODCLI = clientes.COD) as FONES "
    "FROM detclientes RIGHT JOIN clientes ON detclientes.CODCLI = clientes.COD "
    "where (clientes.TIPOATENDIMENTO='E') and (clientes.DEL='N') "
    "order by clientes.COD, detclientes.COD";

struct RelatorioClientes {
    std::unique_ptr<db::Query> linhas;
    std::unique_ptr<report::QueryData> dados;
    report::Report report;
};

// Reads the rows and builds the report (A4 landscape).
std::unique_ptr<RelatorioClientes> relatorioClientes(db::Connection& banco, const QDateTime& agora);
// The report over rows of that statement's columns.
report::Report relatorioClientes(const report::DataSource* linhas, const QDateTime& agora);

// Writes "RELATORIO_CLIENTES_dd-mm-yyyy" .PDF or .XLS into the folder, replacing a file of that
// name only once the new one is complete. Answers the file name.
QString exportaClientes(db::Connection& banco, const QString& pasta, const QDateTime& agora,
                        reports::ExportKind tipo);

} // namespace kolva::clientes
