#include "kolva/platform/report/report_model.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"

namespace kolva::report {

void TableData::addRow(const QVariantList& values) {
    if (values.size() != columns_.size())
        throw ReportError(
            QStringLiteral("Linha com %1 valores para %2 colunas.").arg(values.size()).arg(columns_.size()));
    values_.append(values);
}

void TableData::append(const TableData& other) {
    if (other.columns_ != columns_)
        throw ReportError(QStringLiteral("Linhas de outras colunas: %1 em vez de %2.")
                              .arg(other.columns_.join(QLatin1Char(',')), columns_.join(QLatin1Char(','))));
    values_.append(other.values_);
}

int QueryData::rowCount() const {
    return query_.recordCount();
}

int QueryData::column(const QString& name) const {
    return query_.columnIndex(name);
}

QVariant QueryData::value(int row, int column) const {
    return query_.at(row, column);
}

Item Item::label(QRectF rect, QString text, Font font, Qt::Alignment align) {
    Item i;
    i.kind = ItemKind::Label;
    i.rect = rect;
    i.text = std::move(text);
    i.font = font;
    i.align = align;
    return i;
}

Item Item::field(QRectF rect, QString column, QString format, Font font, Qt::Alignment align) {
    Item i = label(rect, std::move(column), font, align);
    i.kind = ItemKind::Field;
    i.format = std::move(format);
    return i;
}

Item Item::memo(QRectF rect, QString column, Font font) {
    Item i = label(rect, std::move(column), font);
    i.kind = ItemKind::Memo;
    return i;
}

Item Item::sum(QRectF rect, QString column, QString format, Font font, Qt::Alignment align) {
    Item i = field(rect, std::move(column), std::move(format), font, align);
    i.kind = ItemKind::Sum;
    return i;
}

Item Item::printDate(QRectF rect, QString format, Font font, Qt::Alignment align) {
    Item i = label(rect, {}, font, align);
    i.kind = ItemKind::PrintDate;
    i.format = std::move(format);
    return i;
}

Item Item::image(QRectF rect, QImage image) {
    Item i;
    i.kind = ItemKind::Picture;
    i.rect = rect;
    i.picture = std::move(image);
    return i;
}

Item Item::frame(QRectF rect, double penWidth) {
    Item i;
    i.kind = ItemKind::Frame;
    i.rect = rect;
    i.penWidth = penWidth;
    return i;
}

Item Item::hline(double x, double y, double width, double penWidth) {
    Item i = frame(QRectF(x, y, width, 0), penWidth);
    i.kind = ItemKind::Line;
    return i;
}

Item Item::vline(double x, double y, double height, double penWidth) {
    Item i = frame(QRectF(x, y, 0, height), penWidth);
    i.kind = ItemKind::Line;
    return i;
}

QSizeF Report::pageSize() const {
    const QSizeF portrait = paper == Paper::Letter ? QSizeF(612, 792) : QSizeF(595, 842);
    return landscape ? portrait.transposed() : portrait;
}

bool isDateFormat(const QString& format) {
    return format.contains(QLatin1String("dd"), Qt::CaseInsensitive) ||
           format.contains(QLatin1String("yy"), Qt::CaseInsensitive) ||
           format.contains(QLatin1String("hh"), Qt::CaseInsensitive);
}

QString formatValue(const QVariant& value, const QString& format) {
    if (value.isNull()) return {};
    if (format.isEmpty()) {
        if (value.typeId() == QMetaType::QDate) return text::formatDate(value.toDate());
        if (value.typeId() == QMetaType::QDateTime)
            return text::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), value.toDateTime());
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return text::floatToStr(value.toDouble());
        return value.toString();
    }
    if (isDateFormat(format)) {
        QDateTime dt = value.toDateTime();
        if (!dt.isValid() && value.typeId() == QMetaType::QString)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        return dt.isValid() ? text::formatDateTime(format, dt) : value.toString();
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? text::formatFloat(format, number) : value.toString();
}

} // namespace kolva::report
