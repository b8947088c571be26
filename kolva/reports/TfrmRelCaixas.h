#pragma once
#include "kolva/reports/rel_caixas.h"
#include "kolva/reports/ui_report_frame.h"

class QCheckBox;
class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace kolva {

// "Relatório de Caixas": the registers opened in a period, reported one by one or together.
class TfrmRelCaixas : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TfrmRelCaixas(QWidget* parent = nullptr);

    QCheckBox* chkUnificado;
    QRadioButton* rdoComProdutos;
    QRadioButton* rdoSemProdutos;
    QTableView* grdMov;

    // The register list of the next output: every listed row ("Unificado") or the selected one.
    QList<int> listaCaixas() const;
    // The data and labels of the last output.
    const reports::CaixaDados& dados() const { return dados_; }
    const reports::CaixaLabels& labels() const { return labels_; }

protected:
    reports::ReportId reportId() const override;
    void Visualizar() override;
    void Novo() override;
    bool prepareOutput() override;
    std::unique_ptr<reports::PageReport> pageReport() override;
    bool hasRows() const override;
    void GeraCupomTermico() override;
    QDate periodIni() const override;
    QDate periodFim() const override;

private:
    struct Linha {
        int cod;
        QDateTime dataA, dataF;
        QString login;
    };
    QStandardItemModel* model_;
    QList<Linha> linhas_;
    bool listed_ = false;
    QDate listedIni_, listedFim_;
    bool unificado_ = false; // of the last output
    QDate fileDate_;
    reports::CaixaDados dados_;
    reports::CaixaLabels labels_;
};

} // namespace kolva
