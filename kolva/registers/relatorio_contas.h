#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/report/report_model.h"
#include <QDate>
#include <QDateTime>
#include <QString>

namespace kolva::contas {

// Report kinds, in the order of the radio group.
enum class TipoRelatorio { Pagas, Recebidas, APagar, AReceber };

// Accounts of a kind whose due date lies in the period (bounds included), of one payee or
// payer when `codFonte` is above 0; by date, name and COD.
db::Sql sqlRelatorio(TipoRelatorio tipo, bool porFonte);
void bindRelatorio(class db::Query& q, int codFonte, const QDate& inicio, const QDate& fim);

// "F" (payees) for paid and payable, "P" (payers) for the others.
QString tipoFavorecido(TipoRelatorio tipo);

struct Rotulos {
    QString titulo, data, nome, valor;
};
Rotulos rotulosRelatorio(TipoRelatorio tipo);
// The headers of the list: date and name.
std::pair<QString, QString> cabecalhosLista(TipoRelatorio tipo);

// The page report (Letter, portrait) over the rows (COD, DATA, NDOCUMENTO, VALOR, DESCRICAO, NOME).
report::Report relatorioContas(const report::DataSource& linhas, const Rotulos& rotulos, const QDate& inicio,
                               const QDate& fim, const QDateTime& impressoEm);

} // namespace kolva::contas
