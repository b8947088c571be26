/*
 * Declares the frame of products consumed in a period: two hour fields beside the frame's dates, a
 * grid and the profit total. The rows read are kept in dados_ for the page report, the counter
 * text and hasRows.
 */
#pragma once
#include "kolva/reports/rel_produtos_consumidos.h"
#include "kolva/reports/ui_report_frame.h"

class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace kolva {

// The products of the finished sales of a period: quantity, cost, sale value, margin and profit.
class TfrmRelTotalProdConsumidos : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TfrmRelTotalProdConsumidos(QWidget* parent = nullptr);

    QLineEdit* edHoraIni;
    QLineEdit* edHoraFim;
    QTableView* grdMov;
    QLabel* lblSomaValorLucro;
    const reports::ProdutosConsumidos& dados() const { return dados_; }

protected:
    reports::ReportId reportId() const override { return reports::ReportId::ProdutosConsumidos; }
    // Only shows the rows; a failed read is ignored here.
    void Visualizar() override { ler(); }
    void Novo() override;
    // Output goes on only when the read succeeds, and then it uses freshly read rows.
    bool prepareOutput() override { return ler(); }
    std::unique_ptr<reports::PageReport> pageReport() override;
    // Empty until a read returns at least one product line.
    bool hasRows() const override { return !dados_.linhas.empty(); }
    void GeraCupomTermico() override;

private:
    bool ler();
    QString labelIni() const;
    QString labelFim() const;
    QStandardItemModel* model_;
    reports::ProdutosConsumidos dados_;
};

} // namespace kolva
