/*
 * Starts a virtual X display and an openbox window manager, drives and inspects windows on it
 * through xdotool and xprop, and launches the program under test there with its own home and
 * runtime folders. Each child is tied to the test process's life, and the destructors stop the
 * later-started processes first. run returns a tool's trimmed output, or an empty string when it
 * exits with an error, so the query helpers treat empty as nothing found. The pdv helpers pass SQL
 * to the mariadb client against the shared test server.
 */
#include "tests/support/real_display.h"
#include "tests/support/testdb.h"
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

namespace kolva::test {

namespace {
// An empty `display` leaves the inherited DISPLAY as it is.
QString run(const QString& program, const QStringList& args, const QString& display,
            const QByteArray& input = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted()) throw std::runtime_error(("cannot start " + program).toStdString());
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// -N and -B make the client print rows as tab-separated lines without a header, which queryPdv and
// valuePdv then split.
QStringList mysqlArgs() {
    return {QStringLiteral("--protocol=TCP"), QStringLiteral("-h"), testServerHost(), QStringLiteral("-P"),
            QString::number(testServerPort()), QStringLiteral("-uroot"),
            QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("-N"), QStringLiteral("-B"),
            QStringLiteral("pdv")};
}

// The display, its window manager and the program end with the test, however the test ends
// (a hard stop included): each is killed when the test process goes.
void endsWithTheTest(QProcess& p) {
    // Runs in the child before exec, so the kernel sends SIGKILL to the child when its parent
    // ends.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Asks the process to end first and kills it only after five seconds without an exit.
void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}
} // namespace

// The condition is checked before the clock, so one that already holds returns true even with a
// zero timeout; it then polls every 50 ms.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        QThread::msleep(50);
    }
}

RealDisplay::RealDisplay() {
    endsWithTheTest(xvfb_);
    endsWithTheTest(wm_);
    // Xvfb picks a free display number and writes it to the given descriptor.
    xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                         QStringLiteral("0"), QStringLiteral("1366x768x24"),
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb_.waitForStarted()) throw std::runtime_error("cannot start Xvfb");
    QByteArray out;
    // Reads until a whole line arrives or Xvfb ends. For example, the output "12\n" becomes the
    // display ":12".
    waitUntil([&] {
        xvfb_.waitForReadyRead(100);
        out += xvfb_.readAllStandardOutput();
        return out.contains('\n') || xvfb_.state() == QProcess::NotRunning;
    });
    if (!out.contains('\n')) throw std::runtime_error("Xvfb gave no display");
    display_ = QLatin1Char(':') + QString::fromLatin1(out).trimmed();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    wm_.setProcessEnvironment(env);
    wm_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The system's settings, without the animation of a minimise and a restore: a restored window is
    // in its place as soon as it shows.
    QStringList wmArgs{QStringLiteral("--sm-disable")};
    QFile systemRc(QStringLiteral("/etc/xdg/openbox/rc.xml"));
    QFile rc(wmConfig_.filePath(QStringLiteral("rc.xml")));
    // Without the temporary folder or the system's rc.xml, openbox starts without the
    // --config-file argument.
    if (wmConfig_.isValid() && systemRc.open(QIODevice::ReadOnly) && rc.open(QIODevice::WriteOnly)) {
        rc.write(systemRc.readAll().replace("<animateIconify>yes</animateIconify>",
                                            "<animateIconify>no</animateIconify>"));
        rc.close();
        wmArgs << QStringLiteral("--config-file") << rc.fileName();
    }
    wm_.start(QStringLiteral("openbox"), wmArgs);
    if (!wm_.waitForStarted()) throw std::runtime_error("cannot start openbox");
    // The window manager is up once it announces itself on the root window.
    if (!waitUntil([&] {
            // run gives an empty string while xprop fails, so the loop only ends once the property
            // holds a window id.
            return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                       display_)
                .contains(QLatin1String("window id"));
        }))
        throw std::runtime_error(wm_.waitForFinished(0) || wm_.state() == QProcess::NotRunning
                                     ? "openbox ended at its start"
                                     : "openbox did not announce itself on the root window");
}

// The window manager goes before the display it runs on.
RealDisplay::~RealDisplay() {
    stop(wm_);
    stop(xvfb_);
}

QString RealDisplay::xdotool(const QStringList& args) const {
    return run(QStringLiteral("xdotool"), args, display_);
}

// One xdotool call per key sym, with a delay of 40 ms.
void RealDisplay::keys(const QStringList& keySyms) const {
    for (const QString& k : keySyms)
        xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"), k});
}

void RealDisplay::type(const QString& text) const {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

void RealDisplay::click(const QString& window, int x, int y) const {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y),
             QStringLiteral("click"), QStringLiteral("1")});
}

