#pragma once
#include <QString>
#include <exception>
#include <functional>

class QDialog;
class QWidget;

namespace kolva::ui {

enum class DialogKind {
    Information, // message box with an information icon and a caption
    Warning,     // message box with a warning icon and a caption
    Error,       // error box (also what an unhandled failure shows)
    Question,    // Yes/No message box with a caption
    Plain,       // plain message under the program title, OK only
    Confirm,     // OK/Cancel confirmation
};

struct DialogRequest {
    DialogKind kind;
    QString caption;
    QString text;
};

// Messages and modal windows. Production shows Qt message boxes with Portuguese buttons;
// tests install a scripted fake.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Answers true for Yes/OK, false for No/Cancel (and true for the boxes with OK only).
    virtual bool show(const DialogRequest& request) = 0;
    // Runs a window modally and answers its result (QDialog::Accepted/Rejected or a custom code).
    virtual int execModal(QDialog& dialog) = 0;
    // File choice for pictures and files; empty when the user cancels.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;

    void information(const QString& caption, const QString& text) {
        show({DialogKind::Information, caption, text});
    }
    void warning(const QString& caption, const QString& text) { show({DialogKind::Warning, caption, text}); }
    void error(const QString& caption, const QString& text) { show({DialogKind::Error, caption, text}); }
    bool question(const QString& caption, const QString& text) {
        return show({DialogKind::Question, caption, text});
    }
    void message(const QString& text) { show({DialogKind::Plain, QString(), text}); }
    bool confirm(const QString& text) { return show({DialogKind::Confirm, QString(), text}); }
};

class QtDialogs : public Dialogs {
public:
    bool show(const DialogRequest& request) override;
    int execModal(QDialog& dialog) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& filter) override;
};

// The program's dialogs (set at start; tests replace them).
Dialogs& dialogs();
void setDialogs(Dialogs* dialogs);

// The width a window needs to show the whole of the given title in its title bar.
int titleBarWidth(const QString& title);

// Runs a handler so that no exception reaches Qt: a failure is shown as an error box
// (database errors with the server's text, unless the connection already told the user) and
// the handler simply ends.
void guarded(const std::function<void()>& handler);
// Shows a caught failure as guarded does (call it from a catch block, with std::current_exception()).
void reportFailure(std::exception_ptr failure);

} // namespace kolva::ui
