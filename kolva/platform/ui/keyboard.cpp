/*
 * On-screen key pads type into another widget by sending it key press and release events. KeyPad
 * remembers the last widget outside itself that had the focus, since its own buttons take none.
 * Its target is an explicitly set target_ first, then the current focus outside the pad, then that
 * remembered widget. NumericPad and QwertyPad lay out their keys in a grid through addKey.
 * KeyboardWindow hosts a QwertyPad in a tool window that stays on top without taking activation,
 * and hides itself when the pad's close key is pressed.
 */
#include "kolva/platform/ui/keyboard.h"
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kolva::ui {

KeyPad::KeyPad(QWidget* parent) : QWidget(parent) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus moving onto a widget inside the pad is ignored, so lastFocus_ keeps naming the
        // widget to type into.
        if (now && !isAncestorOf(now)) lastFocus_ = now;
    });
    if (QWidget* now = QApplication::focusWidget()) lastFocus_ = now;
}

QWidget* KeyPad::target() const {
    if (target_) return target_;
    QWidget* focus = QApplication::focusWidget();
    if (focus && !isAncestorOf(focus)) return focus;
    return lastFocus_;
}

void KeyPad::press(int qtKey, const QString& text) {
    QWidget* to = target();
    if (!to) return;
    // The press may lead to the target being deleted; the QPointer then turns null and the release
    // is skipped.
    QPointer<QWidget> guard(to);
    QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(to, &down);
    if (guard) {
        QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(to, &up);
    }
}

QPushButton* KeyPad::button(const QString& caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

QPushButton* KeyPad::addKey(QGridLayout* grid, int row, int col, const QString& caption, int qtKey,
                            const QString& text, int colSpan) {
    auto* b = new QPushButton(caption, this);
    // The key takes no focus, so a click leaves the focus on the widget being typed into.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(40, 40);
    b->setAutoDefault(false);
    grid->addWidget(b, row, col, 1, colSpan);
    connect(b, &QPushButton::clicked, this, [this, qtKey, text] { press(qtKey, text); });
    return b;
}

QPushButton* KeyPad::addCloseKey(QGridLayout* grid, int row, int col, int colSpan) {
    auto* b = new QPushButton(QStringLiteral("Fechar"), this);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(40, 40);
    b->setAutoDefault(false);
    grid->addWidget(b, row, col, 1, colSpan);
    connect(b, &QPushButton::clicked, this, &KeyPad::closeRequested);
    return b;
}

namespace {
int keyOf(QChar c) {
    // Letters map by their capital, so 'q' gives Key_A + 16, which is Key_Q; characters not
    // handled here give 0.
    if (c.isLetter()) return Qt::Key_A + (c.toUpper().unicode() - 'A');
    if (c.isDigit()) return Qt::Key_0 + (c.unicode() - '0');
    if (c == QLatin1Char(',')) return Qt::Key_Comma;
    if (c == QLatin1Char('.')) return Qt::Key_Period;
    return 0;
}
} // namespace

NumericPad::NumericPad(QWidget* parent) : KeyPad(parent) {
    auto* grid = new QGridLayout(this);
    grid->setSpacing(2);
    const char* rows[] = {"789", "456", "123"};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const QString t(QLatin1Char(rows[r][c]));
            addKey(grid, r, c, t, keyOf(t.at(0)), t);
        }
    addKey(grid, 3, 0, QStringLiteral("0"), Qt::Key_0, QStringLiteral("0"));
    addKey(grid, 3, 1, QStringLiteral(","), Qt::Key_Comma, QStringLiteral(","));
    // Backspace carries no text, so the receiving edit acts on the key code alone.
    addKey(grid, 3, 2, QStringLiteral("←"), Qt::Key_Backspace, QString());
    // Enter spans all three columns, and its text is a carriage return, as a real Return key
    // gives.
    addKey(grid, 4, 0, QStringLiteral("Enter"), Qt::Key_Return, QStringLiteral("\r"), 3);
}

QwertyPad::QwertyPad(QWidget* parent) : KeyPad(parent) {
    auto* grid = new QGridLayout(this);
    grid->setSpacing(2);
    const QString rows[] = {QStringLiteral("1234567890"), QStringLiteral("QWERTYUIOP"),
                            QStringLiteral("ASDFGHJKL"), QStringLiteral("ZXCVBNM,.")};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QChar ch = rows[r].at(c);
            // Letters go in as typed small letters: the edits decide on capitals.
            const QString text = ch.isLetter() ? QString(ch.toLower()) : QString(ch);
            addKey(grid, r, c, QString(ch), keyOf(ch), text);
        }
    addKey(grid, 2, 9, QStringLiteral("←"), Qt::Key_Backspace, QString());
    addKey(grid, 3, 9, QStringLiteral("Enter"), Qt::Key_Return, QStringLiteral("\r"));
    addKey(grid, 4, 0, QStringLiteral("Espaço"), Qt::Key_Space, QStringLiteral(" "), 7);
    addCloseKey(grid, 4, 7, 3);
}

KeyboardWindow::KeyboardWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("Teclado"));
    setWindowTitle(QStringLiteral("Teclado"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    pad_ = new QwertyPad(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pad_);
    connect(pad_, &KeyPad::closeRequested, this, &QWidget::hide);
}

} // namespace kolva::ui
