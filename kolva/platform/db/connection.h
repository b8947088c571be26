#pragma once
#include "kolva/platform/db/dberror.h"
#include "kolva/platform/db/sql.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>
#include <optional>

class QSqlQuery;

namespace kolva::db {

struct ConnectionParams {
    QString server; // "host" or "host:port"
    QString database;
    QString user;
    QString password;
    int connectTimeoutSeconds = 3;
    int readTimeoutSeconds = 60; // a server silent for longer counts as a lost connection
    // A link that was open and is lost is opened again for this long (a server restarting) before
    // the server counts as unreachable. The first opening tries once.
    int reconnectSeconds = 10;
};

// The one connection of the program to the MariaDB/MySQL server.
//
// A lost connection (server gone, connection lost during a query, the server shutting down or
// killing it, a read time-out) is opened again at once, and tried again for a short while while the
// server is down or going down (a restart). When it still cannot be opened, the error tells the
// unreachable server; after a write that may have been applied it carries the lost-write text
// (lostWrite()) for the user to hear first. Before a write outside a transaction, a
// link the server closed while it sat idle is found and opened again, so that the write is sent
// once, on a live link. Outside a transaction the statement is then run once more when that cannot
// apply it twice: it never reached the server, or it only reads. Inside a transaction the server has already
// dropped the transaction, so the statement fails, and so does every further statement and commit until the
// outermost transaction ends: nothing of a half-done operation can reach the new connection. The
// outermost commit checks the link first: lost before it, the transaction failed whole; lost while
// the COMMIT was under way, the server may have applied it, and the failure carries the lost-write
// text (also with the unreachable server).
//
// A row or table lock that stays taken past a short wait (or a deadlock) fails the statement with a
// Portuguese text naming what was not done; inside a transaction the whole transaction is then undone,
// as for a lost connection: every further statement and commit fails, the rollback undoes it all.
//
// A "host:port" server is reached over TCP, "localhost" included.
//
// Writes report the rows they matched (found rows), not only the rows whose values changed.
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

    // Called for every error that a statement or an opening reports, before it is thrown.
    // Answers true when it told the user: the error is then thrown as already reported.
    void setErrorHandler(std::function<bool(const DbError&)> handler) { errorHandler_ = std::move(handler); }
    // From now until the next open(), every statement fails at once (as already reported) without
    // reaching the server: for a program that told the user it stops.
    void refuseFurther();

    // Transactions nest (use Transaction): the outermost begin starts a transaction and only its commit
    // commits; an inner begin sets a savepoint, its commit keeps the work inside the outer transaction and
    // its rollback undoes only what came after it. A failed commit leaves its level open for the rollback
    // that must follow.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return depth_; }

    // Runs a statement without a result set; answers the rows it matched.
    int execute(const Sql& sql);

    // How one try of a statement ended.
    enum class Attempt { Done, FailedBeforeSending, Failed };
    // Runs one statement: `attempt` prepares and runs it on the fresh query it is given, and
    // says how it ended; a failure is then handled (lost connection, error handler) and thrown.
    // `readOnly` statements may be repeated after a lost connection even when they had been sent.
    void run(const std::function<Attempt(QSqlQuery&)>& attempt, bool readOnly);

    // The driver's connection name (for a test's or a benchmark's own inspection; the program's
    // statements all go through run()).
    const QString& name() const { return name_; }
    [[noreturn]] void fail(DbError error);

    // The text of the statement is a read that can be repeated (SELECT, SHOW, SET).
    static bool isRepeatable(const QString& sql);

private:
    [[noreturn]] void fail(const class QSqlError& error);
    // An opening that failed, with a Portuguese text.
    [[noreturn]] void failToConnect(const QSqlError& error, const QString& lostWrite = {});
    // Opens the link with the session's settings; the error when it could not (the link closed).
    std::optional<QSqlError> openLink();
    void connect();
    void drop();
    // Opens a lost link again, retrying while the server restarts; `lostWrite` goes with the
    // error when it stays lost.
    void reconnect(const QString& lostWrite = {});
    // The server closed the link or sent something while no statement ran (no round trip).
    bool idleLinkSuspect() const;
    void runControl(const Sql& sql);
    void leaveLevel();
    void setDepth(int depth);
    void setState(int depth, bool broken);

    QString name_;
    QSqlDatabase db_;
    ConnectionParams params_;
    std::function<bool(const DbError&)> errorHandler_;
    bool opened_ = false; // opened by open() and not closed since: a lost link is re-opened
    int depth_ = 0;
    bool broken_ = false;     // the connection was lost inside the open transaction
    bool aborted_ = false;    // a row or table lock failed inside the open transaction
    bool committing_ = false; // the outermost COMMIT is under way: a loss leaves its outcome unknown
    bool refused_ = false;    // refuseFurther()
};

// The failure of a write of which nothing was saved (its transaction never committed): the
// action may be repeated. A caller that found a lost COMMIT not applied tells it so.
DbError nothingSaved(int code = DbError::ServerLost);

// Finds out a write whose answer was lost (`lost`, writeOutcomeUnknown()) once the link is back,
// outside any transaction: `made` reads the rows the write changes, with locking reads (so that a
// transaction the server is still ending is waited for), and answers whether it was applied.
// Applied: returns, and the caller goes on as if the answer had come. Not applied: throws
// nothingSaved(). Where nothing can tell (the server stays away, the reading fails) `lost` is
// thrown as it came.
void findOutLostWrite(const DbError& lost, const std::function<bool()>& made);

// Outermost transactions open on the calling thread, over every connection: nothing may wait for a
// person while it is not zero. One whose connection was lost is gone on the server and not counted.
int openTransactionsOnThisThread();

// Commits when told to; rolls back when it leaves scope without a commit. Nested inside another
// transaction on the same connection it is a savepoint of it.
class Transaction {
public:
    explicit Transaction(Connection& connection) : connection_(connection) { connection_.begin(); }
    ~Transaction();
    void commit() {
        connection_.commit();
        done_ = true;
    }
    // Commits; a COMMIT whose answer was lost is found out by `made`, as findOutLostWrite does
    // (made: returns as if the answer had come; not made: throws nothingSaved()).
    void commitFindingOut(const std::function<bool()>& made);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& connection_;
    bool done_ = false;
};

// A lock by name (within the database) that all stations' connections see (GET_LOCK), held
// while it is in scope. Declared before a Transaction, it is released after the commit.
// Throws DbError (LockTimeout) when another station holds it for longer than the time-out.
class NamedLock {
public:
    NamedLock(Connection& connection, const QString& name, int timeoutSeconds = 10);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

private:
    Connection& connection_;
    QString name_;
};

} // namespace kolva::db
