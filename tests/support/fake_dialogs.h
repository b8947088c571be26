#pragma once
#include "kolva/platform/ui/dialogs.h"
#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace kolva::test {

// Records every message (kind, caption, text) and answers questions from a queue; a
// question with no queued answer fails the test, and so does an error or warning box that
// the test did not declare with expectBox (a handler that failed inside its guard shows
// one). Modal windows run the queued hooks. A box, modal window or file dialog while the calling
// thread holds a transaction open fails the test.
class FakeDialogs : public ui::Dialogs {
public:
    FakeDialogs();
    ~FakeDialogs() override;

    bool show(const ui::DialogRequest& request) override;
    int execModal(QDialog& dialog) override;
    QString openFileName(QWidget*, const QString&, const QString&) override;
    QString saveFileName(QWidget*, const QString&, const QString&) override;

    // Answers for the next questions/confirmations (true = Yes/OK).
    void answer(bool yes) { answers_.push_back(yes); }
    // What the next modal window does while it is open; its return is the modal result.
    void onModal(std::function<int(QDialog&)> hook) { modal_.push_back(std::move(hook)); }
    void nextFile(const QString& path) { files_.push_back(path); }
    // The next error or warning box is of this kind, with this text unless it is empty.
    void expectBox(ui::DialogKind kind, const QString& text = {});

    const std::vector<ui::DialogRequest>& shown() const { return shown_; }
    // Texts of every dialog shown so far.
    QStringList texts() const;
    const ui::DialogRequest& last() const;
    void clear() { shown_.clear(); }
    // Fails the test when queued answers, hooks or declared boxes were not used.
    void expectAllUsed() const;

private:
    std::vector<ui::DialogRequest> shown_;
    std::deque<bool> answers_;
    std::deque<std::function<int(QDialog&)>> modal_;
    std::deque<QString> files_;
    std::deque<ui::DialogRequest> boxes_;
};

} // namespace kolva::test
