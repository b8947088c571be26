#pragma once
#include <QPoint>
#include <QRect>

class QWidget;

namespace kolva::ui {

// Where a window of `size` (frame included) goes when asked for `topLeft`: shifted as little as
// needed to lie inside `available`; one larger than `available` keeps its top-left corner inside.
QRect fitInside(const QRect& available, QPoint topLeft, QSize size);

// Every pop-up window is placed through these two, so that none runs off the screen: the
// available geometry (without panels and task bars) of the screen under the asked position,
// or of the window's own screen.
void placeWithinScreen(QWidget& window, QPoint topLeft);
// Centred on `area` (the screen's available geometry when empty).
void centreWithinScreen(QWidget& window, const QRect& area = QRect());

} // namespace kolva::ui
