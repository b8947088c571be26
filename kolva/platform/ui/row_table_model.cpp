#include "kolva/platform/ui/row_table_model.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/dialogs.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kolva::ui {

namespace {
// Dates read "dd/mm/yyyy" (with the time when there is one), never the driver's ISO text.
QString cellText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate:
        return text::formatDate(v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) return {};
        return dt.time() == QTime(0, 0) ? text::formatDate(dt.date())
                                        : text::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), dt);
    }
    default:
        return v.toString();
    }
}
} // namespace

RowTableModel::RowTableModel(std::vector<GridColumn> columns, QObject* parent, QString keyField)
    : QAbstractTableModel(parent), columns_(std::move(columns)), keyField_(std::move(keyField)) {}

void RowTableModel::load(db::Connection& connection, const db::Sql& select, const QVariantMap& params) {
    // Through the connection's one path: a read after a lost link is repeated on the new one,
    // and a failure is told in Portuguese (or ends the program) as for any other statement.
    QStringList fields;
    QVector<QVariant> cells;
    int rows = 0;
    connection.run(
        [&](QSqlQuery& q) {
            fields.clear();
            cells.clear();
            rows = 0;
            q.setForwardOnly(true);
            if (!q.prepare(select.text())) return db::Connection::Attempt::FailedBeforeSending;
            for (auto it = params.begin(); it != params.end(); ++it)
                q.bindValue(QLatin1Char(':') + it.key(), it.value());
            if (!q.exec()) return db::Connection::Attempt::Failed;
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                fields << rec.fieldName(i);
            const int n = static_cast<int>(fields.size());
            if (const int size = q.size(); size > 0) cells.reserve(qsizetype(size) * n);
            while (q.next()) {
                for (int i = 0; i < n; ++i)
                    cells.append(q.value(i));
                ++rows;
            }
            return q.lastError().isValid() ? db::Connection::Attempt::Failed : db::Connection::Attempt::Done;
        },
        db::Connection::isRepeatable(select.text()));

    beginResetModel();
    connection_ = &connection;
    fields_ = std::move(fields);
    columnField_.clear();
    for (const GridColumn& c : columns_)
        columnField_.push_back(static_cast<int>(fields_.indexOf(c.field)));
    keyIdx_ = static_cast<int>(fields_.indexOf(keyField_));
    cells_ = std::move(cells);
    rows_ = rows;
    endResetModel();
}

void RowTableModel::clear() {
    beginResetModel();
    cells_.clear();
    rows_ = 0;
    endResetModel();
}

int RowTableModel::fieldIndex(const QString& field) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant RowTableModel::value(int row, const QString& field) const {
    const int f = fieldIndex(field);
    if (row < 0 || row >= rows_ || f < 0) return {};
    return cell(row, f);
}

int RowTableModel::key(int row) const {
    if (row < 0 || row >= rows_ || keyIdx_ < 0) return -1;
    return cell(row, keyIdx_).toInt();
}

int RowTableModel::rowOfKey(int key) const {
    for (int r = 0; r < rows_; ++r)
        if (this->key(r) == key) return r;
    return -1;
}

int RowTableModel::find(const QString& field, const QString& text, bool prefix) const {
    const int f = fieldIndex(field);
    if (f < 0) return -1;
    for (int r = 0; r < rows_; ++r) {
        const QString v = cell(r, f).toString();
        if (prefix ? v.startsWith(text, Qt::CaseInsensitive) : v.compare(text, Qt::CaseInsensitive) == 0)
            return r;
    }
    return -1;
}

int RowTableModel::findPrefix(const QString& field, const QString& text) const {
    return find(field, text, true);
}

int RowTableModel::findEqual(const QString& field, const QString& text) const {
    return find(field, text, false);
}

int RowTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int RowTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_) return {};
    const GridColumn& c = columns_[index.column()];
    const int f = columnField_[index.column()];
    if (f < 0) return {};
    const QVariant& v = cell(index.row(), f);
    switch (c.kind) {
    case GridColumn::Check:
        if (role == Qt::CheckStateRole) return v.toString() == c.checkedValue ? Qt::Checked : Qt::Unchecked;
        return {};
    case GridColumn::Number:
        if (role == Qt::DisplayRole)
            return v.isNull() ? QString() : text::formatFloat(c.pattern, v.toDouble());
        if (role == Qt::EditRole)
            return v.isNull() ? QString() : text::formatFloat(QStringLiteral("0.00"), v.toDouble());
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case GridColumn::Text:
        if (role == Qt::DisplayRole || role == Qt::EditRole) return cellText(v);
        return {};
    }
    return {};
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < int(columns_.size()))
        return columns_[section].header;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RowTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || (!columns_[index.column()].update && !columns_[index.column()].write)) return f;
    return columns_[index.column()].kind == GridColumn::Check ? f | Qt::ItemIsUserCheckable
                                                              : f | Qt::ItemIsEditable;
}

bool RowTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rows_ || !connection_) return false;
    const GridColumn& c = columns_[index.column()];
    const int f = columnField_[index.column()];
    if ((!c.update && !c.write) || f < 0) return false;
    QVariant stored;
    if (c.kind == GridColumn::Check) {
        if (role != Qt::CheckStateRole) return false;
        stored = value.value<Qt::CheckState>() == Qt::Checked ? c.checkedValue : c.uncheckedValue;
    } else {
        if (role != Qt::EditRole) return false;
        if (c.kind == GridColumn::Number) {
            QString t = value.toString().trimmed();
            t.remove(QLatin1Char('.'));
            const auto amount = text::parseAmount(t);
            if (!amount) return false;
            stored = text::formatFloat(QStringLiteral("0.0000"), *amount)
                         .replace(QLatin1Char(','), QLatin1Char('.'));
        } else {
            stored = value.toString();
        }
    }
    try {
        if (c.write) {
            if (!c.write(key(index.row()), stored)) return false;
        } else {
            db::Query q(*connection_, *c.update);
            q.bind(QStringLiteral("VALOR"), stored).bind(QStringLiteral("COD"), key(index.row())).exec();
        }
    } catch (...) {
        reportFailure(std::current_exception());
        return false;
    }
    cells_[index.row() * fields_.size() + f] = stored;
    emit dataChanged(index, index);
    return true;
}

} // namespace kolva::ui
