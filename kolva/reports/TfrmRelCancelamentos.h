/*
 * Declares the cancellations report frame. Its period is bounded to the minute by two hour edits
 * beside the base frame's dates, and cbUsuarios and the radio buttons set what is listed. The last
 * reading is kept twice: as lista_, and as the item table itens_ that movModel_ and itensModel_
 * show in the two grids. Visualizar only calls ler.
 */
#pragma once
#include "kolva/reports/rel_cancelamentos.h"
#include "kolva/reports/ui_report_frame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace kolva {

// Reversed sales or cancelled items of a period to the minute, optionally of one user.
class TfrmRelCancelamentos : public reports::ReportFrame {
    Q_OBJECT
public:
    explicit TfrmRelCancelamentos(QWidget* parent = nullptr);

    QLineEdit* edHoraIni;
    QLineEdit* edHoraFim;
    QComboBox* cbUsuarios;
    QRadioButton* rdoData;
    QRadioButton* rdoUsuario;
    QRadioButton* rdoMovimentos;
    QRadioButton* rdoItens;
    QTableView* gridMovCancelados;
    QTableView* gridItensCancelados;
    QLabel* lblSomaValorTotal;

    void rdoTiposClick();
    const reports::Cancelamentos& lista() const { return lista_; }
    const report::TableData* itens() const { return itens_.get(); }

protected:
    reports::ReportId reportId() const override { return reports::ReportId::Cancelamentos; }
    void FormShow() override;
    void Visualizar() override { ler(); }
    void Novo() override;
    bool prepareOutput() override;
    std::unique_ptr<reports::PageReport> pageReport() override;
    // Only itens_ decides whether there is output, so a reading that fills lista_ but leaves
    // itens_ null or empty counts as no rows.
    bool hasRows() const override { return itens_ && itens_->rowCount() > 0; }
    void GeraCupomTermico() override;
    bool showExportOnOutput() const override { return false; }
    bool panelCloseHides() const override { return false; }

private:
    bool ler();
    // The bounds are written into ini and fim, and the result tells whether they could be built.
    bool periodo(QString& ini, QString& fim) const;
    QString login() const;
    QString labelIni() const;
    QString labelFim() const;
    QStandardItemModel* movModel_;
    QStandardItemModel* itensModel_;
    reports::Cancelamentos lista_;
    std::unique_ptr<report::TableData> itens_;
};

} // namespace kolva
