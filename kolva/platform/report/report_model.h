#pragma once
#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kolva::db {
class Query;
}

// A page report: bands of items over rows of data. Units are points (1/72 inch); an item's
// rectangle is relative to the top-left corner of its band, the band starting at the left margin.
namespace kolva::report {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// Rows with named columns. Column lookups happen once per layout; values by row and column.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    virtual int column(const QString& name) const = 0; // -1 when missing
    virtual QVariant value(int row, int column) const = 0;
};

// Rows held in memory, stored flat (row-major).
class TableData : public DataSource {
public:
    explicit TableData(QStringList columns) : columns_(std::move(columns)) {}
    void reserve(int rows) { values_.reserve(static_cast<qsizetype>(rows) * columns_.size()); }
    void addRow(const QVariantList& values);
    // The rows of a table with the same columns, after these.
    void append(const TableData& other);
    int rowCount() const override { return columns_.isEmpty() ? 0 : int(values_.size() / columns_.size()); }
    int column(const QString& name) const override { return int(columns_.indexOf(name)); }
    QVariant value(int row, int column) const override {
        return values_[qsizetype(row) * columns_.size() + column];
    }

private:
    QStringList columns_;
    QVariantList values_;
};

// The rows of an executed query (kept by reference: the query must outlive the layout).
class QueryData : public DataSource {
public:
    explicit QueryData(const db::Query& query) : query_(query) {}
    int rowCount() const override;
    int column(const QString& name) const override;
    QVariant value(int row, int column) const override;

private:
    const db::Query& query_;
};

struct Font {
    double size = 9;
    bool bold = false;
    bool underline = false;
};

// A label's text, a memo's and a field's of a text value that do not fit their box's width wrap
// in it, and the band grows with them.
enum class ItemKind {
    Label,     // text: the label's text
    Field,     // text: the column; format: the display format
    Memo,      // text: the column; always printed as lines from the top of its box
    Sum,       // text: the column summed over the band's scope (group, section or report)
    PrintDate, // format: the date pattern of the print date-time
    Picture,
    Frame,
    Line, // from the rectangle's top-left to its bottom-right (a horizontal or vertical rule)
};

struct Item {
    ItemKind kind = ItemKind::Label;
    QRectF rect;
    QString text;
    QString format;
    Font font;
    Qt::Alignment align = Qt::AlignLeft;
    QImage picture;
    double penWidth = 0.75;

    static Item label(QRectF rect, QString text, Font font = {}, Qt::Alignment align = Qt::AlignLeft);
    static Item field(QRectF rect, QString column, QString format = {}, Font font = {},
                      Qt::Alignment align = Qt::AlignLeft);
    static Item memo(QRectF rect, QString column, Font font = {});
    static Item sum(QRectF rect, QString column, QString format, Font font = {},
                    Qt::Alignment align = Qt::AlignRight);
    static Item printDate(QRectF rect, QString format, Font font = {}, Qt::Alignment align = Qt::AlignLeft);
    static Item image(QRectF rect, QImage image);
    static Item frame(QRectF rect, double penWidth = 0.75);
    static Item hline(double x, double y, double width, double penWidth = 0.75);
    static Item vline(double x, double y, double height, double penWidth = 0.75);
};

struct Band {
    double height = 0;
    std::vector<Item> items;
    bool empty() const { return height <= 0 && items.empty(); }
};

// A break on a column's value: the header before the first row of each run, the footer after
// its last row. A group kept together starts a new page when it does not fit on the current one.
// A group that repeats its header prints a short form of it at the top of each page it goes on
// to: the continuation band when there is one, else the header; either only as far as its first
// lines fit a fifth of the page, so that the page keeps room for the group's rows. On the pages
// that go on with the header itself (its rows not begun), the short form is the header's
// continuation band when there is one, else the same.
struct Group {
    QString column;
    Band header;
    Band footer;
    bool keepTogether = true;
    bool repeatHeader = false;
    Band continuation;
    Band headerContinuation;
};

// One chained sub-report: printed after the previous one, with its own rows.
struct Section {
    const DataSource* data = nullptr; // none: no detail rows
    Band title;                       // once, before the first row
    Band head;                        // column heads: after the title, and again on each new page
    Band detail;                      // once per row
    // A row that goes on to another page goes on there under this short header of it (after the
    // column heads), as far as its first lines fit a fifth of the page.
    Band continuation;
    std::vector<Group> groups; // outermost first
    Band summary;              // once, after the last row; sums cover the section
};

enum class Paper { Letter, A4 };

struct Report {
    Paper paper = Paper::Letter;
    bool landscape = false;
    double margin = 18; // 6.35 mm
    QString fontFamily = QStringLiteral("DejaVu Sans");
    Band title;      // top of the first page
    Band pageHeader; // top of every page (after the title on the first)
    Band pageFooter; // bottom of every page
    std::vector<Section> sections;
    Band summary; // once, after the last section; sums cover every section
    QDateTime printedAt;

    QSizeF pageSize() const; // in points, oriented
};

// An item's text as printed: the value in its display format. Numbers with a numeric format,
// dates and date-times with a date pattern; anything else as text (fractions with a comma).
QString formatValue(const QVariant& value, const QString& format);
// Whether the display format is a date pattern.
bool isDateFormat(const QString& format);

} // namespace kolva::report
