#include "kolva/platform/db/connection.h"
#include "kolva/platform/db/query.h"
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <mysql.h>
#include <stdexcept>
#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace kolva::db {

namespace {
// The server's "Out of range value for column" (strict mode: nothing was written).
constexpr int OutOfRange = 1264;
// How long a statement waits for a row or a table another session holds before it gives up: a
// till must not freeze for long. Well under the read time-out, so the lock's error comes first.
constexpr int LockWaitSeconds = 5;

int errorCode(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code : -1;
}

// A quoted name from the server's text ("... to database 'pdv'"), empty when there is none.
QString quotedAfter(const QString& text, const QString& before) {
    const QRegularExpression name(QRegularExpression::escape(before) + QStringLiteral(" '([^']*)'"));
    const QRegularExpressionMatch m = name.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The server refusing the program's account, in Portuguese (the server's texts are English and
// name the account and host; none holds the password).
QString accountText(int code, const QString& text) {
    switch (code) {
    case 1045: // access denied (user, password or host)
        return QStringLiteral("O servidor de banco de dados recusou a conta do programa (usuário ou senha "
                              "inválidos, ou sem acesso a partir deste computador).");
    case 1044: { // no rights on the database
        const QString base = quotedAfter(text, QStringLiteral("to database"));
        return base.isEmpty()
                   ? QStringLiteral("A conta do programa não tem acesso ao banco de dados no servidor.")
                   : QStringLiteral("A conta do programa não tem acesso ao banco de dados %1 no servidor.")
                         .arg(base);
    }
    case 1142:   // a table's command denied
    case 1143: { // a column's
        const QString table = quotedAfter(text, QStringLiteral("for table"));
        return table.isEmpty()
                   ? QStringLiteral(
                         "A conta do programa não tem permissão no servidor de banco de dados para "
                         "esta operação.")
                   : QStringLiteral(
                         "A conta do programa não tem permissão no servidor de banco de dados para "
                         "esta operação na tabela %1.")
                         .arg(table);
    }
    case 1130: // host not allowed
        return QStringLiteral("O servidor de banco de dados não aceita conexões deste computador.");
    case 1129: // host blocked
        return QStringLiteral(
            "O servidor de banco de dados bloqueou este computador depois de muitas "
            "tentativas de conexão com erro; o administrador do servidor precisa liberá-lo.");
    case 4151: // account locked
        return QStringLiteral("A conta do programa está bloqueada no servidor de banco de dados.");
    case 1820: // password expired
    case 1862:
        return QStringLiteral("A senha da conta do programa expirou no servidor de banco de dados.");
    case 1040: // too many connections
        return QStringLiteral("O servidor de banco de dados atingiu o número máximo de conexões. Tente "
                              "novamente em instantes.");
    case 1203: // the account's own limits
    case 1226:
        return QStringLiteral("A conta do programa atingiu o limite de conexões ou de uso definido no "
                              "servidor de banco de dados. Tente novamente mais tarde.");
    case 1251: // authentication the client does not speak
    case 2059:
        return QStringLiteral("O servidor de banco de dados exige um método de autenticação que este "
                              "computador não suporta.");
    default:
        return {};
    }
}

QString errorText(const QSqlError& error) {
    QString text = error.databaseText();
    if (text.isEmpty()) text = error.driverText();
    if (const QString account = accountText(errorCode(error), text); !account.isEmpty()) return account;
    // A number too big for its column is named to the user in Portuguese, with the column.
    if (errorCode(error) == OutOfRange) {
        static const QRegularExpression column(QStringLiteral("column '([^']*)'"));
        const QRegularExpressionMatch m = column.match(text);
        return m.hasMatch()
                   ? QStringLiteral("Valor fora do limite permitido para o campo %1.").arg(m.captured(1))
                   : QStringLiteral("Valor fora do limite permitido.");
    }
    return text;
}

// The server closed the link while it was being opened (2012, 2027: a broken handshake).
bool closedWhileOpening(int code) {
    return DbError::lostConnection(code) || code == 2012 || code == 2027;
}

// An opening that failed, with a Portuguese text.
DbError connectError(const QSqlError& error) {
    const int code = errorCode(error);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
        return DbError(code,
                       QStringLiteral("O acesso a MariaDB/MySQL (driver QMYSQL do Qt) não está instalado "
                                      "neste computador."));
    // The unreachable server (2002, 2003, 2005), the missing database and the refused account
    // have texts of their own.
    if (DbError(code, QString()).serverUnreachable() || code == DbError::UnknownDatabase ||
        !accountText(code, QString()).isEmpty())
        return DbError(code, errorText(error));
    QString text = error.databaseText();
    if (text.isEmpty()) text = error.driverText();
    if (closedWhileOpening(code))
        return DbError(
            code, QStringLiteral("O servidor de banco de dados encerrou a conexão enquanto ela era aberta "
                                 "(o endereço pode não ser de um servidor MariaDB/MySQL, ou o servidor "
                                 "está sendo reiniciado)."));
    // Anything else: the server's own words, for whoever supports the shop.
    return DbError(
        code, code > 0 ? QStringLiteral("A conexão com o servidor de banco de dados falhou (erro %1: %2).")
                             .arg(code)
                             .arg(text)
                       : QStringLiteral("A conexão com o servidor de banco de dados falhou (%1).").arg(text));
}

// An opening that failed this way may work a moment later: the server is down or going down
// (a restart), or the network to it is.
bool restarting(int code) {
    return DbError(code, QString()).serverUnreachable() || closedWhileOpening(code);
}
// The pause between two tries of a lost link.
constexpr int ReconnectPauseMs = 250;

// What a statement was doing, for a message: "A alteração em produtos".
QString statementAction(const QString& sql) {
    static const QRegularExpression verb(
        QStringLiteral(
            "^\\s*(insert|replace|update|delete)\\b(?:\\s+(?:low_priority|ignore|into|from))*\\s+`?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = verb.match(sql);
    if (!m.hasMatch()) return QStringLiteral("A operação");
    const QString v = m.captured(1).toLower();
    const QString table = m.captured(2).toLower();
    if (v == QLatin1String("update")) return QStringLiteral("A alteração em ") + table;
    if (v == QLatin1String("delete")) return QStringLiteral("A exclusão em ") + table;
    return QStringLiteral("A inclusão em ") + table;
}

// A row lock that stayed taken, or a deadlock: the operation is undone whole.
QString lockText(int code, const QString& sql) {
    const QString action = statementAction(sql);
    if (code == DbError::LockWaitTimeout)
        return action + QStringLiteral(" não foi feita: outra estação está usando os mesmos dados há mais de "
                                       "%1 segundos. Nada desta operação foi gravado; tente novamente.")
                            .arg(LockWaitSeconds);
    return action + QStringLiteral(" não foi feita: outra estação gravava os mesmos dados ao mesmo tempo. "
                                   "Nada desta operação foi gravado; tente novamente.");
}

const QString AbortedInTransaction =
    QStringLiteral("A operação não foi concluída porque outra estação estava usando os mesmos dados: "
                   "nada dela foi gravado. Tente novamente.");
const QString RefusedText = QStringLiteral("O programa está sendo encerrado: nada mais é gravado.");

const QString LostInTransaction =
    QStringLiteral("A conexão com o banco de dados foi perdida e a operação não foi concluída: "
                   "nada dela foi gravado. Tente novamente.");
const QString LostDuringWrite =
    QStringLiteral("A conexão com o banco de dados foi perdida durante a gravação. Confira se ela "
                   "foi concluída antes de repeti-la.");

DbError lostDuringWrite(int code) {
    DbError e(code, LostDuringWrite);
    e.setLostWrite(LostDuringWrite);
    return e;
}

// Savepoint statements by nesting level (level 1 is the outermost transaction itself).
struct SavepointSql {
    Sql set, release, rollback;
};
const SavepointSql Savepoints[] = {
    {"SAVEPOINT kolva_sp2", "RELEASE SAVEPOINT kolva_sp2", "ROLLBACK TO SAVEPOINT kolva_sp2"},
    {"SAVEPOINT kolva_sp3", "RELEASE SAVEPOINT kolva_sp3", "ROLLBACK TO SAVEPOINT kolva_sp3"},
    {"SAVEPOINT kolva_sp4", "RELEASE SAVEPOINT kolva_sp4", "ROLLBACK TO SAVEPOINT kolva_sp4"},
    {"SAVEPOINT kolva_sp5", "RELEASE SAVEPOINT kolva_sp5", "ROLLBACK TO SAVEPOINT kolva_sp5"},
    {"SAVEPOINT kolva_sp6", "RELEASE SAVEPOINT kolva_sp6", "ROLLBACK TO SAVEPOINT kolva_sp6"},
    {"SAVEPOINT kolva_sp7", "RELEASE SAVEPOINT kolva_sp7", "ROLLBACK TO SAVEPOINT kolva_sp7"},
    {"SAVEPOINT kolva_sp8", "RELEASE SAVEPOINT kolva_sp8", "ROLLBACK TO SAVEPOINT kolva_sp8"},
};
constexpr int MaxDepth = 1 + static_cast<int>(std::size(Savepoints));

const SavepointSql& savepoint(int level) {
    return Savepoints[level - 2];
}
} // namespace

DbError nothingSaved(int code) {
    return DbError(code, LostInTransaction);
}

void findOutLostWrite(const DbError& lost, const std::function<bool()>& made) {
    // Unreachable: the program ends (the user was told); the next opening shows what was stored.
    if (lost.serverUnreachable()) throw lost;
    bool applied = false;
    try {
        applied = made();
    } catch (const DbError& e) {
        if (e.reported()) throw;
        throw lost;
    }
    if (!applied) throw nothingSaved(lost.code());
}

Connection::Connection(QString name) : name_(std::move(name)) {}

namespace {
// Outermost transactions open on this thread, over all its connections.
thread_local int openTransactionsHere = 0;
} // namespace

int openTransactionsOnThisThread() {
    return openTransactionsHere;
}

void Connection::setState(int depth, bool broken) {
    // A transaction whose link was lost holds nothing on the server any more.
    const bool held = depth_ > 0 && !broken_;
    depth_ = depth;
    broken_ = broken;
    const bool holds = depth_ > 0 && !broken_;
    if (!held && holds) ++openTransactionsHere;
    if (held && !holds) --openTransactionsHere;
}

void Connection::setDepth(int depth) {
    setState(depth, broken_);
}

Connection::~Connection() {
    setDepth(0);
    close();
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
}

void Connection::open(const ConnectionParams& params) {
    close();
    setState(0, false);
    aborted_ = false;
    refused_ = false;
    params_ = params;
    opened_ = false;
    connect();
    opened_ = true;
}

std::optional<QSqlError> Connection::openLink() {
    if (!QSqlDatabase::contains(name_))
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name_);
    else
        db_ = QSqlDatabase::database(name_, false);

    QString host = params_.server;
    int port = 3306;
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        if (ok) {
            port = p;
            host = host.left(colon);
            // The client library takes "localhost" as its local socket and drops the port: a port
            // given is reached over TCP.
            if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
                host = QStringLiteral("127.0.0.1");
        }
    }
    db_.setHostName(host);
    db_.setPort(port);
    db_.setDatabaseName(params_.database);
    db_.setUserName(params_.user);
    db_.setPassword(params_.password);
    db_.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;"
                                         "MYSQL_OPT_WRITE_TIMEOUT=60;CLIENT_FOUND_ROWS")
                              .arg(params_.connectTimeoutSeconds)
                              .arg(params_.readTimeoutSeconds));
    if (!db_.open()) return db_.lastError();
    // Explicit session mode: strict (no silent cuts), no ONLY_FULL_GROUP_BY; a short wait for a
    // row another station holds, and for a table (LOCK TABLES, a backup's global read lock).
    const QString settings[] = {
        QStringLiteral("SET SESSION sql_mode = "
                       "'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'"),
        QStringLiteral("SET NAMES utf8mb4"),
        QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(LockWaitSeconds),
        QStringLiteral("SET SESSION lock_wait_timeout = %1").arg(LockWaitSeconds)};
    for (const QString& setting : settings) {
        QSqlError error;
        {
            QSqlQuery q(db_);
            if (q.exec(setting)) continue;
            error = q.lastError();
        }
        drop();
        return error;
    }
    return std::nullopt;
}

