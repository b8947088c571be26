#pragma once
#include "kolva/platform/db/connection.h"
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kolva::test {

// A MariaDB server for one test alone (scripts/db on a temporary folder and a free port), so
// that the test can stop and start it without disturbing the other test programs. It holds
// the database `pdv` made from kolva/schema/pdv.sql; stopped when the object goes.
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Empty when the server runs; otherwise why it could not start.
    const QString& failure() const { return failure_; }
    void stop();
    void start();
    // "127.0.0.1:port", as "IPSERVER=" would give it.
    QString server() const;
    db::ConnectionParams params() const;
    // Runs SQL as root on the database `pdv`.
    void sql(const QByteArray& statements);

private:
    QString script(const QStringList& args);
    QTemporaryDir dir_;
    int port_ = 0;
    QString failure_;
};

} // namespace kolva::test
