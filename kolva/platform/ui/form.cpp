#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/placement.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace kolva::ui {

namespace {
// An edit reached from the keyboard (Tab, or the focus moved by a window's own Enter chain) has
// its whole text selected, so that typing replaces it ("0,00" in a price edit). A click places
// the cursor as usual; edits with an input mask keep Qt's own cursor rule.
class KeyboardEntrySelects : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::OtherFocusReason)
            return false;
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            if (!edit->isReadOnly() && edit->inputMask().isEmpty()) edit->selectAll();
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(watched)) {
            if (!spin->isReadOnly()) spin->selectAll();
        }
        return false;
    }
};
} // namespace

Form::Form(QWidget* parent) : QDialog(parent) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    static const bool selecting = [] {
        qApp->installEventFilter(new KeyboardEntrySelects(qApp));
        return true;
    }();
    (void)selecting;
}

void Form::showForm() {
    show();
    raise();
    activateWindow();
}

int Form::showModal() {
    modalRun_ = true;
    const int result = dialogs().execModal(*this);
    modalRun_ = false;
    return result;
}

void Form::closeForm(int result) {
    if (modalRun_)
        done(result);
    else
        hide();
}

bool Form::FormKeyDown(QKeyEvent*) {
    return false;
}

void Form::watch(QObject* child) {
    if (!child->isWidgetType()) return;
    child->installEventFilter(this);
    for (QObject* grandChild : child->children())
        watch(grandChild);
}

void Form::childEvent(QChildEvent* event) {
    if (event->added()) watch(event->child());
    QDialog::childEvent(event);
}

bool Form::previewed(const QKeyEvent* event) const {
    return previewed_.event == event && previewed_.key == event->key() && previewed_.time == event->timestamp() &&
           previewed_.text == event->text();
}

void Form::markPreviewed(const QKeyEvent* event) {
    previewed_ = {event, event->key(), event->timestamp(), event->text()};
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) watch(static_cast<QChildEvent*>(event)->child());
    if (event->type() == QEvent::KeyRelease) previewed_ = {};
    // Keys of another top-level window (a message box, a dialog or a pop-up made with this
    // window as parent) belong to that window: its Enter, Space and Esc answer it.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (keyPreview_ && !previewed(key)) {
            markPreviewed(key);
            bool handled = false;
            guarded([&] { handled = FormKeyDown(key); });
            if (handled) return true;
        }
        if (enterMovesFocus_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (qobject_cast<QLineEdit*>(watched) || qobject_cast<QAbstractSpinBox*>(watched) ||
             qobject_cast<QComboBox*>(watched))) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Form::keyPressEvent(QKeyEvent* event) {
    if (keyPreview_ && !previewed(event)) {
        bool handled = false;
        guarded([&] { handled = FormKeyDown(event); });
        if (handled) {
            previewed_ = {};
            return;
        }
    }
    previewed_ = {};
    // Escape and Enter do not close a window by themselves.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    guarded([this] { FormShow(); });
    // Wherever the window was put, none of it runs off the screen.
    if (isWindow() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        placeWithinScreen(*this, frameGeometry().topLeft());
}

void Form::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    guarded([this] { FormHide(); });
}

} // namespace kolva::ui
