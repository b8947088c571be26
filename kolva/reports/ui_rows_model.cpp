/*
 * Shows a report::DataSource as a read-only Qt table without copying its rows. setRows resets the
 * model, keeps the source by pointer and looks up each Column's field once into fields_, so data()
 * reads a cell by row and stored position instead of searching by name. Cell text comes from the
 * column's text function when it has one, otherwise from QVariant::toString. Alignment and header
 * text also come from the Column.
 */
#include "kolva/reports/ui_rows_model.h"

namespace kolva::reports {

ReportRowsModel::ReportRowsModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

void ReportRowsModel::setRows(const report::DataSource* rows) {
    beginResetModel();
    rows_ = rows;
    fields_.clear();
    // Positions are looked up only when there is a source, so fields_ is either empty or holds
    // exactly one entry per column.
    if (rows_)
        for (const Column& c : columns_)
            fields_.push_back(rows_->column(c.field));
    endResetModel();
}

int ReportRowsModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent has no children, and a null source shows zero rows.
    return parent.isValid() || !rows_ ? 0 : rows_->rowCount();
}

int ReportRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant ReportRowsModel::data(const QModelIndex& index, int role) const {
    if (!rows_ || !index.isValid() || index.row() >= rows_->rowCount()) return {};
    const Column& c = columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        const int field = fields_[index.column()];
        // A negative stored position gives an empty cell and the source is not read.
        if (field < 0) return {};
        const QVariant v = rows_->value(index.row(), field);
        return c.text ? c.text(v) : v.toString();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.align);
    default:
        return {};
    }
}

QVariant ReportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < int(columns_.size()))
        return columns_[section].header;
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace kolva::reports
