#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/reports/page_report.h"
#include "kolva/reports/ui_report_frame.h"

class QComboBox;
class QStandardItemModel;
class QTableView;

namespace kolva {

namespace reports {
// The products of one unit ranked by the quantity sold in whole days, largest first:
// descricao, TOTALQUANT.
std::unique_ptr<report::TableData> lerMaisVendidos(db::Connection& connection, const QDate& ini,
                                                   const QDate& fim, const QString& unidade);
// The page report (A4) of those rows for the period.
std::unique_ptr<PageReport> maisVendidosPageReport(const QDate& ini, const QDate& fim,
                                                   const report::DataSource* rows);
} // namespace reports

// The best sellers of a period, shown as a page report on screen only.
class TfrmRelProdutosMaisVendidos : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TfrmRelProdutosMaisVendidos(QWidget* parent = nullptr);

    QComboBox* cbUnidade;
    QTableView* grdMov;
    void btImprimirClick() override;
    const report::TableData* rows() const { return rows_.get(); }

protected:
    // No files or mail: the id only completes the frame.
    reports::ReportId reportId() const override { return reports::ReportId::Movimento; }
    void FormShow() override;
    void Visualizar() override;
    void Novo() override;
    std::unique_ptr<reports::PageReport> pageReport() override;
    bool hasRows() const override { return rows_ && rows_->rowCount() > 0; }

private:
    QStandardItemModel* model_;
    std::unique_ptr<report::TableData> rows_;
};

} // namespace kolva