QString RealDisplay::findWindow(const QString& titlePattern) const {
    // search prints one window per line; only the first is kept, and the result is empty when none
    // matches.
    return xdotool({QStringLiteral("search"), QStringLiteral("--name"), titlePattern}).section(QLatin1Char('\n'), 0, 0);
}

QString RealDisplay::focusedWindow() const {
    return xdotool({QStringLiteral("getwindowfocus")});
}

QString RealDisplay::focusedTitle() const {
    return xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")});
}

// xprop lists the ids after '#', comma-separated in hex, such as "# 0x1a00003, 0x1c00007". Each is
// turned into decimal for xdotool and its title is looked up in stacking order; ids that do not
// parse are skipped.
QStringList RealDisplay::stackedTitles() const {
    const QString list = run(QStringLiteral("xprop"),
                             {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}, display_);
    QStringList titles;
    const int hash = list.indexOf(QLatin1Char('#'));
    if (hash < 0) return titles;
    for (QString id : list.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        id = id.trimmed();
        bool ok = false;
        const qulonglong n = id.toULongLong(&ok, 16);
        if (!ok) continue;
        titles << xdotool({QStringLiteral("getwindowname"), QString::number(n)});
    }
    return titles;
}

QString RealDisplay::windowProperty(const QString& window, const QString& name) const {
    const QString value = run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, name}, display_);
    // A property that is set prints as "name = value"; output without '=' gives an empty string.
    return value.contains(QLatin1Char('=')) ? value : QString();
}

// Setup.ini points the program at the shared test server. `prepare` runs after that and before the
// launch, so it can add or change files in the home folder.
RunningProgram::RunningProgram(const RealDisplay& display, const QString& station,
                               const std::function<void(const QString& home)>& prepare) {
    if (!home_.isValid() || !runtime_.isValid()) throw std::runtime_error("no temporary folder");
    QFile setup(home_.filePath(QStringLiteral("Setup.ini")));
    if (!setup.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write Setup.ini");
    setup.write("IPSERVER=" + testServer().toLatin1() + "\r\nMODELOFISCAL=NFCE\r\nTIPOF=2\r\n");
    setup.close();
    if (prepare) prepare(home_.path());
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("DISPLAY"), display.name());
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env_.insert(QStringLiteral("KOLVA_HOME"), home_.path());
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env_.insert(QStringLiteral("KOLVA_COMPUTERNAME"), station);
    launch(process_);
}

// Both copies get the same env_, so a second copy sees the same home, runtime folder and station
// name.
void RunningProgram::launch(QProcess& process) {
    process.setProcessEnvironment(env_);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    endsWithTheTest(process);
    // Another build of the program may be tried in its place (to see a fault on older code).
    const QByteArray other = qgetenv("KOLVA_DISPLAY_TEST_EXE");
    process.start(other.isEmpty() ? QStringLiteral(KOLVA_EXE) : QString::fromLocal8Bit(other), {});
    if (!process.waitForStarted()) throw std::runtime_error("cannot start the program");
}

void RunningProgram::startSecondCopy() {
    launch(second_);
}

bool RunningProgram::secondCopyEnded() {
    // A copy still running gets ten milliseconds to end before the answer is no.
    return second_.state() == QProcess::NotRunning || second_.waitForFinished(10);
}

// The second copy is stopped before the first.
RunningProgram::~RunningProgram() {
    stop(second_);
    stop(process_);
}

// Drops and recreates pdv and loads the schema, so each call starts from empty tables. It also
// creates a user granted all on pdv.
void createPdvDatabase() {
    runSqlAsRoot(QString(), "DROP DATABASE IF EXISTS pdv; CREATE DATABASE pdv CHARACTER SET utf8mb4;"
                            "CREATE USER IF NOT EXISTS 'morvik'@'%' IDENTIFIED BY '74068';"
                            "GRANT ALL ON pdv.* TO 'morvik'@'%';");
    runSqlAsRoot(QStringLiteral("pdv"), schemaSql());
}

QStringList queryPdv(const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("mariadb"), mysqlArgs());
    if (!p.waitForStarted()) throw std::runtime_error("cannot start the mariadb client");
    p.write(sql.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("mariadb client failed: " + p.readAllStandardError()).toStdString());
    // Blank lines are dropped; each row is one line with tab-separated columns.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString valuePdv(const QString& sql) {
    const QStringList rows = queryPdv(sql);
    // The first column of the first row; empty when the query gives no rows.
    return rows.isEmpty() ? QString() : rows.first().section(QLatin1Char('\t'), 0, 0);
}

void execPdv(const QString& sql) {
    // The output is discarded, but a failing client still throws from queryPdv.
    queryPdv(sql);
}

} // namespace kolva::test
