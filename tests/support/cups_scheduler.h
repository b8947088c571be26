#pragma once
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>

namespace kolva::test {

// A TCP peer that plays a network printer: every connection is one print job, kept whole
// once the sender closes it.
class PrinterPeer : public QObject {
public:
    PrinterPeer();
    quint16 port() const { return server_.serverPort(); }
    // Waits (running the event loop) until `count` jobs have been received in full.
    bool waitForJobs(int count, int timeoutMs = 30000);
    const QList<QByteArray>& jobs() const { return jobs_; }

private:
    QTcpServer server_;
    QList<QByteArray> jobs_;
};

// A private CUPS scheduler: its own configuration, spool, state and logs in a temporary folder,
// listening on a local socket; stopped when the object goes.
class CupsScheduler {
public:
    CupsScheduler();
    ~CupsScheduler();

    // Empty when the scheduler runs; otherwise why it could not start.
    const QString& failure() const { return failure_; }
    // The local socket (what CUPS_SERVER / cupsSetServer take).
    QString server() const;
    // A raw queue (no driver) whose device is a socket to 127.0.0.1:port. Answers lpadmin's
    // error text, empty on success.
    QString addRawQueue(const QString& name, quint16 port, bool makeDefault = false);
    // The scheduler's error log (for failure messages).
    QString log() const;

private:
    QString runLpadmin(const QStringList& args);
    QTemporaryDir dir_;
    QProcess cupsd_;
    QString failure_;
};

} // namespace kolva::test
