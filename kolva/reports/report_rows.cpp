/*
 * Builds the texts and tables the report windows hand to their queries and page reports: period
 * bounds written as "yyyy/MM/dd HH:mm:ss", a query's rows copied into a table, and amounts put
 * through the text formatting helpers.
 */
#include "kolva/reports/report_rows.h"
#include "kolva/platform/text/format.h"
#include "kolva/sale/caixa_totais.h"
#include <QTime>

namespace kolva::reports {

QString periodParam(const QDate& date, const QString& hour) {
    // The hour is trimmed and must match HH:mm; seconds are always written as 00, so " 09:30 "
    // gives "<date> 09:30:00".
    const QTime t = QTime::fromString(hour.trimmed(), QStringLiteral("HH:mm"));
    if (!t.isValid())
        throw HourError(
            QStringLiteral("Hora inválida: \"%1\". Informe a hora no formato hh:mm.").arg(hour.trimmed()));
    return date.toString(QStringLiteral("yyyy/MM/dd ")) + t.toString(QStringLiteral("HH:mm:ss"));
}

QString dayStart(const QDate& date) {
    return date.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 00:00:00");
}

// With dayStart, this covers a whole day to the second when both ends are bound as included.
QString dayEnd(const QDate& date) {
    return date.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 23:59:59");
}

std::unique_ptr<report::TableData> tableOf(const db::Query& query) {
    QStringList columns;
    // Names come from the query's record and cells are copied by position, so the table keeps the
    // query's column order.
    for (int c = 0; c < query.columnCount(); ++c)
        columns << query.record().fieldName(c);
    auto table = std::make_unique<report::TableData>(columns);
    table->reserve(query.recordCount());
    for (int r = 0; r < query.recordCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < query.columnCount(); ++c)
            row << query.at(r, c);
        table->addRow(row);
    }
    return table;
}

QString reais(text::Currency value) {
    return text::formatFloat(QStringLiteral("R$ #,##0.00"), value);
}

QString money(text::Currency value) {
    return text::formatFloat(QStringLiteral("##,###,##0.00"), value);
}

QString plainNumber(const QVariant& value) {
    return text::floatToStr(sale::moneyOf(value));
}

} // namespace kolva::reports
