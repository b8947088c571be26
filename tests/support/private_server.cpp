/*
 * Runs a MariaDB server of a test's own through the scripts/db helper and feeds it SQL through the
 * mariadb command-line client. The constructor checks the temporary folder, asks the script for a
 * free port, starts the server and loads the `pdv` database. Any step that fails leaves its reason
 * in failure_ and skips the rest. start and stop can be called again on the same folder and port,
 * and the destructor stops the server.
 */
#include "tests/support/private_server.h"
#include "tests/support/testdb.h"
#include <QProcess>
#include <stdexcept>

namespace kolva::test {

namespace {
const QString Script = QStringLiteral(KOLVA_SOURCE_DIR "/scripts/db");
}

// Waits up to two minutes. On a timeout, crash or nonzero exit it returns a message naming the
// arguments, with the script's error output, instead of the trimmed output. Callers tell the two
// apart by content: free-port by toInt, start by its "db: " prefix.
QString PrivateServer::script(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{Script} + args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("scripts/db %1: %2")
            .arg(args.join(' '), QString::fromLocal8Bit(p.readAllStandardError()));
    return QString(p.readAllStandardOutput()).trimmed();
}

PrivateServer::PrivateServer() {
    if (!dir_.isValid()) {
        failure_ = QStringLiteral("no temporary folder");
        return;
    }
    bool ok = false;
    port_ = script({QStringLiteral("free-port")}).toInt(&ok);
    if (!ok) {
        failure_ = QStringLiteral("no free port");
        return;
    }
    start();
    if (!failure_.isEmpty()) return;
    try {
        // The database must exist before the schema is loaded, because sql() connects to `pdv` for
        // every statement except one that begins with CREATE DATABASE.
        sql("CREATE DATABASE pdv CHARACTER SET utf8mb4;");
        sql(schemaSql());
    } catch (const std::exception& e) {
        failure_ = QString::fromUtf8(e.what());
    }
}

PrivateServer::~PrivateServer() {
    stop();
}

void PrivateServer::start() {
    const QString out =
        script({QStringLiteral("start"), dir_.path(), QString::number(port_), QStringLiteral("0")});
    // A started server answers with a line that begins with "db: "; any other output, the script's
    // own failure message included, becomes failure_.
    if (!out.startsWith(QStringLiteral("db: "))) failure_ = out;
}

void PrivateServer::stop() {
    script({QStringLiteral("stop"), dir_.path()});
}

QString PrivateServer::server() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

db::ConnectionParams PrivateServer::params() const {
    return {server(), QStringLiteral("pdv"), QStringLiteral("root"), QString(), 3};
}

// Statements go to the client's standard input, so many of them can run in one call. A nonzero
// exit throws with the client's error output.
void PrivateServer::sql(const QByteArray& statements) {
    QStringList args = {QStringLiteral("--protocol=TCP"),
                        QStringLiteral("-h"),
                        QStringLiteral("127.0.0.1"),
                        QStringLiteral("-P"),
                        QString::number(port_),
                        QStringLiteral("-uroot"),
                        QStringLiteral("--default-character-set=utf8mb4")};
    if (!statements.startsWith("CREATE DATABASE")) args << QStringLiteral("pdv");
    QProcess p;
    p.start(QStringLiteral("mariadb"), args);
    if (!p.waitForStarted()) throw std::runtime_error("cannot start the mariadb client");
    p.write(statements);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("mariadb client failed: " + p.readAllStandardError()).toStdString());
}

} // namespace kolva::test
