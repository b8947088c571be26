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

SingleInstance::SingleInstance(const QString& name) {
    QString dir = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::tempPath();
    path_ = QDir(dir).filePath(QStringLiteral("%1-%2.lock").arg(name).arg(getuid()));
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
