/*
 * Provisions one MariaDB database per test program on the test server. The database is created and
 * filled from the schema by piping SQL to the mariadb command-line client as root, and it is
 * dropped when the singleton is destroyed. The singleton sits in a function-local unique_ptr, so
 * shutdown() can destroy it before the application object goes. The owned connection opens lazily
 * and is dropped before every re-creation, so it never points at a database that was dropped under
 * it.
 */
#include "tests/support/testdb.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <atomic>
#include <stdexcept>
#include <unistd.h>

namespace kolva::test {

QString testServerHost() {
    const QByteArray h = qgetenv("KOLVA_TEST_DB_HOST");
    return h.isEmpty() ? QStringLiteral("127.0.0.1") : QString::fromLocal8Bit(h);
}

// There is no default port: a missing variable throws, so every helper that reaches the server
// fails at once when run outside the script. A non-numeric value gives 0 from toInt.
int testServerPort() {
    const QByteArray p = qgetenv("KOLVA_TEST_DB_PORT");
    if (p.isEmpty())
        throw std::runtime_error("KOLVA_TEST_DB_PORT is not set: run the tests through scripts/test");
    return p.toInt();
}

QString testServer() {
    return QStringLiteral("%1:%2").arg(testServerHost()).arg(testServerPort());
}

QByteArray schemaSql() {
    QFile f(QStringLiteral(KOLVA_SOURCE_DIR "/kolva/schema/pdv.sql"));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read kolva/schema/pdv.sql");
    return f.readAll();
}

// An empty database name runs the SQL without selecting a database, which the DROP and CREATE
// statements need. The client gets up to two minutes; if it crashes or exits with a non-zero code,
// this throws with the client's stderr text.
void runSqlAsRoot(const QString& database, const QByteArray& sql) {
    QProcess p;
    QStringList args = {QStringLiteral("--protocol=TCP"),
                        QStringLiteral("-h"),
                        testServerHost(),
                        QStringLiteral("-P"),
                        QString::number(testServerPort()),
                        QStringLiteral("-uroot"),
                        QStringLiteral("--default-character-set=utf8mb4")};
    if (!database.isEmpty()) args << database;
    p.start(QStringLiteral("mariadb"), args);
    if (!p.waitForStarted()) throw std::runtime_error("cannot start the mariadb client");
    p.write(sql);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("mariadb client failed: " + p.readAllStandardError()).toStdString());
}

namespace {
std::unique_ptr<TestDatabase>& theDatabase() {
    static std::unique_ptr<TestDatabase> db;
    return db;
}
} // namespace

TestDatabase& TestDatabase::instance() {
    auto& db = theDatabase();
    if (!db) db.reset(new TestDatabase);
    return *db;
}

void TestDatabase::shutdown() {
    theDatabase().reset();
}

TestDatabase::TestDatabase() {
    static std::atomic<int> counter{0};
    // The second instance created in process 4242 would be named pdv_t4242_1. The pid keeps test
    // programs running in parallel on the same server apart.
    name_ = QStringLiteral("pdv_t%1_%2").arg(getpid()).arg(counter++);
    reset();
}

TestDatabase::~TestDatabase() {
    // Closes the owned connection before the drop. Any failure of the drop is swallowed, since
    // throwing from this destructor at program exit would terminate.
    connection_.reset();
    try {
        runSqlAsRoot(QString(), "DROP DATABASE IF EXISTS `" + name_.toUtf8() + "`;");
    } catch (...) {
    }
}

void TestDatabase::reset() {
    connection_.reset();
    runSqlAsRoot(QString(), "DROP DATABASE IF EXISTS `" + name_.toUtf8() + "`; CREATE DATABASE `" +
                                name_.toUtf8() + "` CHARACTER SET utf8mb4;");
    runSqlAsRoot(name_, schemaSql());
}

db::Connection& TestDatabase::connection() {
    if (!connection_) {
        connection_ = openAnother(QStringLiteral("test_") + name_);
    }
    return *connection_;
}

std::unique_ptr<db::Connection> TestDatabase::openAnother(const QString& connectionName) {
    auto c = std::make_unique<db::Connection>(connectionName);
    openOn(*c);
    return c;
}

void TestDatabase::openOn(db::Connection& connection) {
    connection.open({testServer(), name_, QStringLiteral("root"), QString(), 3});
}

QVariant scalar(db::Connection& c, const db::Sql& sql, const QVariantMap& params) {
    db::Query q(c, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    // An empty result gives a null QVariant, so a test can tell "no row" apart from a row holding
    // a value.
    if (q.isEmpty()) return QVariant();
    return q.record().value(0);
}

} // namespace kolva::test
