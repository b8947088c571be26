#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/text/currency.h"
#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace kolva::contas {

// Status of a due account, the index of its picture in the legend.
enum Icone { PagarHoje = 0, APagar = 1, ReceberHoje = 2, AReceber = 3, Vencida = 4 };

struct ContaVencer {
    int cod = 0;
    QString tipo;
    QDate data;
    QString documento;
    QString nome;
    text::Currency valor;
    int icone = Vencida;
    QString dataTexto() const;  // "dd/mm/yyyy"
    QString valorTexto() const; // "R$ #,##0.00"
};

// Day counts beyond this are taken as this (a far date, still a valid one).
inline constexpr int MaxDias = 999999;

// The days field as typed: a whole number (negative ones too), huge ones clamped; empty or
// anything else gives nothing.
std::optional<int> parseDias(const QString& text);

// Open accounts due up to `dias` days after today (payables before receivables, each by date),
// or with a negative `dias` only the overdue payables.
db::Sql sqlContasVencer(int dias);
QVector<ContaVencer> contasVencer(db::Connection& banco, const QDate& hoje, int dias);
int iconeConta(const QString& tipo, const QDate& data, const QDate& hoje, int dias);

// The settle question of the pop-up ("Pagar Conta" or "Receber Conta").
QString perguntaPagamento(const QString& nome, const QString& valor);
QString perguntaRecebimento(const QString& nome, const QString& valor);

// Marks an open account settled; false when no open account has that COD any more.
bool liquidaConta(db::Connection& banco, int cod);

// Marks received every open receivable due up to today whose source is named after a payment
// type that confirms itself; answers the number of accounts marked.
int confirmaRecebimentosAuto(db::Connection& banco, const QDate& hoje);

} // namespace kolva::contas
