#pragma once
#include "kolva/platform/report/layout.h"

class QFontMetricsF;
class QPainter;
class QPagedPaintDevice;

namespace kolva::report {

// Scales the painter so that one unit is one point on its device.
void scaleToPoints(QPainter& painter);
// Where a text item's text lands when painted with the metrics of its font (in points).
QRectF textBox(const Layout& layout, const PlacedItem& item, const QFontMetricsF& metrics);
// Paints one page of the layout; the painter works in points (see scaleToPoints).
void paintPage(QPainter& painter, const Layout& layout, int page);
// Sets the paper of a PDF writer or printer to the report's (no margins: the layout has them).
void setupPage(QPagedPaintDevice& device, const Report& report);

// Lays out and writes the report as a PDF file, replacing the file only when the whole
// document was written. Throws ReportError with the reason.
void writePdf(const Layout& layout, const QString& fileName);

} // namespace kolva::report
