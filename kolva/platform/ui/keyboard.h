#pragma once
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QPushButton;

namespace kolva::ui {

// On-screen keys that type into the focused edit (or the last one that had the focus). The
// keys take no focus themselves; each press reaches the edit as a real key event, so upper-
// case edits, Enter handling and key previews work as with the physical keyboard.
class KeyPad : public QWidget {
    Q_OBJECT
public:
    explicit KeyPad(QWidget* parent = nullptr);
    // Types into this widget instead of the focused one (nullptr: the focused one again).
    void setTarget(QWidget* target) { target_ = target; }
    // The widget that the next key reaches.
    QWidget* target() const;
    // Presses one key as the pad does (a key with text, or Backspace/Enter with none).
    void press(int qtKey, const QString& text = QString());
    // The button that carries this caption (tests press pads through it).
    QPushButton* button(const QString& caption) const;

signals:
    void closeRequested();

protected:
    QPushButton* addKey(QGridLayout* grid, int row, int col, const QString& caption, int qtKey,
                        const QString& text, int colSpan = 1);
    QPushButton* addCloseKey(QGridLayout* grid, int row, int col, int colSpan = 1);

private:
    QPointer<QWidget> target_;
    QPointer<QWidget> lastFocus_;
};

// Digits, comma, Backspace and Enter.
class NumericPad : public KeyPad {
    Q_OBJECT
public:
    explicit NumericPad(QWidget* parent = nullptr);
};

// Letters in QWERTY order, digits, space, comma, point, Backspace and Enter, and "Fechar".
class QwertyPad : public KeyPad {
    Q_OBJECT
public:
    explicit QwertyPad(QWidget* parent = nullptr);
};

// A QWERTY pad in a small window of its own that never takes the focus.
class KeyboardWindow : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardWindow(QWidget* parent = nullptr);
    QwertyPad* pad() const { return pad_; }

private:
    QwertyPad* pad_;
};

} // namespace kolva::ui
