#pragma once
#include "kolva/platform/ui/dialogs.h"
#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace kolva::test {

// Records every message (kind, caption, text) and answers questions from a queue; a
// question with no queued answer fails the test. Modal windows run the queued hooks.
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

    const std::vector<ui::DialogRequest>& shown() const { return shown_; }
    // Texts of every dialog shown so far.
    QStringList texts() const;
    const ui::DialogRequest& last() const;
    void clear() { shown_.clear(); }
    // Fails the test when queued answers or hooks were not used.
    void expectAllUsed() const;

private:
    std::vector<ui::DialogRequest> shown_;
    std::deque<bool> answers_;
    std::deque<std::function<int(QDialog&)>> modal_;
    std::deque<QString> files_;
};

} // namespace kolva::test
