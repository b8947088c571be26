/*
 * Declares the stock entry report frame. model_ feeds grdEntradaProdutos, and rows_ owns the last
 * reading, which rows() lends out without giving up ownership.
 */
#pragma once
#include "kolva/reports/rel_estoque.h"
#include "kolva/reports/ui_report_frame.h"

class QStandardItemModel;
class QTableView;

namespace kolva {

// The stock entry lines of a period of days, confirmed or pending.
class TfrmRelEntradaProdutos : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TfrmRelEntradaProdutos(QWidget* parent = nullptr);

    QTableView* grdEntradaProdutos;
    const report::TableData* rows() const { return rows_.get(); }

protected:
    reports::ReportId reportId() const override { return reports::ReportId::EntradaProdutos; }
    void Visualizar() override;
    void Novo() override;
    std::unique_ptr<reports::PageReport> pageReport() override;
    // True only after a reading that returned at least one row; false while rows_ is null.
    bool hasRows() const override { return rows_ && rows_->rowCount() > 0; }
    void GeraCupomTermico() override;
    bool showExportOnOutput() const override { return false; }
    bool panelCloseHides() const override { return false; }

private:
    QStandardItemModel* model_;
    // Null until Visualizar runs, and again after Novo.
    std::unique_ptr<report::TableData> rows_;
};

} // namespace kolva
