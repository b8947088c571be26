#pragma once
#include "kolva/platform/db/query.h"
#include "kolva/platform/report/report_model.h"
#include "kolva/platform/text/currency.h"
#include <QDate>
#include <QString>
#include <memory>
#include <stdexcept>

// Helpers shared by the report windows: period texts, rows copied for page reports, amounts.
namespace kolva::reports {

// An hour edit that does not hold a valid time.
class HourError : public std::runtime_error {
public:
    explicit HourError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// "yyyy/mm/dd hh:mm:ss" from a date and an "hh:mm" text; HourError when the text is no time.
QString periodParam(const QDate& date, const QString& hour);
// "yyyy/mm/dd 00:00:00" and "yyyy/mm/dd 23:59:59".
QString dayStart(const QDate& date);
QString dayEnd(const QDate& date);

// The rows of a query, copied (the page report outlives the window's next reading).
std::unique_ptr<report::TableData> tableOf(const db::Query& query);

// "R$ #,##0.00" and "##,###,##0.00".
QString reais(text::Currency value);
QString money(text::Currency value);
// A number from the database as FloatToStr writes it ("2,5", "3").
QString plainNumber(const QVariant& value);

} // namespace kolva::reports
