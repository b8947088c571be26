#pragma once
#include <QString>
#include <stdexcept>

namespace kolva::db {

// A failure reported by the database server or its client library.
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

    bool serverUnreachable() const {
        return code_ == CantConnectLocal || code_ == CantConnect || code_ == UnknownHost;
    }

private:
    int code_;
    QString text_;
};

} // namespace kolva::db
