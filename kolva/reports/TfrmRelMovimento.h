#pragma once
#include "kolva/reports/rel_movimento.h"
#include "kolva/reports/ui_report_frame.h"
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QTableView;

namespace kolva::reports {
class ReportRowsModel;
}

namespace kolva {

// "Realatório de Movimentação": the finished sales of a period to the minute, their sums, and the
// reversal of one of them.
class TfrmRelMovimento : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TfrmRelMovimento(QWidget* parent = nullptr);
    ~TfrmRelMovimento() override;

    QLineEdit* edHoraIni;
    QLineEdit* edHoraFim;
    QTableView* grdMov;
    QLabel* lblSomaValorTotal;
    QLabel* lblSomaDescontos;
    QLabel* lblSomaValorPago;
    QLabel* lblSomaTroco;
    QAction* CancelarMovimento1;

    // "Estornar Movimento" on the selected row.
    void CancelarMovimento1Click();
    const reports::MovimentoDados& dados() const { return dados_; }

    // Reverses one finished sale; answers whether it was reversed (a refusal has been shown).
    static bool estornaMovimento(int cod);

protected:
    reports::ReportId reportId() const override { return reports::ReportId::Movimento; }
    void Visualizar() override { ler(); }
    void Novo() override;
    bool prepareOutput() override;
    std::unique_ptr<reports::PageReport> pageReport() override;
    bool hasRows() const override;
    void GeraCupomTermico() override;
    bool panelsExclusive() const override { return false; }

private:
    bool ler(); // false when an hour is not valid (shown)
    void mostraLista();
    reports::ReportRowsModel* model_;
    reports::MovimentoDados dados_;
    QString dataIni_, dataFim_;
    bool gerando_ = false;
};

} // namespace kolva
