#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/text/currency.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QVector>
#include <optional>
#include <utility>

namespace kolva::db {

// A statement with bound :NAME parameters. A statement that returns rows keeps them all
// in memory, with a current row for navigation and fields read by name. Rows are stored flat:
// the column names once, the values of every row in one array.
class Query {
public:
    Query(Connection& connection, Sql sql);

    // Binds :NAME (given without the colon).
    Query& bind(const QString& name, const QVariant& value);
    // Money and quantities go in as exact decimal numbers with four places.
    Query& bind(const QString& name, text::Currency value);
    Query& exec();
    // A write that must change exactly one row (found rows): any other count undoes the write
    // and throws DbError (NoRow with a Portuguese message, or TooManyRows).
    Query& execOne();
    // As execOne, but a write that reached no row answers false (nothing written) instead of
    // throwing.
    bool execOneOrNone();

    int recordCount() const { return static_cast<int>(rowCount_); }
    bool isEmpty() const { return rowCount_ == 0; }
    bool eof() const { return pos_ >= rowCount_; }
    void first() { pos_ = 0; }
    void next() {
        if (pos_ < rowCount_) ++pos_;
    }
    void prior() {
        if (pos_ > 0) --pos_;
    }
    void last() { pos_ = rowCount_ == 0 ? 0 : rowCount_ - 1; }
    int recNo() const { return static_cast<int>(pos_); }
    void setRecNo(int row) { pos_ = row; }

    // Moves to the first row whose field equals the value (texts compared exactly, or
    // case-insensitively and as a prefix when asked). Answers whether one was found.
    bool locate(const QString& field, const QVariant& value, bool caseInsensitive = false,
                bool partialKey = false);

    bool hasField(const QString& name) const;
    QVariant value(const QString& name) const;
    bool isNull(const QString& name) const { return value(name).isNull(); }
    QString str(const QString& name) const { return value(name).toString(); }
    int toInt(const QString& name) const { return value(name).toInt(); }
    qint64 toInt64(const QString& name) const { return value(name).toLongLong(); }
    double toDouble(const QString& name) const { return value(name).toDouble(); }
    QByteArray bytes(const QString& name) const { return value(name).toByteArray(); }
    // The current row (the bare columns past the last row).
    QSqlRecord record() const;
    // Every row as a record (for short lists).
    QVector<QSqlRecord> rows() const;

    // Direct access by position: the column's index (-1 when missing) and one value.
    int columnIndex(const QString& name) const { return columns_.indexOf(name); }
    int columnCount() const { return columns_.count(); }
    const QVariant& at(qsizetype row, int column) const { return values_[row * columns_.count() + column]; }

    qint64 lastInsertId() const { return lastInsertId_; }
    int rowsAffected() const { return rowsAffected_; }

private:
    void clearRows();
    void readRows(QSqlQuery& q); // the rows of an executed select

    Connection& connection_;
    Sql sql_;
    QVector<std::pair<QString, QVariant>> params_;
    QSqlRecord columns_;
    QVariantList values_; // row-major, columns_.count() values a row
    qsizetype rowCount_ = 0;
    qsizetype pos_ = 0;
    qint64 lastInsertId_ = 0;
    int rowsAffected_ = 0;
};

// The largest value a DECIMAL column of the current database holds (its precision and scale);
// nothing when there is no such column.
std::optional<text::Currency> decimalColumnMax(Connection& connection, const QString& table,
                                               const QString& column);
// A Portuguese refusal naming the field when the value does not fit the DECIMAL column; nothing
// when it fits.
std::optional<QString> outOfColumnRange(Connection& connection, const QString& table, const QString& column,
                                        text::Currency value, const QString& field);

} // namespace kolva::db
