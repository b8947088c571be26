/*
 * Declares the minimum stock report frame. Its filters are cboFornecedor, cboCategoria and
 * chkTodos. model_ shows rows_, the table owned from the last reading, and the period overrides
 * stand in for the hidden date edits.
 */
#pragma once
#include "kolva/reports/rel_estoque.h"
#include "kolva/reports/ui_report_frame.h"

class QCheckBox;
class QComboBox;
class QStandardItemModel;
class QTableView;

namespace kolva {

// The live products at or below their minimum stock, per supplier, optionally for one supplier
// and one category.
class TfrmRelEstoqueMinimo : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TfrmRelEstoqueMinimo(QWidget* parent = nullptr);

    QComboBox* cboFornecedor;
    QComboBox* cboCategoria;
    QCheckBox* chkTodos;
    QTableView* grdMov;
    const report::TableData* rows() const { return rows_.get(); }

protected:
    reports::ReportId reportId() const override { return reports::ReportId::EstoqueMinimo; }
    void Visualizar() override;
    void Novo() override;
    std::unique_ptr<reports::PageReport> pageReport() override;
    // False until a reading returns at least one row.
    bool hasRows() const override { return rows_ && rows_->rowCount() > 0; }
    void GeraCupomTermico() override;
    QDate periodIni() const override;
    // Both ends of the period are the same day, today.
    QDate periodFim() const override { return periodIni(); }
    bool showExportOnOutput() const override { return false; }

private:
    QStandardItemModel* model_;
    std::unique_ptr<report::TableData> rows_;
};

} // namespace kolva
