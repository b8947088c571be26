#include "kolva/platform/report/paint.h"
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace kolva::report {

void scaleToPoints(QPainter& painter) {
    const QPaintDevice* device = painter.device();
    painter.scale(device->logicalDpiX() / 72.0, device->logicalDpiY() / 72.0);
}

void paintPage(QPainter& painter, const Layout& layout, int page) {
    const double dpi = painter.device()->logicalDpiY();
    const std::vector<PlacedItem> items = layout.items(page);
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
            painter.setFont(layout.font(item.font, dpi));
            int flags = int(item.align) | Qt::TextDontClip;
            if (item.kind == ItemKind::Memo)
                flags |= Qt::TextWordWrap | Qt::AlignTop;
            else if (!(item.align & Qt::AlignVertical_Mask))
                flags |= Qt::AlignVCenter;
            painter.drawText(p.rect, flags, p.text);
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
