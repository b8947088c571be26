#include "kolva/platform/db/connection.h"
#include <QSqlError>
#include <QSqlQuery>

namespace kolva::db {

namespace {
int errorCode(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code : -1;
}

QString errorText(const QSqlError& error) {
    QString text = error.databaseText();
    if (text.isEmpty()) text = error.driverText();
    return text;
}
} // namespace

Connection::Connection(QString name) : name_(std::move(name)) {}

Connection::~Connection() {
    close();
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
}

void Connection::open(const ConnectionParams& params) {
    close();
    params_ = params;
    if (!QSqlDatabase::contains(name_))
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name_);
    else
        db_ = QSqlDatabase::database(name_, false);

    QString host = params.server;
    int port = 3306;
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        if (ok) {
            port = p;
            host = host.left(colon);
        }
    }
    db_.setHostName(host);
    db_.setPort(port);
    db_.setDatabaseName(params.database);
    db_.setUserName(params.user);
    db_.setPassword(params.password);
    db_.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=60;"
                                         "MYSQL_OPT_WRITE_TIMEOUT=60")
                              .arg(params.connectTimeoutSeconds));
    if (!db_.open()) fail(db_.lastError());
    // Explicit session mode: strict (no silent cuts), no ONLY_FULL_GROUP_BY.
    execute("SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'");
    execute("SET NAMES utf8mb4");
}

void Connection::close() {
    if (db_.isValid() && db_.isOpen()) db_.close();
}

bool Connection::isOpen() const {
    return db_.isValid() && db_.isOpen();
}

void Connection::fail(const QSqlError& error) {
    DbError e(errorCode(error), errorText(error));
    if (errorHandler_) errorHandler_(e);
    throw e;
}

void Connection::begin() {
    if (!db_.transaction()) fail(db_.lastError());
}

void Connection::commit() {
    if (!db_.commit()) fail(db_.lastError());
}

void Connection::rollback() {
    if (!db_.rollback()) fail(db_.lastError());
}

int Connection::execute(const Sql& sql) {
    QSqlQuery q(db_);
    if (!q.exec(sql.text())) fail(q.lastError());
    return q.numRowsAffected();
}

Transaction::~Transaction() {
    if (!done_) {
        try {
            connection_.rollback();
        } catch (...) {
            // The connection may be gone; the server drops the transaction with it.
        }
    }
}

} // namespace kolva::db
