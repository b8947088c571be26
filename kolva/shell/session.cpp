/*
 * Helpers for the session and the config row: reading the user's discount limit and permission
 * values, and loading and reading the single config row.
 */
#include "kolva/shell/session.h"
#include "kolva/platform/db/query.h"

namespace kolva::shell {

text::Currency Session::descMax() const {
    return text::Currency(usuario.value(QStringLiteral("DESCMAX")).toDouble());
}

QString Session::permissao(const QString& column) const {
    // Guards the no-row case, so every column reads as empty.
    if (permissoes.isEmpty()) return QString();
    return permissoes.value(column).toString();
}

void ConfigRow::reload(db::Connection& connection) {
    db::Query q(connection, "select * from config;");
    q.exec();
    row_ = q.record();
    // A table with no rows still yields its column names through record(), so value() can tell an
    // unknown column from an empty one.
    hasRow_ = !q.isEmpty();
    open_ = true;
}

QVariant ConfigRow::value(const QString& field) const {
    const int i = row_.indexOf(field);
    if (i < 0) throw db::DbError(-1, QStringLiteral("Campo '%1' não encontrado").arg(field));
    return hasRow_ ? row_.value(i) : QVariant();
}

} // namespace kolva::shell
