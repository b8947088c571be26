#include "kolva/registers/favorecidos.h"
#include "kolva/platform/db/query.h"
#include "kolva/registers/contas.h"

namespace kolva::favorecidos {

// Any value other than "F" gives "Fonte Pagadora", the same rule as the NOMETIPO column in
// ListaSql.
QString nomeTipo(const QString& tipo) {
    return tipo == QLatin1String("F") ? QStringLiteral("Favorecido") : QStringLiteral("Fonte Pagadora");
}

int incluiFavorecido(db::Connection& banco, const QString& nome, const QString& pessoa, const QString& tipo) {
    return contas::incluiFavorecido(banco, nome, pessoa, tipo);
}

// Only DEL changes, so the row itself stays in the table.
void excluiFavorecido(db::Connection& banco, int cod) {
    db::Query q(banco, "update favorecidos set DEL='S' where COD=:COD");
    q.bind(QStringLiteral("COD"), cod).exec();
}

} // namespace kolva::favorecidos
