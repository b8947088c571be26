#pragma once
#include "kolva/platform/db/dberror.h"
#include "kolva/platform/db/sql.h"
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace kolva::db {

struct ConnectionParams {
    QString server; // "host" or "host:port"
    QString database;
    QString user;
    QString password;
    int connectTimeoutSeconds = 3;
};

// The one connection of the program to the MariaDB/MySQL server.
class Connection {
public:
    explicit Connection(QString name = QStringLiteral("banco"));
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the connection; throws DbError with the server's (or client's) code.
    void open(const ConnectionParams& params);
    void close();
    bool isOpen() const;
    const ConnectionParams& params() const { return params_; }

    // Called for every error that a statement or the opening reports, before it is thrown.
    void setErrorHandler(std::function<void(const DbError&)> handler) { errorHandler_ = std::move(handler); }

    void begin();
    void commit();
    void rollback();

    // Runs a statement without a result set; answers the rows affected.
    int execute(const Sql& sql);

    QSqlDatabase& handle() { return db_; }
    [[noreturn]] void fail(const class QSqlError& error);

private:
    QString name_;
    QSqlDatabase db_;
    ConnectionParams params_;
    std::function<void(const DbError&)> errorHandler_;
};

// Commits when told to; rolls back when it leaves scope without a commit.
class Transaction {
public:
    explicit Transaction(Connection& connection) : connection_(connection) { connection_.begin(); }
    ~Transaction();
    void commit() {
        connection_.commit();
        done_ = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& connection_;
    bool done_ = false;
};

} // namespace kolva::db
