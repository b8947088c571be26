#pragma once
#include "kolva/app/app.h"
#include "tests/support/testdb.h"
#include <QSqlField>
#include <QTemporaryDir>

namespace kolva::test {

// The application context of one station: a temporary program folder, a fixed clock and the
// connection on the test database (opened at creation: create it after a reset).
struct TestApp {
    explicit TestApp(const QDateTime& now = QDateTime(QDate(2026, 3, 10), QTime(9, 30)))
        : clock(now), app(dir.path(), clock) {
        TestDatabase::instance().openOn(app.db());
    }
    QTemporaryDir dir;
    sys::FixedClock clock;
    App app;
};

// A session whose user has this LOGIN (the other user columns empty).
inline void setSessionLogin(shell::Session& session, const QString& login) {
    QSqlRecord user;
    QSqlField field(QStringLiteral("LOGIN"), QMetaType(QMetaType::QString));
    field.setValue(login);
    user.append(field);
    session.usuario = user;
}

} // namespace kolva::test
