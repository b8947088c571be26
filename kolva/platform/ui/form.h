#pragma once
#include <QDialog>

class QKeyEvent;
class QAbstractButton;

namespace kolva::ui {

// Base of every window: shown and hidden for the whole run, or run modally through the
// dialogs seam; a shown window is kept inside the screen. With key preview on, keys typed
// anywhere in the window reach FormKeyDown first; a handled key goes no further. With
// Enter-to-next on, Enter in an edit moves the focus along the tab chain. Enter presses a
// focused button.
class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);

    // Shows the window modelessly (raising it when already visible).
    void showForm();
    // Runs it modally; answers the modal result.
    int showModal();
    // Ends a modal run with this result, or hides a modeless window.
    void closeForm(int result = QDialog::Rejected);
    // Raises the shown window and gives it the keys. A window of the program that stays on top and
    // is shown over it stays in front of it, so that one takes the keys (of several, the one that
    // had them last) and gives them back to this window when it goes.
    void activateInFront();

    void setKeyPreview(bool on) { keyPreview_ = on; }
    void setEnterMovesFocus(bool on) { enterMovesFocus_ = on; }
    bool isModalRun() const { return modalRun_; }

    // Connects a button's click to a handler run under the guard.
    template <typename F> void onClick(QAbstractButton* button, F handler);

protected:
    // Window events in the system's names. Return true from FormKeyDown when the key was handled.
    // FormShow and FormHide run when the program shows or hides the window, never when the window
    // manager minimises or restores it.
    virtual bool FormKeyDown(QKeyEvent* event);
    virtual void FormShow() {}
    virtual void FormHide() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void watch(QObject* child);
    bool keyPreview_ = false;
    bool enterMovesFocus_ = false;
    bool modalRun_ = false;
    // When the window last became the active one (a count over all windows); 0 before that.
    quint64 activated_ = 0;
    // The key press FormKeyDown already saw while it travels up from the focused widget. One
    // delivery keeps its event's address, but so may the next press when a key goes down while
    // another is still held (keys rolled over, NumLock held for a keypad digit): the key, its
    // time and its text tell such presses apart.
    struct PreviewedKey {
        const QEvent* event = nullptr;
        int key = 0;
        quint64 time = 0;
        QString text;
    };
    bool previewed(const QKeyEvent* event) const;
    void markPreviewed(const QKeyEvent* event);
    PreviewedKey previewed_;
};

} // namespace kolva::ui

#include "kolva/platform/ui/dialogs.h"
#include <QAbstractButton>

template <typename F> void kolva::ui::Form::onClick(QAbstractButton* button, F handler) {
    QObject::connect(button, &QAbstractButton::clicked, this, [handler]() { guarded(handler); });
}
