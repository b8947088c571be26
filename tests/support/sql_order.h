#pragma once
#include <QSqlDatabase>

namespace kolva::test {
// Makes Qt Sql's list of connections exist before the test database object, so that it is
// destroyed after it: the test database closes its connection at exit.
inline const bool sqlConnectionsFirst = (QSqlDatabase::contains(QStringLiteral("-")), true);
} // namespace kolva::test
