#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/text/currency.h"
#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace kolva::contas {

// Open or settled accounts of one kind, as the two entry pages list them.
inline const db::Sql ListaSql = "select contas.COD, contas.DATA, contas.NDOCUMENTO, contas.VALOR,"
                                " contas.DESCRICAO, contas.CODFONTE, contas.PAGO, contas.TIPO,"
                                " favorecidos.NOME from contas"
                                " INNER JOIN favorecidos ON (contas.CODFONTE = favorecidos.COD)"
                                " where (contas.TIPO=:Tipo) and (PAGO=:Pago)"
                                " order by contas.DATA, favorecidos.NOME, contas.COD";

// Live payees ("F") or payers ("P") by name.
inline const db::Sql FavorecidosSql =
    "select * from favorecidos where (TIPO=:Tipo) and (DEL='N') order by NOME";

struct Conta {
    QString tipo; // "P" payable, "R" receivable
    QDate data;
    QString documento;
    text::Currency valor;
    QString descricao;
    int codFonte = 0;
};

// A typed amount: digits with an optional decimal comma; empty text and thousands points refused.
std::optional<text::Currency> parseValor(const QString& text);

// Inserts an open account; answers its COD.
int incluiConta(db::Connection& banco, const Conta& conta);
// Rewrites account `cod` while it is still open; false when it was settled or deleted meanwhile.
bool alteraConta(db::Connection& banco, int cod, const Conta& conta);
// Deletes account `cod` while it is still as listed (PAGO `pago`); false when it was settled or
// deleted meanwhile.
bool excluiConta(db::Connection& banco, int cod, const QString& pago);

// Replication frequencies, in the order of the radio group.
enum class Frequencia { Semanal, Quinzenal, Mensal, Trimestral, Semestral, Anual };
inline constexpr int MaxVezes = 999;

// The due dates of a series of `vezes` accounts starting on `inicio`; each date steps from the
// previous one (months keep the day, or take the month's last day).
QVector<QDate> datasSerie(const QDate& inicio, int vezes, Frequencia frequencia);
// The number of times as typed: a whole number from 0 to MaxVezes.
std::optional<int> parseVezes(const QString& text);
// Writes one open account per date, all or none.
void replicaConta(db::Connection& banco, const Conta& modelo, const QVector<QDate>& datas);

// Quick payee ("F") or payer ("P"): answers the new COD.
int incluiFavorecido(db::Connection& banco, const QString& nome, const QString& pessoa, const QString& tipo);

} // namespace kolva::contas
