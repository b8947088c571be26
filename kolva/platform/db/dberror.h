#pragma once
#include <QString>
#include <stdexcept>

namespace kolva::db {

// A failure reported by the database server or its client library, or by the connection
// itself (a lost connection, a write that found no row).
class DbError : public std::runtime_error {
public:
    DbError(int code, const QString& text)
        : std::runtime_error(text.toStdString()), code_(code), text_(text) {}
    int code() const { return code_; }
    const QString& text() const { return text_; }

    // Client-library codes for a server that cannot be reached, and the server's
    // code for an unknown database.
    static constexpr int CantConnectLocal = 2002;
    static constexpr int CantConnect = 2003;
    static constexpr int UnknownHost = 2005;
    static constexpr int ServerGone = 2006;
    static constexpr int ServerLost = 2013;
    static constexpr int UnknownDatabase = 1049;
    // The server closing its connections: shutting down, or this connection killed.
    static constexpr int ServerShutdown = 1053;
    static constexpr int ConnectionKilled = 1927;
    // A row lock waited for too long, and a deadlock (the server rolled the transaction back).
    static constexpr int LockWaitTimeout = 1205;
    static constexpr int Deadlock = 1213;
    // The connection's own codes.
    static constexpr int NoRow = -2;       // a write that had to change exactly one row found none
    static constexpr int TooManyRows = -3; // ... or found more than one
    static constexpr int LockTimeout = -4; // a named lock stayed taken
    static constexpr int Refused = -5;     // the connection takes no more statements (refuseFurther)

    bool serverUnreachable() const {
        return code_ == CantConnectLocal || code_ == CantConnect || code_ == UnknownHost;
    }
    static bool lostConnection(int code) {
        return code == ServerGone || code == ServerLost || code == ServerShutdown || code == ConnectionKilled;
    }
    bool lostConnection() const { return lostConnection(code_); }
    static bool rowLockFailed(int code) { return code == LockWaitTimeout || code == Deadlock; }

    // True once the user was told about this failure (the connection's error handler showed
    // it), so no one shows it again.
    bool reported() const { return reported_; }
    void setReported() { reported_ = true; }

    // A write was in flight when the connection was lost (its COMMIT under way, or a write sent
    // outside a transaction): it may have been saved. The text telling so; with an unreachable
    // server it is for the user to hear before this error. Empty for any other failure.
    const QString& lostWrite() const { return lostWrite_; }
    // The server may have applied the write: the caller finds out from the rows it changes.
    bool writeOutcomeUnknown() const { return !lostWrite_.isEmpty(); }
    void setLostWrite(const QString& text) { lostWrite_ = text; }

private:
    int code_;
    QString text_;
    QString lostWrite_;
    bool reported_ = false;
};

} // namespace kolva::db
