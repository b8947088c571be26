#pragma once
#include "tests/support/fake_dialogs.h"
#include <QStringList>
#include <functional>

namespace kolva::test {

// Scripted dialogs that also note, at the moment each dialog opens, what `watch` reads off the
// window, so a test can tell what the user saw behind a message. Put back the dialogs it
// replaced when it goes.
class WatchingDialogs : public FakeDialogs {
public:
    explicit WatchingDialogs(FakeDialogs& replaced, std::function<QString()> watch)
        : replaced_(replaced), watch_(std::move(watch)) {}
    ~WatchingDialogs() override { ui::setDialogs(&replaced_); }
    bool show(const ui::DialogRequest& request) override {
        seen_ << watch_();
        return FakeDialogs::show(request);
    }
    // What the window showed when each dialog opened.
    const QStringList& seen() const { return seen_; }

private:
    FakeDialogs& replaced_;
    std::function<QString()> watch_;
    QStringList seen_;
};

} // namespace kolva::test
