#pragma once

namespace kolva::sys {

// Windows virtual-key codes (the database keeps shortcut keys in this numbering).
namespace vk {
inline constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
                     Escape = 0x1B, Space = 0x20, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28,
                     Insert = 0x2D, Delete = 0x2E, F1 = 0x70, LShift = 0xA0, RShift = 0xA1;
}

// Whether a key is held down now, by Windows virtual-key code.
class KeyState {
public:
    virtual ~KeyState() = default;
    virtual bool isDown(int virtualKey) const = 0;
};

// The program's key state: the keys the application has seen pressed and not yet released,
// and the modifiers as the window system reports them. Tests install a fake with setKeyState.
KeyState& keyState();
void setKeyState(KeyState* state);

// The virtual-key code of a Qt key (0 when there is none).
int virtualKeyOf(int qtKey);

} // namespace kolva::sys
