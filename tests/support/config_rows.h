#pragma once
#include "kolva/platform/db/query.h"
#include "tests/support/testdb.h"
#include <QMap>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace kolva::test {

// The seeded `config` row, column by column, for comparing before and after a save.
using ConfigRowValues = QMap<QString, QVariant>;

inline ConfigRowValues configRow() {
    db::Query q(testDb(), "SELECT * FROM config WHERE COD = 1");
    q.exec();
    ConfigRowValues row;
    const QSqlRecord& r = q.record();
    for (int i = 0; i < r.count(); ++i)
        row[r.fieldName(i)] = r.value(i);
    return row;
}

// The columns whose values differ, with their new values as text.
inline QMap<QString, QString> changes(const ConfigRowValues& before, const ConfigRowValues& after) {
    QMap<QString, QString> out;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value()) out[it.key()] = it.value().toString();
    return out;
}

} // namespace kolva::test
