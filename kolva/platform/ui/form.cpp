#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/placement.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>

namespace kolva::ui {

namespace {
// An edit reached from the keyboard (Tab, or the focus moved by a window's own Enter chain) has
// its whole text selected, so that typing replaces it ("0,00" in a price edit); an edit with an
// input mask gets its cursor at the start instead, so that typing fills it from there, and keeps
// it there until it is typed in or clicked, also when the window fills it after focusing it
// (setText leaves the cursor at the end, where a full mask takes nothing). The same holds for
// the edit that gets the focus back once a message box is answered: its window had no keyboard
// when the focus was put there, so it arrives with the window's activation. A click places the
// cursor as usual.
//
// Item views give Tab and Ctrl+Tab back to the window, which moves the focus on: a grid that is
// not editing a cell does not keep the keyboard. Multi-line text boxes do the same: Tab never types
// a tab character into them, and Ctrl+Tab moves on as Tab does instead of reaching a page control
// around them (whose page change would leave what was typed behind).
//
// A click to the right of what was typed in a masked edit puts the cursor right after the last
// typed character: at the end of the mask the typing that follows would be dropped.
//
// A button that a window's code gives the focus (an Enter chain ending on "Confirmar") shows the
// focus frame that Tab would give it: Enter presses it.
//
// A list (item view) that has the focus while its window is worked from the keyboard is framed
// in the highlight colour: the style marks it only by a faint outline of its current cell, and not
// at all when the list is empty. The frame is a child of the list, shaped to its edge and kept over
// its headers and scroll bars (which would cover a frame the list drew itself); it takes no click,
// and the list's parent is never told of it, so no layout or splitter adopts it and the window
// around the list never changes.
class ListFocusFrame : public QWidget {
public:
    static void update(QAbstractItemView* view, bool focused) {
        auto* frame = dynamic_cast<ListFocusFrame*>(view->property(Property).value<QObject*>());
        const bool shown = focused && view->window()->testAttribute(Qt::WA_KeyboardFocusChange) &&
                           view->window()->windowType() != Qt::Popup;
        if (!shown) {
            if (frame) frame->hide();
            return;
        }
        if (!frame) frame = new ListFocusFrame(view);
        frame->follow();
        frame->show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (isHidden()) return false;
        // The list lays out its scroll bars by raising them, and a child it gets later (a corner
        // widget, a new viewport) comes on top: either would cover the frame.
        if (watched == parent() ? event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded
                                : event->type() == QEvent::ZOrderChange)
            follow();
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor colour = parentWidget()->palette().color(QPalette::Active, QPalette::Highlight);
        const int w = width(), h = height(), t = Thickness;
        p.fillRect(0, 0, w, t, colour);
        p.fillRect(0, h - t, w, t, colour);
        p.fillRect(0, 0, t, h, colour);
        p.fillRect(w - t, 0, t, h, colour);
    }

private:
    static constexpr const char* Property = "kolvaListFocusFrame";
    static constexpr int Thickness = 2;
    explicit ListFocusFrame(QAbstractItemView* view) {
        setAttribute(Qt::WA_NoChildEventsForParent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setParent(view);
        view->setProperty(Property, QVariant::fromValue<QObject*>(this));
        view->installEventFilter(this);
    }
    void follow() {
        QWidget* view = parentWidget();
        const QRect edge = view->rect();
        setGeometry(edge);
        setMask(QRegion(edge).subtracted(edge.adjusted(Thickness, Thickness, -Thickness, -Thickness)));
        for (QObject* sibling : view->children())
            if (sibling != this && sibling->isWidgetType()) sibling->installEventFilter(this);
        raise();
    }
};

class KeyboardEntrySelects : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Polish:
            if (auto* view = qobject_cast<QAbstractItemView*>(watched)) view->setTabKeyNavigation(false);
            if (auto* plain = qobject_cast<QPlainTextEdit*>(watched)) plain->setTabChangesFocus(true);
            if (auto* rich = qobject_cast<QTextEdit*>(watched)) rich->setTabChangesFocus(true);
            return false;
        case QEvent::Show:
            if (qobject_cast<QMessageBox*>(watched)) boxShown_ = true;
            return false;
        case QEvent::KeyPress:
            if (watched == entered_) entered_ = nullptr;
            return ctrlTabMovesOn(watched, static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonRelease:
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) keepTypingAfterClick(edit);
            return false;
        case QEvent::MouseButtonPress:
            if (watched == entered_) entered_ = nullptr;
            return false;
        case QEvent::FocusOut:
            if (watched == entered_) entered_ = nullptr;
            if (auto* view = qobject_cast<QAbstractItemView*>(watched)) ListFocusFrame::update(view, false);
            return false;
        case QEvent::FocusIn:
            if (auto* view = qobject_cast<QAbstractItemView*>(watched)) ListFocusFrame::update(view, true);
            break;
        default:
            return false;
        }
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The first widget outside a box that the focus comes back to with its window's activation.
        const bool afterBox = boxShown_ && reason == Qt::ActiveWindowFocusReason && watched->isWidgetType() &&
                              !qobject_cast<QMessageBox*>(static_cast<QWidget*>(watched)->window());
        if (afterBox) boxShown_ = false;
        if (reason == Qt::OtherFocusReason)
            if (auto* button = qobject_cast<QAbstractButton*>(watched))
                button->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
            reason != Qt::OtherFocusReason && !afterBox)
            return false;
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            if (edit->isReadOnly()) return false;
            if (edit->inputMask().isEmpty()) {
                edit->selectAll();
            } else {
                if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
                    edit->setCursorPosition(0); // Qt does so itself for Tab
                keepAtStart(edit);
            }
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(watched)) {
            if (!spin->isReadOnly()) spin->selectAll();
        }
        return false;
    }

