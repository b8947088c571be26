#include "kolva/platform/ui/upper_edit.h"

namespace kolva::ui {

UpperEdit::UpperEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = cursorPosition();
            setText(upper);
            setCursorPosition(pos);
        }
    });
}

} // namespace kolva::ui
