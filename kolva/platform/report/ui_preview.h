#pragma once
#include "kolva/platform/report/layout.h"
#include "kolva/platform/ui/form.h"
#include <memory>

class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace kolva::report {

// Prints the pages [from, to] (1-based; 0 for all) of a layout on a printer (CUPS through Qt,
// or a file when the printer is set so). Throws ReportError when the printer cannot start.
void printReport(const Layout& layout, QPrinter& printer, int fromPage = 0, int toPage = 0);

class PageView;

// The screen preview: the report is laid out once and each page is painted when shown.
// "Imprimir" opens the print dialog and prints the pages chosen there. The report and its data
// must outlive the window.
class ReportPreview : public ui::Form {
public:
    ReportPreview(const Report& report, const QString& title, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Lays out and runs the preview modally.
    static void preview(const Report& report, const QString& title);

    int page() const { return page_; }
    const Layout& layout() const { return layout_; }
    void showPage(int page);

    QPushButton* btImprimir;
    QPushButton* btPrimeira;
    QPushButton* btAnterior;
    QPushButton* btProxima;
    QPushButton* btUltima;
    QPushButton* btZoomMais;
    QPushButton* btZoomMenos;
    QPushButton* btSair;
    QLabel* lbPagina;

    void btImprimirClick();

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void setZoom(double zoom);
    Layout layout_;
    PageView* view_;
    QScrollArea* scroll_;
    int page_ = 0;
    double zoom_ = 1.0;
};

} // namespace kolva::report
