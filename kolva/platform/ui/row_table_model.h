#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/report/report_model.h"
#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

namespace kolva::ui {

// One shown column of a RowTableModel. A column with `update` is editable: each edit runs
// that one statement with :VALOR and the row's :COD bound.
struct GridColumn {
    enum Kind { Text, Number, Check };
    QString field;
    QString header;
    Kind kind = Text;
    QString pattern;                            // Number: a formatFloat pattern such as "#,##0.00"
    QString checkedValue = QStringLiteral("S"); // Check: the stored value shown ticked
    QString uncheckedValue = QStringLiteral("N");
    std::optional<db::Sql> update; // "update t set X=:VALOR where COD=:COD"
    // In place of `update`: stores the value for the row's key itself and answers whether it did
    // (a refusal, told to the user by the writer, leaves the cell as it was).
    std::function<bool(int key, const QVariant& value)> write;
    // Number: a cell editor closed empty, typed in or not, stores 0.
    bool zeroWhenEmpty = false;

    static GridColumn text(QString field, QString header) {
        return make(std::move(field), std::move(header), Text);
    }
    static GridColumn number(QString field, QString header, QString pattern) {
        GridColumn c = make(std::move(field), std::move(header), Number);
        c.pattern = std::move(pattern);
        return c;
    }
    static GridColumn check(QString field, QString header, QString checked, QString unchecked) {
        GridColumn c = make(std::move(field), std::move(header), Check);
        c.checkedValue = std::move(checked);
        c.uncheckedValue = std::move(unchecked);
        return c;
    }
    GridColumn editable(db::Sql sql) && {
        update = std::move(sql);
        return std::move(*this);
    }
    GridColumn editable(std::function<bool(int key, const QVariant& value)> writer) && {
        write = std::move(writer);
        return std::move(*this);
    }
    GridColumn emptyStoresZero() && {
        zeroWhenEmpty = true;
        return std::move(*this);
    }

private:
    static GridColumn make(QString field, QString header, Kind kind) {
        GridColumn c;
        c.field = std::move(field);
        c.header = std::move(header);
        c.kind = kind;
        return c;
    }
};

// A grid's rows read whole from a select and kept flat in memory, with the key of each row
// (the select's COD). Search helpers look at the rows held, never at the database. Check
// columns without `update` are read-only check boxes.
class RowTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowTableModel(std::vector<GridColumn> columns, QObject* parent = nullptr,
                           QString keyField = QStringLiteral("COD"));

    // Runs the select with its parameters and keeps every field of every row.
    void load(db::Connection& connection, const db::Sql& select, const QVariantMap& params = {});
    void clear();

    QVariant value(int row, const QString& field) const;
    // Fields by position, for readers that look a field up once (-1 when missing).
    int fieldIndex(const QString& field) const;
    const QVariant& fieldValue(int row, int fieldIdx) const { return cell(row, fieldIdx); }
    int key(int row) const;
    int rowOfKey(int key) const;
    // The first row whose field begins with (or equals) the text, letter case ignored; -1 if none.
    int findPrefix(const QString& field, const QString& text) const;
    int findEqual(const QString& field, const QString& text) const;
    const GridColumn& column(int col) const { return columns_.at(col); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // One bound UPDATE by the row's key (or the column's writer). A failure is shown to the user and
    // answers false, the cell left as it was: no exception leaves this function, which Qt calls.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    const QVariant& cell(int row, int fieldIdx) const { return cells_[row * fields_.size() + fieldIdx]; }
    int find(const QString& field, const QString& text, bool prefix) const;

    std::vector<GridColumn> columns_;
    QString keyField_;
    QStringList fields_;
    std::vector<int> columnField_; // field index of each shown column
    QVector<QVariant> cells_;      // rows * fields_.size()
    int rows_ = 0;
    int keyIdx_ = -1;
    db::Connection* connection_ = nullptr;
};

// A model's rows as a page report reads them (every field, by name; the model must outlive it).
class RowTableData : public report::DataSource {
public:
    explicit RowTableData(const RowTableModel& rows) : rows_(rows) {}
    int rowCount() const override { return rows_.rowCount(); }
    int column(const QString& name) const override { return rows_.fieldIndex(name); }
    QVariant value(int row, int column) const override { return rows_.fieldValue(row, column); }

private:
    const RowTableModel& rows_;
};

} // namespace kolva::ui
