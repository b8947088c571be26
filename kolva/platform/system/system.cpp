#include "kolva/platform/system/system.h"
#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>
#include <fcntl.h>
#include <cstdlib>
#include <ctime>
#include <sys/file.h>
#include <unistd.h>

namespace kolva::sys {

QString programFolder() {
    const QByteArray home = qgetenv("KOLVA_HOME");
    if (!home.isEmpty()) return QDir(QString::fromLocal8Bit(home)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString computerName() {
    const QByteArray forced = qgetenv("KOLVA_COMPUTERNAME");
    if (!forced.isEmpty()) return QString::fromLocal8Bit(forced);
    QString name = QSysInfo::machineHostName();
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0) name = name.left(dot);
    return name.toUpper();
}

namespace {

// What names one X display in DISPLAY ("[protocol/][host]:number[.screen]"): the host and the
// display number. The screen is left out (one server), and so are the ways of naming the local
// server's own socket (":0", "unix:0", "unix/:0"). "localhost:10" stays apart from ":10": it is
// reached over TCP, and is where a display forwarded by ssh listens.
QString xDisplayKey(const QString& display) {
    const int colon = display.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) return display;
    QString host = display.left(colon).toLower();
    QString number = display.mid(colon + 1);
    const int dot = number.indexOf(QLatin1Char('.'));
    if (dot >= 0) number.truncate(dot);
    if (host.startsWith(QLatin1String("unix/"))) host = host.mid(5);
    if (host.startsWith(QLatin1String("tcp/"))) host = host.mid(4);
    if (host == QLatin1String("unix")) host.clear();
    bool ok = false;
    const int n = number.toInt(&ok);
    if (ok && n >= 0) number = QString::number(n);
    return host + QLatin1Char(':') + number;
}

} // namespace

SingleInstance::SingleInstance(const QString& name) {
    // The runtime folder belongs to one login session; without it, the shared temporary folder
    // holds one lock per user and display.
    QString dir = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    QString file = QStringLiteral("%1-%2").arg(name).arg(getuid());
    if (dir.isEmpty() || !QDir(dir).exists()) {
        dir = QDir::tempPath();
        QString display = xDisplayKey(QString::fromLocal8Bit(qgetenv("DISPLAY")));
        if (display.isEmpty()) display = QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY"));
        for (QChar& c : display)
            if (!c.isLetterOrNumber() && c != QLatin1Char('.')) c = QLatin1Char('_');
        if (!display.isEmpty()) file += QLatin1Char('-') + display;
    }
    path_ = QDir(dir).filePath(file + QStringLiteral(".lock"));
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) ::close(fd_);
}

bool SingleInstance::acquire() {
    if (fd_ >= 0) return true;
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void keepLocalTimeZone() {
    if (std::getenv("TZ") == nullptr) {
        ::setenv("TZ", ":/etc/localtime", 0);
        ::tzset();
    }
}

} // namespace kolva::sys
