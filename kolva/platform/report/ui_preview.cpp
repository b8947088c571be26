#include "kolva/platform/report/ui_preview.h"
#include "kolva/platform/report/paint.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kolva::report {

void printReport(const Layout& layout, QPrinter& printer, int fromPage, int toPage) {
    printer.setFullPage(true);
    setupPage(printer, layout.report());
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, layout.pageCount()) - 1 : layout.pageCount() - 1;
    QPainter painter;
    if (!painter.begin(&printer)) throw ReportError(QStringLiteral("Não foi possível iniciar a impressão."));
    scaleToPoints(painter);
    for (int page = first; page <= last; ++page) {
        if (page > first) printer.newPage();
        paintPage(painter, layout, page);
    }
    painter.end();
}

// One page at the preview's zoom, painted from the layout when the widget paints.
class PageView : public QWidget {
public:
    PageView(const Layout& layout, QWidget* parent) : QWidget(parent), layout_(layout) {}
    void set(int page, double zoom) {
        page_ = page;
        zoom_ = zoom;
        const QSizeF size = layout_.report().pageSize() * zoom * logicalDpiX() / 72.0;
        setFixedSize(size.toSize());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.fillRect(rect(), Qt::white);
        scaleToPoints(painter);
        painter.scale(zoom_, zoom_);
        paintPage(painter, layout_, page_);
    }

private:
    const Layout& layout_;
    int page_ = 0;
    double zoom_ = 1.0;
};

ReportPreview::ReportPreview(const Report& report, const QString& title, QWidget* parent)
    : ui::Form(parent), layout_(report) {
    setWindowTitle(title);
    setKeyPreview(true);
    resize(1000, 720);
    auto* bar = new QHBoxLayout;
    btImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btPrimeira = new QPushButton(QStringLiteral("|<"), this);
    btAnterior = new QPushButton(QStringLiteral("<"), this);
    lbPagina = new QLabel(this);
    btProxima = new QPushButton(QStringLiteral(">"), this);
    btUltima = new QPushButton(QStringLiteral(">|"), this);
    btZoomMenos = new QPushButton(QStringLiteral("-"), this);
    btZoomMais = new QPushButton(QStringLiteral("+"), this);
    btSair = new QPushButton(QStringLiteral("Sair"), this);
    btPrimeira->setToolTip(QStringLiteral("Primeira página"));
    btAnterior->setToolTip(QStringLiteral("Página anterior"));
    btProxima->setToolTip(QStringLiteral("Próxima página"));
    btUltima->setToolTip(QStringLiteral("Última página"));
    for (QWidget* w : std::initializer_list<QWidget*>{btImprimir, btPrimeira, btAnterior, lbPagina, btProxima,
                                                      btUltima, btZoomMenos, btZoomMais})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(btSair);
    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(layout_, scroll_);
    scroll_->setWidget(view_);
    auto* box = new QVBoxLayout(this);
    box->addLayout(bar);
    box->addWidget(scroll_);
    onClick(btImprimir, [this] { btImprimirClick(); });
    onClick(btPrimeira, [this] { showPage(0); });
    onClick(btAnterior, [this] { showPage(page_ - 1); });
    onClick(btProxima, [this] { showPage(page_ + 1); });
    onClick(btUltima, [this] { showPage(layout_.pageCount() - 1); });
    onClick(btZoomMais, [this] { setZoom(zoom_ * 1.25); });
    onClick(btZoomMenos, [this] { setZoom(zoom_ / 1.25); });
    onClick(btSair, [this] { closeForm(); });
    showPage(0);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::preview(const Report& report, const QString& title) {
    ReportPreview window(report, title);
    window.showModal();
}

void ReportPreview::showPage(int page) {
    page_ = std::clamp(page, 0, layout_.pageCount() - 1);
    lbPagina->setText(QStringLiteral("Página %1 de %2").arg(page_ + 1).arg(layout_.pageCount()));
    view_->set(page_, zoom_);
}

void ReportPreview::setZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    view_->set(page_, zoom_);
}

void ReportPreview::btImprimirClick() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, layout_.pageCount());
    if (ui::dialogs().execModal(dialog) != QDialog::Accepted) return;
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = page_ + 1;
    }
    printReport(layout_, printer, from, to);
}

bool ReportPreview::FormKeyDown(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        closeForm();
        return true;
    case Qt::Key_PageDown:
        showPage(page_ + 1);
        return true;
    case Qt::Key_PageUp:
        showPage(page_ - 1);
        return true;
    default:
        return false;
    }
}

} // namespace kolva::report
