// The single-instance lock: one holder per user and graphical session.
#include "kolva/platform/system/system.h"
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolva;

namespace {

// Sets the session's variables for one test and puts the old ones back.
class SessionEnv : public ::testing::Test {
protected:
    // Saves each variable's value together with whether it was set at all. TearDown can then unset
    // a variable that was absent, not leave it set to empty.
    void SetUp() override {
        for (const char* name : {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY"})
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qunsetenv("WAYLAND_DISPLAY");
    }
    // Restoring the environment keeps one test's display settings from leaking into the next.
    void TearDown() override {
        for (const auto& [name, value, set] : saved_)
            set ? qputenv(name, value) : qunsetenv(name);
        QDir tmp = QDir::temp();
        // Lock files named after this test's Name are deleted from the system temp folder, so
        // nothing stays behind between runs.
        for (const QString& f : tmp.entryList({Name + QStringLiteral("-*.lock")}, QDir::Files))
            tmp.remove(f);
    }
    // The process id makes the lock name unique, so parallel test processes never compete for the
    // same lock.
    const QString Name = QStringLiteral("KolvaTeste%1").arg(QCoreApplication::applicationPid());

private:
    std::vector<std::tuple<const char*, QByteArray, bool>> saved_;
};

} // namespace

TEST_F(SessionEnv, WithoutARuntimeFolderEachDisplayHasItsOwnLock) {
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("DISPLAY", ":71");
    sys::SingleInstance first(Name);
    ASSERT_TRUE(first.acquire());
    // Calling acquire again on the holder still succeeds. A second object with the same name on
    // the same display is refused.
    EXPECT_TRUE(first.acquire()) << "the holder keeps it";
    sys::SingleInstance again(Name);
    EXPECT_FALSE(again.acquire()) << "the same user on the same display";

    qputenv("DISPLAY", ":72.0");
    sys::SingleInstance other(Name);
    EXPECT_TRUE(other.acquire()) << "the same user on another display";

    qunsetenv("DISPLAY");
    // With DISPLAY unset, WAYLAND_DISPLAY keys the lock. The earlier X locks are still held and do
    // not block it.
    qputenv("WAYLAND_DISPLAY", "wayland-1");
    sys::SingleInstance wayland(Name);
    EXPECT_TRUE(wayland.acquire());
    sys::SingleInstance wayland2(Name);
    EXPECT_FALSE(wayland2.acquire());
}

// One X server under the names DISPLAY may give it: the screen and the spelling of the local
// socket do not make another display; another host or display number does.
TEST_F(SessionEnv, WithoutARuntimeFolderTheLockIsKeyedOnTheDisplayItself) {
    qunsetenv("XDG_RUNTIME_DIR");
    struct Case {
        const char* held;
        const char* other;
        bool sameDisplay;
    };
    const Case cases[] = {
        {":73", ":73.0", true},
        {":73.0", ":73", true},
        {":73.0", ":73.1", true},
        {":73", "unix:73.0", true},
        {":73", "unix/:73", true},
        {"localhost:73.0", "localhost:73", true},
        {"LocalHost:73", "localhost:73.0", true},
        {"tcp/localhost:73", "localhost:73", true},
        {":73", ":74", false},
        {":73.0", ":730", false},
        {":73", "localhost:73", false},
        {"localhost:73", "otherhost:73", false},
    };
    for (const Case& c : cases) {
        qputenv("DISPLAY", c.held);
        // Each pass reuses display numbers from the last, so the ASSERT relies on the lock being
        // released when first and second leave scope at the end of the pass.
        sys::SingleInstance first(Name);
        ASSERT_TRUE(first.acquire()) << c.held;
        qputenv("DISPLAY", c.other);
        sys::SingleInstance second(Name);
        // The second object fails exactly when both strings name the same display. Examples: ":73"
        // and "unix:73.0" collide, while ":73" and "localhost:73" do not.
        EXPECT_EQ(second.acquire(), !c.sameDisplay) << c.held << " then " << c.other;
    }
}

TEST_F(SessionEnv, ARuntimeFolderIsOneSessionWhateverTheDisplay) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // With a runtime folder set, changing DISPLAY from :71 to :72 still finds the lock held.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("DISPLAY", ":71");
    sys::SingleInstance first(Name);
    ASSERT_TRUE(first.acquire());
    qputenv("DISPLAY", ":72");
    sys::SingleInstance second(Name);
    EXPECT_FALSE(second.acquire());

    QTemporaryDir otherSession;
    // A different runtime folder counts as a different session, so a third object acquires while
    // first still holds.
    qputenv("XDG_RUNTIME_DIR", otherSession.path().toLocal8Bit());
    sys::SingleInstance third(Name);
    EXPECT_TRUE(third.acquire());
}
