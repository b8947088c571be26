#include "kolva/platform/report/paint.h"
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <deque>

namespace kolva::report {

void scaleToPoints(QPainter& painter) {
    const QPaintDevice* device = painter.device();
    painter.scale(device->logicalDpiX() / 72.0, device->logicalDpiY() / 72.0);
}

namespace {

// The fonts of a page with their metrics, made once per font.
class Fonts {
public:
    Fonts(const Layout& layout, QPaintDevice* device) : layout_(layout), device_(device) {}
    const std::pair<QFont, QFontMetricsF>& operator()(const Font& f) {
        for (const auto& [key, entry] : entries_)
            if (key.size == f.size && key.bold == f.bold && key.underline == f.underline) return entry;
        const QFont font = layout_.font(f, device_->logicalDpiY());
        entries_.push_back({f, {font, QFontMetricsF(font, device_)}});
        return entries_.back().second;
    }

private:
    const Layout& layout_;
    QPaintDevice* device_;
    std::deque<std::pair<Font, std::pair<QFont, QFontMetricsF>>> entries_; // stable references
};

// Where one line of text aligned in its box starts, without a text layout (the common case, and
// the fast one): the text is measured only when it is not left-aligned.
QPointF lineTopLeft(const PlacedItem& p, const QFontMetricsF& fm) {
    const QRectF& r = p.rect;
    const Qt::Alignment align = p.item->align;
    double x = r.left();
    if (align & (Qt::AlignRight | Qt::AlignHCenter)) {
        const double w = fm.horizontalAdvance(p.text);
        x = align & Qt::AlignRight ? r.right() - w : r.left() + (r.width() - w) / 2;
    }
    double top;
    if (align & Qt::AlignTop)
        top = r.top();
    else if (align & Qt::AlignBottom)
        top = r.bottom() - fm.descent() - fm.ascent();
    else
        top = r.top() + (r.height() - fm.ascent() - fm.descent()) / 2;
    return {x, top};
}

// A text's lines (broken by the layout) one under another, a line step apart.
template <typename Visit>
void textLines(const Layout& layout, const PlacedItem& p, const QFontMetricsF& fm, Visit visit) {
    const double step = layout.lineStep(p.item->font);
    const Qt::Alignment align = p.item->align;
    double top = p.rect.top();
    for (const QString& line : p.text.split(QLatin1Char('\n'))) {
        const double w = fm.horizontalAdvance(line);
        double x = p.rect.left();
        if (align & Qt::AlignRight)
            x = p.rect.right() - w;
        else if (align & Qt::AlignHCenter)
            x = p.rect.left() + (p.rect.width() - w) / 2;
        visit(line, QRectF(x, top, w, fm.ascent() + fm.descent()));
        top += step;
    }
}

} // namespace

QRectF textBox(const Layout& layout, const PlacedItem& p, const QFontMetricsF& fm) {
    if (p.byLines) {
        QRectF box;
        textLines(layout, p, fm,
                  [&](const QString&, const QRectF& r) { box = box.isNull() ? r : box.united(r); });
        return box;
    }
    return QRectF(lineTopLeft(p, fm), QSizeF(fm.horizontalAdvance(p.text), fm.ascent() + fm.descent()));
}

void paintPage(QPainter& painter, const Layout& layout, int page) {
    const std::vector<PlacedItem> items = layout.items(page);
    Fonts fonts(layout, painter.device());
    const QFont* current = nullptr;
    painter.save();
    painter.setPen(QPen(Qt::black, 0.75));
    painter.setBrush(Qt::NoBrush);
    for (const PlacedItem& p : items) {
        const Item& item = *p.item;
        switch (item.kind) {
        case ItemKind::Picture:
            if (!item.picture.isNull()) {
                // Keep the picture's proportions inside its box.
                QSizeF size = QSizeF(item.picture.size()).scaled(p.rect.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(p.rect.topLeft(), size), item.picture);
            }
            break;
        case ItemKind::Frame:
            painter.setPen(QPen(Qt::black, item.penWidth));
            painter.drawRect(p.rect);
            break;
        case ItemKind::Line:
            painter.setPen(QPen(Qt::black, item.penWidth));
            painter.drawLine(p.rect.topLeft(), p.rect.bottomRight());
            break;
        default: {
            if (p.text.isEmpty()) break;
            painter.setPen(Qt::black);
            const auto& [font, metrics] = fonts(item.font);
            if (current != &font) {
                painter.setFont(font);
                current = &font;
            }
            if (p.byLines)
                textLines(layout, p, metrics, [&](const QString& line, const QRectF& r) {
                    painter.drawText(r.topLeft() + QPointF(0, metrics.ascent()), line);
                });
            else
                painter.drawText(lineTopLeft(p, metrics) + QPointF(0, metrics.ascent()), p.text);
        }
        }
    }
    painter.restore();
}

void setupPage(QPagedPaintDevice& device, const Report& report) {
    const QPageSize size(report.paper == Paper::Letter ? QPageSize::Letter : QPageSize::A4);
    device.setPageLayout(QPageLayout(size, report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
}

void writePdf(const Layout& layout, const QString& fileName) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(fileName, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Kolva"));
        writer.setResolution(1200);
        setupPage(writer, layout.report());
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("Não foi possível gerar o PDF %1.").arg(fileName));
        scaleToPoints(painter);
        for (int page = 0; page < layout.pageCount(); ++page) {
            if (page > 0) writer.newPage();
            paintPage(painter, layout, page);
        }
        painter.end();
    }
    if (!file.commit())
        throw ReportError(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(fileName, file.errorString()));
}

} // namespace kolva::report
