#include "kolva/platform/ui/placement.h"
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kolva::ui {

namespace {

QRect availableAt(const QWidget& window, QPoint point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The window's outer size: its frame once the window manager has given it one.
QSize outerSize(const QWidget& window) {
    const QSize frame = window.frameGeometry().size();
    return frame.isValid() && window.isVisible() ? frame.expandedTo(window.size()) : window.size();
}

} // namespace

QRect fitInside(const QRect& available, QPoint topLeft, QSize size) {
    QRect r(topLeft, size);
    if (!available.isValid()) return r;
    if (r.right() > available.right()) r.moveRight(available.right());
    if (r.bottom() > available.bottom()) r.moveBottom(available.bottom());
    if (r.left() < available.left()) r.moveLeft(available.left());
    if (r.top() < available.top()) r.moveTop(available.top());
    return r;
}

void placeWithinScreen(QWidget& window, QPoint topLeft) {
    const QSize size = outerSize(window);
    const QPoint centre = topLeft + QPoint(size.width() / 2, size.height() / 2);
    window.move(fitInside(availableAt(window, centre), topLeft, size).topLeft());
}

void centreWithinScreen(QWidget& window, const QRect& area) {
    const QSize size = outerSize(window);
    const QRect target = area.isValid() ? area : availableAt(window, window.geometry().center());
    placeWithinScreen(window, target.center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace kolva::ui
