#pragma once
#include "kolva/platform/ui/form.h"
#include "kolva/reports/thermal_report.h"
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

namespace kolva {

// The shared window of the report texts for the counter printer: a report builds its text here
// (GeraRelatorio), the user prints it ("Imprimir") or closes the window ("Sair", Esc).
class TfrmRelatorioTermicoGeral : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmRelatorioTermicoGeral(QWidget* parent = nullptr);

    // The report's body lines (between the title line and the footer), given the frame.
    using Body = std::function<QString(const reports::ThermalReportFrame&)>;
    // Replaces the text with the report: title, body, and the footer (not for the movement report).
    // A width setting that is not a whole number clears the text and says which setting it is.
    bool GeraRelatorio(reports::ThermalReport report, const Body& body);

    // Sends the whole text and the cut bytes as one job; an empty text prints nothing.
    void ImpRelatorioTermicoGeral();
    void btImprimirClick();
    void AdvGlowButton1Click();

    const QString& text() const { return text_; }

    QPlainTextEdit* Cupom;
    QPushButton* btImprimir;
    QPushButton* AdvGlowButton1;

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void setText(const QString& text);
    QString text_;
};

} // namespace kolva
