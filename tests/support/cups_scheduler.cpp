/*
 * Runs a private CUPS scheduler for the tests inside a temporary directory, reached through a Unix
 * socket, and adds raw queues that print to a local TCP port. PrinterPeer listens on that port,
 * takes each connection's bytes as one job and keeps them in order of disconnection.
 * CupsScheduler's constructor either leaves cupsd accepting connections or stores a reason in
 * failure_ and returns early, so its later calls only make sense when that is empty. A test builds
 * both, passes the peer's port to addRawQueue, prints, then waits with waitForJobs. The destructor
 * stops cupsd.
 */
#include "tests/support/cups_scheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>
#include <unistd.h>

namespace kolva::test {

PrinterPeer::PrinterPeer() {
    // Port 0 lets the system pick a free loopback port.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // Each connection gets its own buffer on the heap. It fills as data arrives and
            // becomes one job, with anything still unread, when the peer disconnects.
            auto* data = new QByteArray;
            connect(socket, &QTcpSocket::readyRead, socket,
                    [socket, data] { data->append(socket->readAll()); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, data] {
                data->append(socket->readAll());
                jobs_.append(*data);
                delete data;
                socket->deleteLater();
            });
        }
    });
}

// The sockets run on this thread, so the wait has to keep processing events. It returns true once
// count jobs have arrived, even if that happens just as the deadline passes.
bool PrinterPeer::waitForJobs(int count, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (jobs_.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return jobs_.size() >= count;
}

namespace {

bool writeFile(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(text.toUtf8());
    return true;
}

} // namespace

CupsScheduler::CupsScheduler() {
    // cupsd is usually not on PATH, so the usual sbin directories are searched as well.
    const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/sbin", "/usr/local/sbin"});
    if (cupsd.isEmpty()) {
        failure_ = "cupsd não está instalado";
        return;
    }
    if (!dir_.isValid()) {
        failure_ = "pasta temporária indisponível";
        return;
    }
    const QString root = dir_.path();
    // Run as root, the scheduler's helpers run as lp and must reach the spool.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    // These are the directories that the two configuration files below point at.
    for (const char* sub : {"etc", "etc/ppd", "etc/ssl", "spool", "spool/tmp", "cache", "state", "log"})
        QDir(root).mkpath(sub);

    // The scheduler listens only on the socket in the temporary directory, with browsing, sharing
    // and the web interface off. Authentication is off and the policy allows every operation, so
    // lpadmin can add queues without credentials.
    const QString conf = QStringLiteral("Listen %1/cups.sock\n"
                                        "LogLevel debug\n"
                                        "Browsing Off\n"
                                        "BrowseLocalProtocols none\n"
                                        "DefaultAuthType None\n"
                                        "WebInterface No\n"
                                        "DefaultShared No\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Policy default>\n"
                                        "  JobPrivateAccess all\n  JobPrivateValues none\n"
                                        "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                                        "  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n"
                                        "</Policy>\n")
                             .arg(root);
    // Every writable path goes under the temporary root, while helpers and data come from the
    // system install. FileDevice lets queues use file: URIs.
    QString files = QStringLiteral("ServerRoot %1/etc\n"
                                   "RequestRoot %1/spool\n"
                                   "TempDir %1/spool/tmp\n"
                                   "CacheDir %1/cache\n"
                                   "StateDir %1/state\n"
                                   "AccessLog %1/log/access_log\n"
                                   "ErrorLog %1/log/error_log\n"
                                   "PageLog %1/log/page_log\n"
                                   "ServerBin /usr/lib/cups\n"
                                   "DataDir /usr/share/cups\n"
                                   "FileDevice Yes\n"
                                   "Sandboxing Relaxed\n")
                        .arg(root);
    // The user and group lines are added only when running as root.
    if (geteuid() == 0) files += "User lp\nGroup lp\nSystemGroup root\n";
    if (!writeFile(root + "/etc/cupsd.conf", conf) || !writeFile(root + "/etc/cups-files.conf", files)) {
        failure_ = "não foi possível escrever a configuração do cupsd";
        return;
    }

    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so this QProcess owns it and can stop it.
    cupsd_.start(cupsd, {"-f", "-c", root + "/etc/cupsd.conf", "-s", root + "/etc/cups-files.conf"});
    if (!cupsd_.waitForStarted(10000)) {
        failure_ = "cupsd não iniciou: " + cupsd_.errorString();
        return;
    }
    // For up to 20 seconds, a connection to the socket is tried about every 300 ms. If cupsd exits
    // first, its output and the tail of its error log become the failure.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (cupsd_.state() != QProcess::Running) {
            failure_ = "cupsd terminou ao iniciar: " + QString::fromUtf8(cupsd_.readAll()) + log();
            return;
        }
        QLocalSocket probe;
        probe.connectToServer(server());
        if (probe.waitForConnected(200)) return;
        QThread::msleep(100);
    }
    failure_ = "cupsd não aceitou conexões no socket: " + log();
}

// Asks cupsd to stop and waits 10 seconds. If it is still running, it is killed and given 5 more
// seconds.
CupsScheduler::~CupsScheduler() {
    if (cupsd_.state() == QProcess::Running) {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(10000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
    }
}

QString CupsScheduler::server() const {
    return dir_.path() + "/cups.sock";
}

// The last 6000 bytes of the error log, or an empty string if the log can't be read.
QString CupsScheduler::log() const {
    QFile f(dir_.path() + "/log/error_log");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(6000)) : QString();
}

// -h sends the command to this scheduler's socket. The result is empty on success; otherwise it
// holds a message or lpadmin's combined output.
QString CupsScheduler::runLpadmin(const QStringList& args) {
    const QString lpadmin = QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"});
    if (lpadmin.isEmpty()) return "lpadmin não está instalado";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(lpadmin, QStringList{"-h", server()} + args);
    if (!p.waitForFinished(30000)) return "lpadmin não terminou";
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return QString::fromUtf8(p.readAll());
    return {};
}

QString CupsScheduler::addRawQueue(const QString& name, quint16 port, bool makeDefault) {
    QString error = runLpadmin({"-p", name, "-E", "-v", QStringLiteral("socket://127.0.0.1:%1").arg(port)});
    // The default is set only when the queue was added without error.
    if (error.isEmpty() && makeDefault) error = runLpadmin({"-d", name});
    return error;
}

} // namespace kolva::test
