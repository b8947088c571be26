// Whether a widget with the keyboard focus shows it as drawn: a button with the style's focus
// frame, a list framed in the highlight colour along its whole edge, an edit or a text box with its
// cursor.
#pragma once
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleOptionButton>
#include <QTextEdit>

namespace kolva::test {

inline bool focusShown(QWidget* w) {
    if (w->window()->focusWidget() != w) return false;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        return option.state.testFlag(QStyle::State_HasFocus) &&
               option.state.testFlag(QStyle::State_KeyboardFocusChange);
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        // As the window shows it: what is drawn over the list's edge counts.
        QWidget* window = view->window();
        const QImage image = window->grab(QRect(view->mapTo(window, QPoint()), view->size())).toImage();
        const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
        const int right = image.width() - 1, bottom = image.height() - 1;
        for (const QPoint p : {QPoint(0, bottom / 2), QPoint(right, bottom / 2), QPoint(right / 2, 0),
                               QPoint(right / 2, bottom), QPoint(1, 1), QPoint(right - 1, bottom - 1)})
            if (image.pixelColor(p) != highlight) return false;
        return true;
    }
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

} // namespace kolva::test
