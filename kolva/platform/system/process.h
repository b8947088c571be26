#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace kolva::sys {

struct ProcessInfo {
    qint64 pid = 0;
    int threads = 0;
    QString name;    // program file name without folder (argv[0]), else the kernel's name
    QString command; // the kernel's name of the process (may be cut to 15 characters)
};

// A snapshot of the running processes.
std::vector<ProcessInfo> runningProcesses();

// Whether any process has this program file name, compared without regard to letter case.
bool processRunning(const std::vector<ProcessInfo>& processes, const QString& fileName);

// Starts a program on its own, without waiting for it; false when it could not be started.
bool startProgram(const QString& path, const QStringList& arguments = {});

} // namespace kolva::sys
