#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/db/query.h"
#include <QString>
#include <memory>

namespace kolva::test {

// The test server started by scripts/test (KOLVA_TEST_DB_HOST / KOLVA_TEST_DB_PORT).
QString testServerHost();
int testServerPort();
// "host:port", as "IPSERVER=" would give it.
QString testServer();

// Runs the mariadb client as root on the test server with the given SQL on stdin.
void runSqlAsRoot(const QString& database, const QByteArray& sql);
QByteArray schemaSql();

// A fresh database made from kolva/schema/pdv.sql, uniquely named for this test program,
// dropped when the program ends. `connection()` is opened on it as root.
class TestDatabase {
public:
    static TestDatabase& instance();
    // Drops the database (called by the test main before the application object goes).
    static void shutdown();
    ~TestDatabase();

    const QString& name() const { return name_; }
    db::Connection& connection();
    // Drops and re-creates the database from the schema (a clean slate for one test).
    void reset();
    // Opens another connection on the same database (a second station).
    std::unique_ptr<db::Connection> openAnother(const QString& connectionName);
    // Opens the given connection (the application's) on this database as root.
    void openOn(db::Connection& connection);

private:
    TestDatabase();
    QString name_;
    std::unique_ptr<db::Connection> connection_;
};

// Shortcut: the connection of the test database.
inline db::Connection& testDb() {
    return TestDatabase::instance().connection();
}

// One value of the first row of a statement (tests read rows back with it).
QVariant scalar(db::Connection& c, const db::Sql& sql, const QVariantMap& params = {});

} // namespace kolva::test
