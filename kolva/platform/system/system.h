#pragma once
#include <QDateTime>
#include <QString>
#include <memory>

namespace kolva::sys {

// The program folder: KOLVA_HOME when set, else the executable's folder.
QString programFolder();

// The station's computer name: the host name in upper case; KOLVA_COMPUTERNAME
// overrides it (tests run two stations on one machine).
QString computerName();

// Reads the machine's time zone once for the whole run. Without TZ the C library looks at
// /etc/localtime again at every local date-time it makes, and every date read from the
// database is one. Call at the start of main, before any thread; TZ set by the user stays.
void keepLocalTimeZone();

// Holds a lock named after the program for the user's graphical session (the runtime folder of
// the login session, or else the user and display); a second holder fails.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // True when this process got the lock (or already holds it).
    bool acquire();

private:
    QString path_;
    int fd_ = -1;
};

// The one source of "now".
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }
    void set(const QDateTime& at) { at_ = at; }
    void advanceSeconds(qint64 s) { at_ = at_.addSecs(s); }

private:
    QDateTime at_;
};

} // namespace kolva::sys
