/*
 * Takes a snapshot of processes by reading the numbered folders of /proc and filling each
 * ProcessInfo from the comm, cmdline and status files. A program file name is then compared
 * against that snapshot.
 */
#include "kolva/platform/system/process.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace kolva::sys {

namespace {
// An unreadable file gives empty bytes, as happens when the process ends during the scan.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
} // namespace

std::vector<ProcessInfo> runningProcesses() {
    std::vector<ProcessInfo> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        const QString dir = QStringLiteral("/proc/") + entry;
        ProcessInfo p;
        p.pid = pid;
        p.command = QString::fromLocal8Bit(readAll(dir + QStringLiteral("/comm"))).trimmed();
        const QByteArray cmdline = readAll(dir + QStringLiteral("/cmdline"));
        // argv[0] is the bytes up to the first NUL, or the whole text when there is none. Only its
        // file name is kept, so "/usr/bin/app" gives "app".
        const QByteArray argv0 = cmdline.left(cmdline.indexOf('\0') < 0 ? cmdline.size() : cmdline.indexOf('\0'));
        p.name = argv0.isEmpty() ? p.command : QFileInfo(QString::fromLocal8Bit(argv0)).fileName();
        // The thread count comes from the "Threads:" line of status and stays 0 when no such line
        // is found.
        for (const QByteArray& line : readAll(dir + QStringLiteral("/status")).split('\n')) {
            if (line.startsWith("Threads:")) {
                p.threads = line.mid(8).trimmed().toInt();
                break;
            }
        }
        if (p.command.isEmpty() && p.name.isEmpty())
            continue; // gone while we looked
        out.push_back(p);
    }
    return out;
}

bool processRunning(const std::vector<ProcessInfo>& processes, const QString& fileName) {
    // Matches whole names only: "APP" matches a process named "app" but not "app.bin".
    const QString wanted = fileName.toLower();
    for (const ProcessInfo& p : processes)
        if (p.name.toLower() == wanted || p.command.toLower() == wanted)
            return true;
    return false;
}

bool startProgram(const QString& path, const QStringList& arguments) {
    return QProcess::startDetached(path, arguments);
}

} // namespace kolva::sys
