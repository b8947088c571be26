/*
 * Finds the test server from environment variables and runs SQL as root through the mariadb
 * command-line client over TCP, feeding the script on standard input and waiting for the client to
 * exit. On top of that it builds databases from the schema file, puts user 1 into an App's
 * session, and turns timers and samples into milliseconds and percentiles. mariadb and
 * createDatabase report failure by throwing, while sqlAsRoot and createSchemaDatabase end the
 * program. CountingDialogs counts and logs each message, answers it with true, answers modal
 * dialogs with Rejected and answers file prompts with an empty name.
 */
#include "bench/support/bench_support.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace kolva::bench {

// An unset or empty variable falls through to fallback, when one is given, and then to def.
QString env(const char* name, const char* fallback, const char* def) {
    QByteArray v = qgetenv(name);
    if (v.isEmpty() && fallback) v = qgetenv(fallback);
    return v.isEmpty() ? QString::fromLatin1(def) : QString::fromLocal8Bit(v);
}

QString testHost() {
    return env("KOLVA_TEST_DB_HOST", nullptr, "127.0.0.1");
}

QString testPort() {
    return env("KOLVA_TEST_DB_PORT", nullptr, "3306");
}

// Closing the write channel gives the client end of input, so it runs the script and exits; the
// wait has no time limit.
void mariadb(const QString& host, const QString& port, const QByteArray& sql) {
    QProcess p;
    p.start(QStringLiteral("mariadb"), {"--protocol=TCP", "-h", host, "-P", port, "-uroot"});
    if (!p.waitForStarted()) throw std::runtime_error("cannot start the mariadb client");
    p.write(sql);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitCode() != 0) throw std::runtime_error(p.readAllStandardError().toStdString());
}

static bool readSchema(QByteArray& sql) {
    // The schema path is fixed at build time by KOLVA_SCHEMA_SQL.
    QFile schema(QStringLiteral(KOLVA_SCHEMA_SQL));
    if (!schema.open(QIODevice::ReadOnly)) return false;
    sql = schema.readAll();
    return true;
}

bool createDatabase(const QString& host, const QString& port, const QByteArray& database) {
    QByteArray schema;
    if (!readSchema(schema)) return false;
    // The name goes into the SQL unquoted, so it must be a plain identifier; createSchemaDatabase
    // wraps it in backquotes instead.
    mariadb(host, port,
            "DROP DATABASE IF EXISTS " + database + "; CREATE DATABASE " + database +
                " CHARACTER SET utf8mb4; USE " + database + ";\n" + schema);
    return true;
}

void dropDatabase(const QString& host, const QString& port, const QByteArray& database) {
    mariadb(host, port, "DROP DATABASE IF EXISTS " + database + ";");
}

void sqlAsRoot(const QString& database, const QByteArray& sql) {
    QProcess p;
    QStringList args = {
        "--protocol=TCP", "-h", testHost(), "-P", testPort(), "-uroot", "--default-character-set=utf8mb4"};
    // With an empty name the client starts with no current database, which suits DROP and CREATE
    // DATABASE.
    if (!database.isEmpty()) args << database;
    p.start(QStringLiteral("mariadb"), args);
    if (!p.waitForStarted()) qFatal("cannot start the mariadb client");
    p.write(sql);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    // A crash of the client counts as failure too, not only a non-zero exit code.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("mariadb client failed: %s", p.readAllStandardError().constData());
}

void createSchemaDatabase(const QString& database) {
    QByteArray schema;
    if (!readSchema(schema)) qFatal("no schema");
    sqlAsRoot({}, "DROP DATABASE IF EXISTS `" + database.toUtf8() + "`; CREATE DATABASE `" +
                      database.toUtf8() + "` CHARACTER SET utf8mb4;");
    sqlAsRoot(database, schema);
}

void logIn(App& app) {
    // app.db() must already be open on a database that has a user with COD 1.
    db::Query u(app.db(), "select * from senhas where COD=1");
    u.exec();
    app.session().usuario = u.record();
    app.session().logado = true;
    app.session().MaquinaAtual = QStringLiteral("BENCH");
    app.session().CodConsumidorFinal = 1;
    app.session().ControleEstoque = true;
}

double ms(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    // The index is p × (n − 1) rounded half up and kept at most n − 1. For 100 samples and p =
    // 0.95, 94.05 + 0.5 truncates to 94, the 95th smallest.
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

bool CountingDialogs::show(const ui::DialogRequest& r) {
    ++count;
    std::fprintf(stderr, "dialog: %s | %s\n", qPrintable(r.caption), qPrintable(r.text));
    return true;
}

int CountingDialogs::execModal(QDialog&) {
    return QDialog::Rejected;
}

QString CountingDialogs::openFileName(QWidget*, const QString&, const QString&) {
    return {};
}

QString CountingDialogs::saveFileName(QWidget*, const QString&, const QString&) {
    return {};
}

} // namespace kolva::bench
