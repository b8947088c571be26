#pragma once
#include "kolva/platform/db/connection.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// Stock entry: pending lines (entradaprod, CONFIRMADO 'N') shared by every station, applied
// to the stock in one transaction.
namespace kolva::entrada {

inline const QString TituloEntrada = QStringLiteral("Entrada Produtos");

extern const db::Sql ProdutosSql;  // the product list, by name, without pictures
extern const db::Sql PendentesSql; // every pending line of every station
extern const db::Sql EntradasSql;  // the lines of kind 'P' between :Dataini and :Datafim

// Adds a pending line for the product, written by this user now.
void adicionaLinha(db::Connection& banco, int codProd, const QDateTime& agora, const QString& login);
// Removes a pending line; false when it is no longer pending (confirmed or removed elsewhere).
bool excluiLinha(db::Connection& banco, int cod);
// Whether any product has exactly this barcode.
bool barrasExiste(db::Connection& banco, const QString& barras);
// The scanned buffer made a barcode: its last 13 characters as a number with 13 digits;
// empty when they are not a number.
std::optional<QString> barrasDoBuffer(const QString& buffer);
// "yyyy/mm/dd 00:00:00" and "yyyy/mm/dd 23:59:59" of the day.
QString inicioDoDia(const QDate& dia);
QString fimDoDia(const QDate& dia);

enum class Resultado { Confirmada, SemQuantidade };
struct Confirmacao {
    Resultado resultado = Resultado::Confirmada;
    int linhas = 0; // lines applied
};
// Whether a pending line still lacks its quantity.
bool haLinhaSemQuantidade(db::Connection& banco);
// Applies the pending lines as they stand when locked: stock raised, prices above 0 taken
// over, exactly those lines marked confirmed. Either all of it happens or nothing.
Confirmacao confirma(db::Connection& banco);

} // namespace kolva::entrada
