#pragma once
#include "kolva/platform/report/report_model.h"
#include "kolva/platform/ui/form.h"
#include "kolva/reports/page_report.h"
#include "kolva/reports/report_export.h"
#include <memory>
#include <vector>

class QAbstractButton;
class QDateEdit;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kolva::reports {

// The frame shared by the report windows: the period, the print and export panels, the mail
// progress panel, and the outputs dispatched by the caption of the button clicked ("Tradicional",
// "Térmica", "Excel", "PDF", "Enviar E-Mail"). Each report supplies its data, page report and text.
class ReportFrame : public ui::Form {
public:
    explicit ReportFrame(QWidget* parent = nullptr);

    QDateEdit* cboDataIni;
    QDateEdit* cboDataFim;
    QFrame* panelImpressora;
    QPushButton* btTradicional;
    QPushButton* btTermica;
    QPushButton* btFechaImpressora;
    QFrame* panelExport;
    QPushButton* btExcel;
    QPushButton* btPDF;
    QPushButton* btFechaExport;
    QFrame* pnlFechandoCaixa;
    QLabel* lbTituloProgresso;
    QProgressBar* Progress;
    QPushButton* btNovo;
    QPushButton* btVisualizar;
    QPushButton* btImprimir;
    QPushButton* btExportar;
    QPushButton* btEnviarEmail;
    QPushButton* btSair;

    void btNovoClick();
    virtual void btImprimirClick();
    void btExportarClick();
    void btImprimeNormalClick(QAbstractButton* sender);
    bool mailing() const { return mailing_; }

protected:
    // What each report defines.
    virtual ReportId reportId() const = 0;
    virtual void Visualizar() = 0; // runs the report's queries for the period and filters
    virtual void Novo() {}         // resets the report's own filters, totals and list
    virtual std::unique_ptr<PageReport> pageReport() = 0; // the page report over the current data
    virtual bool hasRows() const = 0;                     // the main query has rows
    virtual void GeraCupomTermico() {}                    // the thermal text, into frmRelatorioTermicoGeral
    // Readies the data before an output (by default re-runs "Visualizar"); false stops the output.
    virtual bool prepareOutput() {
        Visualizar();
        return true;
    }
    virtual QDate periodIni() const;
    virtual QDate periodFim() const;
    // Dispatch shows the export panel (cash, products consumed, movement) or hides both panels.
    virtual bool showExportOnOutput() const { return true; }
    // "Imprimir" and "Exportar" hide the other panel (the movement window leaves it alone).
    virtual bool panelsExclusive() const { return true; }
    // The close pictures hide their panel (the stock entries and cancellations windows ignore them).
    virtual bool panelCloseHides() const { return true; }

    // The logo of the page reports: the start picture of the login form.
    static QImage logo();
    // The body of the window, between the period and the buttons.
    QWidget* body() const { return body_; }
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<PageReport> makeReport(); // with the print date-time from the clock
    void exportFile(ExportKind kind);
    void sendMail();
    ReportTexts texts() const;
    QWidget* body_;
    bool mailing_ = false;
};

} // namespace kolva::reports
