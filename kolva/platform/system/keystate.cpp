/*
 * Maps Qt key codes to Windows virtual-key codes and tracks which keys the application has seen
 * pressed. The default state is one object, created on the first keyState() call, that filters
 * every event of the application to record presses and releases. setKeyState can put another
 * KeyState in front of it.
 */
#include "kolva/platform/system/keystate.h"
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSet>

namespace kolva::sys {

// Letters, digits and F keys map by offset: for example, Key_F3 gives F1 + 2 = 0x72. Return and
// Enter both give Return.
int virtualKeyOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return vk::F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    default: return 0;
    }
}

namespace {

class ApplicationKeyState : public QObject, public KeyState {
public:
    // The filter is installed only if an application object exists at construction, which is the
    // first keyState() call.
    ApplicationKeyState() {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }

    // Modifiers are asked from the window system at the moment of the call, and the left and right
    // Shift codes both answer with the Shift modifier. Other keys come from the recorded presses.
    bool isDown(int virtualKey) const override {
        const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
        switch (virtualKey) {
        case vk::Shift:
        case vk::LShift:
        case vk::RShift: return mods & Qt::ShiftModifier;
        case vk::Control: return mods & Qt::ControlModifier;
        case vk::Menu: return mods & Qt::AltModifier;
        default: return down_.contains(virtualKey);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeat events are ignored so a held key stays recorded. Keys without a
            // virtual-key code are not recorded.
            if (!key->isAutoRepeat()) {
                if (const int code = virtualKeyOf(key->key())) {
                    if (event->type() == QEvent::KeyPress)
                        down_.insert(code);
                    else
                        down_.remove(code);
                }
            }
        } else if (event->type() == QEvent::ApplicationDeactivate) {
            // Releases made while another application has focus never arrive, so every recorded
            // key is forgotten when the application loses focus.
            down_.clear();
        }
        // Events always pass on; the filter only watches them.
        return QObject::eventFilter(watched, event);
    }

private:
    QSet<int> down_;
};

KeyState* g_state = nullptr;

} // namespace

// An installed replacement wins. With none, the application-wide object is made once and kept for
// the life of the process.
KeyState& keyState() {
    if (g_state)
        return *g_state;
    static ApplicationKeyState* app = new ApplicationKeyState; // lives as long as the process
    return *app;
}

void setKeyState(KeyState* state) { g_state = state; }

} // namespace kolva::sys