private:
    static bool ctrlTabMovesOn(QObject* watched, QKeyEvent* key) {
        if (!(key->modifiers() & Qt::ControlModifier) ||
            (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab))
            return false;
        // While a cell is edited the keys go to its editor, not to the view.
        if (!qobject_cast<QAbstractItemView*>(watched) && !qobject_cast<QPlainTextEdit*>(watched) &&
            !qobject_cast<QTextEdit*>(watched))
            return false;
        QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ControlModifier);
        QCoreApplication::sendEvent(watched, &plain);
        return true;
    }

    static void keepTypingAfterClick(QLineEdit* edit) {
        if (edit->inputMask().isEmpty() || edit->hasSelectedText()) return;
        const int next = nextToType(edit->inputMask(), edit->displayText());
        if (edit->cursorPosition() > next) edit->setCursorPosition(next);
    }

    // The place of a masked edit that takes the character typed after the last one typed: the mask's
    // separators and blanks do not count, and the cursor never rests on a separator (Qt would move
    // it back onto the last typed character). `mask` is as QLineEdit::inputMask answers it: the
    // mask, then ";" and the blank character, both left out when the blank is a space (the mask
    // itself never holds a ";"). The start of the mask's first input when nothing is typed.
    static int nextToType(const QString& mask, const QString& shown) {
        const qsizetype semicolon = mask.indexOf(u';');
        const QChar blank = semicolon >= 0 && semicolon + 1 < mask.size() ? mask[semicolon + 1] : QChar(u' ');
        const QStringView m = QStringView(mask).left(semicolon >= 0 ? semicolon : mask.size());
        QList<bool> takesTyping;
        int end = 0;
        for (qsizetype i = 0; i < m.size() && takesTyping.size() < shown.size(); ++i) {
            const QChar c = m[i];
            if (c == u'>' || c == u'<' || c == u'!' || c == u'[' || c == u']' || c == u'{' || c == u'}')
                continue; // no place of its own
            const bool input = c != u'\\' && QStringView(u"AaNnXx90Dd#HhBb").contains(c);
            if (c == u'\\') ++i; // an escaped separator
            if (input && shown[takesTyping.size()] != blank) end = int(takesTyping.size()) + 1;
            takesTyping << input;
        }
        while (end < takesTyping.size() && !takesTyping[end])
            ++end;
        return end;
    }

    // Until it is typed in or clicked, the cursor of a masked edit just entered goes back to its
    // start whenever the window's code moves it.
    void keepAtStart(QLineEdit* edit) {
        entered_ = edit;
        if (edit->property(KeepsStart).toBool()) return;
        edit->setProperty(KeepsStart, true);
        connect(edit, &QLineEdit::cursorPositionChanged, this, [this, edit](int, int now) {
            if (entered_ == edit && now != 0 && !edit->hasSelectedText()) edit->setCursorPosition(0);
        });
    }
    static constexpr const char* KeepsStart = "kolvaKeepsStart";

    // A message box was shown and the focus has not come back to another window yet.
    bool boxShown_ = false;
    QPointer<QLineEdit> entered_;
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

void Form::activateInFront() {
    raise();
    const QRect area = isMaximized() ? screen()->availableGeometry() : frameGeometry();
    Form* front = this;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* over = qobject_cast<Form*>(w);
        const bool inFront = over && over != this && over->isVisible() && !over->isMinimized() &&
                             over->isEnabled() && over->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                             over->frameGeometry().intersects(area);
        if (inFront && (front == this || over->activated_ > front->activated_)) front = over;
    }
    // This one first all the same, so that the window manager gives it the keys back when the one in
    // front goes. Coming back from minimised, the window manager activates it as it shows it: asked
    // for here, its activation would wait until then and come after the one in front.
    if (front == this || (windowHandle() && windowHandle()->isExposed())) activateWindow();
    if (front == this) return;
    front->raise();
    front->activateWindow();
}

void Form::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        static quint64 activations = 0;
        activated_ = ++activations;
    }
    QDialog::changeEvent(event);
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
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter presses a focused button, as Space does.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            if (auto* button = qobject_cast<QPushButton*>(watched); button && button->isEnabled()) {
                if (!key->isAutoRepeat()) button->click();
                return true;
            }
        if (enterMovesFocus_ && enter &&
            (qobject_cast<QLineEdit*>(watched) || qobject_cast<QAbstractSpinBox*>(watched) ||
             qobject_cast<QComboBox*>(watched))) {
            focusNextChild();
            return true;
        }
        // Qt answers Enter in an edit with an input mask only once the mask is complete; an empty
        // or partly typed one moves on as well, and the window's own checks judge it when saved.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            if (auto* edit = qobject_cast<QLineEdit*>(watched);
                edit && !edit->inputMask().isEmpty() && !edit->hasAcceptableInput()) {
                emit edit->returnPressed();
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

// The window manager's own show and hide (a restore from minimised, a minimise) are spontaneous:
// the window goes on as it was left, so only the program's show and hide run FormShow and FormHide.
void Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    guarded([this] { FormShow(); });
    // Wherever the window was put, none of it runs off the screen.
    if (isWindow() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        placeWithinScreen(*this, frameGeometry().topLeft());
}

void Form::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) guarded([this] { FormHide(); });
}

} // namespace kolva::ui
