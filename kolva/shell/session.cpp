#include "kolva/shell/session.h"
#include "kolva/platform/db/query.h"

namespace kolva::shell {

text::Currency Session::descMax() const {
    return text::Currency(usuario.value(QStringLiteral("DESCMAX")).toDouble());
}

QString Session::permissao(const QString& column) const {
    if (permissoes.isEmpty())
        return QString();
    return permissoes.value(column).toString();
}

void ConfigRow::reload(db::Connection& connection) {
    db::Query q(connection, "select * from config;");
    q.exec();
    row_ = q.isEmpty() ? QSqlRecord() : q.record();
    open_ = true;
}

} // namespace kolva::shell
