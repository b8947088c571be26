#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>

namespace kolva::test {

// A virtual X display (Xvfb, 1366x768) with the openbox window manager, for tests of the built
// program as a user meets it: keyboard focus, modal boxes and stacking exist only there.
class RealDisplay {
public:
    RealDisplay();
    ~RealDisplay();
    // ":N", for DISPLAY.
    const QString& name() const { return display_; }

    // Runs xdotool on this display and answers its standard output, trimmed (empty on failure).
    QString xdotool(const QStringList& args) const;
    // Real key events to whatever window has the X focus ("Return", "KP_1", "F4", "ctrl+a").
    void keys(const QStringList& keySyms) const;
    void type(const QString& text) const;
    // A real click at a point of a window (coordinates inside it).
    void click(const QString& window, int x, int y) const;
    // The first window whose title matches the pattern; empty when there is none.
    QString findWindow(const QString& titlePattern) const;
    // The window that has the X keyboard focus: its id and title.
    QString focusedWindow() const;
    QString focusedTitle() const;
    // Titles of the mapped windows, bottom to top (the window manager's stacking order).
    QStringList stackedTitles() const;
    // A property of a window as xprop shows it ("_NET_WM_USER_TIME(CARDINAL) = 0"); empty when unset.
    QString windowProperty(const QString& window, const QString& name) const;

private:
    QProcess xvfb_;
    QProcess wm_;
    QString display_;
    QTemporaryDir wmConfig_;
};

// Polls until the condition holds or the time runs out; answers the condition's last value.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The built program on a display, with its own program folder, on the database `pdv` of the
// test server (made afresh from the schema), logged in as nobody yet.
class RunningProgram {
public:
    // `prepare` may write files into the program folder before the start.
    RunningProgram(const RealDisplay& display, const QString& station,
                   const std::function<void(const QString& home)>& prepare = {});
    ~RunningProgram();
    // The program folder (KOLVA_HOME), where its exported files go.
    QString home() const { return home_.path(); }

    // Starts the program once more in the same session and program folder, as a user who starts
    // it again while it runs; answers whether that copy has ended.
    void startSecondCopy();
    bool secondCopyEnded();

private:
    void launch(QProcess& process);
    QTemporaryDir home_, runtime_;
    QProcessEnvironment env_;
    QProcess process_, second_;
};

// Makes `pdv` afresh on the test server (the program's account may use it).
void createPdvDatabase();
// Rows of a select on `pdv` as root: one line a row, columns separated by tabs.
QStringList queryPdv(const QString& sql);
// One value of `pdv`; empty when there is no row.
QString valuePdv(const QString& sql);
void execPdv(const QString& sql);

} // namespace kolva::test
