#include "tests/support/fake_dialogs.h"
#include "kolva/platform/db/connection.h"
#include <gtest/gtest.h>

namespace kolva::test {

namespace {
// Nothing waits for a person while this thread holds a transaction open: its row locks would stop
// the other stations for as long as the person takes.
void expectNoTransaction(const char* what, const QString& caption, const QString& text) {
    if (db::openTransactionsOnThisThread() > 0)
        ADD_FAILURE() << what << " shown inside an open transaction: [" << caption.toStdString() << "] "
                      << text.toStdString();
}
} // namespace

FakeDialogs::FakeDialogs() {
    ui::setDialogs(this);
}

FakeDialogs::~FakeDialogs() {
    if (&ui::dialogs() == this) ui::setDialogs(nullptr); // a replacement may have put its own back
    for (const auto& box : boxes_)
        ADD_FAILURE() << "expected box not shown: " << box.text.toStdString();
}

void FakeDialogs::expectBox(ui::DialogKind kind, const QString& text) {
    boxes_.push_back({kind, QString(), text});
}

bool FakeDialogs::show(const ui::DialogRequest& request) {
    expectNoTransaction("box", request.caption, request.text);
    shown_.push_back(request);
    if (request.kind == ui::DialogKind::Error || request.kind == ui::DialogKind::Warning) {
        const bool expected = !boxes_.empty() && boxes_.front().kind == request.kind &&
                              (boxes_.front().text.isEmpty() || boxes_.front().text == request.text);
        if (expected)
            boxes_.pop_front();
        else
            ADD_FAILURE() << (request.kind == ui::DialogKind::Error ? "unexpected error box: ["
                                                                    : "unexpected warning box: [")
                          << request.caption.toStdString() << "] " << request.text.toStdString();
        return true;
    }
    if (request.kind == ui::DialogKind::Question || request.kind == ui::DialogKind::Confirm) {
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected question: [" << request.caption.toStdString() << "] "
                          << request.text.toStdString();
            return false;
        }
        const bool yes = answers_.front();
        answers_.pop_front();
        return yes;
    }
    return true;
}

int FakeDialogs::execModal(QDialog& dialog) {
    expectNoTransaction("modal window", dialog.windowTitle(), dialog.objectName());
    if (modal_.empty()) {
        ADD_FAILURE() << "unexpected modal window: " << dialog.objectName().toStdString();
        return QDialog::Rejected;
    }
    auto hook = std::move(modal_.front());
    modal_.pop_front();
    dialog.setModal(true);
    dialog.show();
    const int result = hook(dialog);
    dialog.hide();
    return result == -1 ? dialog.result() : result;
}

QString FakeDialogs::openFileName(QWidget*, const QString& caption, const QString&) {
    expectNoTransaction("file dialog", caption, QString());
    if (files_.empty()) return QString();
    QString f = files_.front();
    files_.pop_front();
    return f;
}

QString FakeDialogs::saveFileName(QWidget* p, const QString& c, const QString& f) {
    return openFileName(p, c, f);
}

QStringList FakeDialogs::texts() const {
    QStringList out;
    for (const auto& r : shown_)
        out << r.text;
    return out;
}

const ui::DialogRequest& FakeDialogs::last() const {
    static const ui::DialogRequest none{ui::DialogKind::Plain, QString(), QString()};
    return shown_.empty() ? none : shown_.back();
}

void FakeDialogs::expectAllUsed() const {
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " queued answers not used";
    EXPECT_TRUE(modal_.empty()) << modal_.size() << " modal hooks not used";
    EXPECT_TRUE(boxes_.empty()) << boxes_.size() << " declared boxes not shown";
}

} // namespace kolva::test
