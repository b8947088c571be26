#pragma once
#include "kolva/platform/report/report_model.h"
#include <QAbstractTableModel>
#include <functional>
#include <vector>

namespace kolva::reports {

// A read-only grid over a report's rows, for lists too long to copy into items: each cell's text
// is made when the grid shows it.
class ReportRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString header;
        QString field;
        std::function<QString(const QVariant&)> text; // none: the value as text
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit ReportRowsModel(std::vector<Column> columns, QObject* parent = nullptr);

    // The rows shown (kept by reference until the next call); nullptr shows none.
    void setRows(const report::DataSource* rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<Column> columns_;
    std::vector<int> fields_; // each column's position in rows_
    const report::DataSource* rows_ = nullptr;
};

} // namespace kolva::reports