void Connection::connect() {
    if (const auto error = openLink()) failToConnect(*error);
}

void Connection::reconnect(const QString& lostWrite) {
    drop();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const auto error = openLink();
        if (!error) return;
        if (!restarting(errorCode(*error)) || waited.elapsed() >= params_.reconnectSeconds * 1000LL)
            failToConnect(*error, lostWrite);
        QThread::msleep(ReconnectPauseMs);
    }
}

void Connection::close() {
    opened_ = false;
    drop();
}

void Connection::drop() {
    if (db_.isValid() && db_.isOpen()) db_.close();
}

bool Connection::isOpen() const {
    return db_.isValid() && db_.isOpen();
}

void Connection::failToConnect(const QSqlError& error, const QString& lostWrite) {
    DbError e = connectError(error);
    if (!lostWrite.isEmpty()) {
        // The unreachable server keeps its own message, told after the lost write; any other
        // failure says both at once.
        if (!e.serverUnreachable()) e = DbError(e.code(), lostWrite + QStringLiteral("\n\n") + e.text());
        e.setLostWrite(lostWrite);
    }
    fail(std::move(e));
}

void Connection::fail(const QSqlError& error) {
    fail(DbError(errorCode(error), errorText(error)));
}

void Connection::fail(DbError e) {
    if (errorHandler_ && errorHandler_(e)) e.setReported();
    throw e;
}

bool Connection::isRepeatable(const QString& sql) {
    static const QRegularExpression read(QStringLiteral("^\\s*(select|show|set)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return read.match(sql).hasMatch();
}

bool Connection::idleLinkSuspect() const {
#ifdef Q_OS_UNIX
    if (!db_.isValid() || !db_.isOpen()) return false;
    const QVariant handle = db_.driver()->handle();
    // The driver's handle is the client library's MYSQL* (named by its struct in some builds).
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return false;
    MYSQL* mysql = *static_cast<MYSQL* const*>(handle.constData());
    if (!mysql) return false;
    const my_socket socket = mysql_get_socket(mysql);
    if (socket < 0) return false;
    // Between statements the server sends nothing unasked: anything to read (its close after a
    // restart or a kill, an error it sent on the way out) means the link is not to be trusted.
    pollfd p{socket, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
#else
    return false;
#endif
}

void Connection::refuseFurther() {
    refused_ = true;
}

void Connection::run(const std::function<Attempt(QSqlQuery&)>& attempt, bool readOnly) {
    if (refused_) {
        DbError e(DbError::Refused, RefusedText);
        e.setReported();
        throw e;
    }
    if (broken_) throw DbError(DbError::ServerLost, LostInTransaction);
    if (aborted_) throw DbError(DbError::LockWaitTimeout, AbortedInTransaction);
    // An earlier loss whose reconnection failed: try again now.
    if (opened_ && !isOpen())
        reconnect();
    else if (!readOnly && depth_ == 0 && idleLinkSuspect())
        // A write is not sent into a link the server may have closed while it sat idle (a lost
        // write cannot be repeated): a probe that may be repeated opens it again first.
        run([](QSqlQuery& q) { return q.exec(QStringLiteral("DO 1")) ? Attempt::Done : Attempt::Failed; },
            true);
    QElapsedTimer sinceLoss;
    for (;;) {
        QSqlQuery q(db_);
        const Attempt result = attempt(q);
        if (result == Attempt::Done) return;
        const QSqlError error = q.lastError();
        const int code = errorCode(error);
        if (DbError::rowLockFailed(code)) {
            // The whole transaction is undone: nothing more of it runs, its rollback follows.
            if (depth_ > 0) aborted_ = true;
            fail(DbError(code, lockText(code, q.lastQuery())));
        }
        if (!DbError::lostConnection(code)) fail(error);

        // The server has dropped this connection and, with it, any open transaction.
        if (!sinceLoss.isValid()) sinceLoss.start();
        const bool inTransaction = depth_ > 0;
        if (inTransaction) setState(depth_, true);
        if (committing_) {
            // The COMMIT may have been applied before its answer was lost: the outcome is unknown.
            reconnect(LostDuringWrite);
            fail(lostDuringWrite(code));
        }
        const bool mayRepeat =
            result == Attempt::FailedBeforeSending || readOnly || code == DbError::ServerGone;
        // A write sent outside a transaction may have been applied: the user hears it even when
        // the server stays out of reach.
        reconnect(inTransaction || mayRepeat ? QString() : LostDuringWrite);
        if (inTransaction) fail(DbError(code, LostInTransaction));
        if (!mayRepeat) fail(lostDuringWrite(code));
        // A link opened while the server was still going down is lost again at once: the statement
        // is repeated for as long as a reconnect would be tried.
        if (sinceLoss.elapsed() >= params_.reconnectSeconds * 1000LL) fail(DbError(code, errorText(error)));
    }
}

int Connection::execute(const Sql& sql) {
    int rows = 0;
    run(
        [&](QSqlQuery& q) {
            if (!q.exec(sql.text())) return Attempt::Failed;
            rows = q.numRowsAffected();
            return Attempt::Done;
        },
        isRepeatable(sql.text()));
    return rows;
}

void Connection::runControl(const Sql& sql) {
    run([&](QSqlQuery& q) { return q.exec(sql.text()) ? Attempt::Done : Attempt::Failed; }, false);
}

void Connection::begin() {
    if (depth_ >= MaxDepth) throw std::logic_error("transações aninhadas demais");
    if (depth_ == 0)
        // Nothing is open yet: a connection found lost here is simply opened again.
        run(
            [](QSqlQuery& q) {
                return q.exec(QStringLiteral("START TRANSACTION")) ? Attempt::Done : Attempt::Failed;
            },
            true);
    else
        runControl(savepoint(depth_ + 1).set);
    setDepth(depth_ + 1);
}

void Connection::leaveLevel() {
    if (depth_ > 0) setDepth(depth_ - 1);
    if (depth_ == 0) {
        setState(0, false);
        aborted_ = false;
    }
}

void Connection::commit() {
    if (depth_ == 0) throw std::logic_error("commit sem transação");
    // A failed commit leaves its level open: the rollback that follows closes it.
    if (broken_) throw DbError(DbError::ServerLost, LostInTransaction);
    if (aborted_) throw DbError(DbError::LockWaitTimeout, AbortedInTransaction);
    if (depth_ > 1) {
        runControl(savepoint(depth_).release);
        setDepth(depth_ - 1);
        return;
    }
    // A link the server closed before the COMMIT took the transaction with it: nothing was saved.
    // Once the COMMIT is sent, a loss leaves its outcome unknown.
    if (idleLinkSuspect()) {
        setState(depth_, true);
        reconnect();
        fail(DbError(DbError::ServerLost, LostInTransaction));
    }
    committing_ = true;
    try {
        runControl("COMMIT");
    } catch (...) {
        committing_ = false;
        throw;
    }
    committing_ = false;
    setDepth(0);
}

void Connection::rollback() {
    if (depth_ == 0) return;
    if (broken_ || refused_ || !isOpen()) {
        leaveLevel();
        return;
    }
    if (aborted_) {
        // Savepoints cannot undo part of it: the outermost level rolls back the whole transaction.
        if (depth_ == 1) {
            aborted_ = false;
            try {
                runControl("ROLLBACK");
            } catch (...) {
                leaveLevel();
                throw;
            }
        }
        leaveLevel();
        return;
    }
    try {
        if (depth_ == 1) {
            runControl("ROLLBACK");
        } else {
            runControl(savepoint(depth_).rollback);
            runControl(savepoint(depth_).release);
        }
    } catch (...) {
        leaveLevel();
        throw;
    }
    leaveLevel();
}

void Transaction::commitFindingOut(const std::function<bool()>& made) {
    try {
        commit();
    } catch (const DbError& e) {
        if (!e.writeOutcomeUnknown() || e.serverUnreachable()) throw;
        // The transaction went with the link: its level is left before anything is read.
        connection_.rollback();
        done_ = true;
        findOutLostWrite(e, made);
    }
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

NamedLock::NamedLock(Connection& connection, const QString& name, int timeoutSeconds)
    : connection_(connection), name_(name) {
    Query q(connection_, "SELECT GET_LOCK(CONCAT(DATABASE(), '.', :NOME), :ESPERA) AS OBTIDO");
    q.bind(QStringLiteral("NOME"), name_).bind(QStringLiteral("ESPERA"), timeoutSeconds).exec();
    if (q.isNull(QStringLiteral("OBTIDO")) || q.toInt(QStringLiteral("OBTIDO")) != 1)
        throw DbError(DbError::LockTimeout,
                      QStringLiteral("Outra estação está gravando os mesmos dados. Tente novamente."));
}

NamedLock::~NamedLock() {
    try {
        Query q(connection_, "SELECT RELEASE_LOCK(CONCAT(DATABASE(), '.', :NOME))");
        q.bind(QStringLiteral("NOME"), name_).exec();
    } catch (...) {
        // A lost connection has released it already.
    }
}

} // namespace kolva::db
