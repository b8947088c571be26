/*
 * Provides the base window of the report screens: a period row with two dates, a body left to each
 * report, hidden printer and export panels, a mail progress panel and a row of buttons. All output
 * buttons go through btImprimeNormalClick, which chooses the output from the clicked button's
 * caption after prepareOutput lets the report refresh its data. Page outputs build a fresh page
 * report through makeReport. A mailing sets mailing_ for its whole run, and while it is set,
 * outputs, Escape and closing are refused.
 */
#include "kolva/reports/ui_report_frame.h"
#include "kolva/app/app.h"
#include "kolva/platform/report/layout.h"
#include "kolva/platform/report/paint.h"
#include "kolva/platform/report/ui_preview.h"
#include "kolva/platform/report/xls_output.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/reports/TfrmRelatorioTermicoGeral.h"
#include "kolva/reports/report_mail.h"
#include "kolva/shell/TfrmInicial.h"
#include "kolva/shell/TfrmSplash.h"
#include "kolva/shell/email.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kolva::reports {

namespace {

// Builds a hidden panel with a title, a small close button and two buttons side by side, and hands
// the three buttons back through the reference parameters.
QFrame* panel(QWidget* parent, const QString& title, QPushButton*& a, const QString& ca, QPushButton*& b,
              const QString& cb, QPushButton*& close) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* box = new QVBoxLayout(frame);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(title, frame));
    head->addStretch();
    close = new QPushButton(QStringLiteral("x"), frame);
    close->setFixedSize(20, 20);
    head->addWidget(close);
    box->addLayout(head);
    auto* row = new QHBoxLayout;
    a = new QPushButton(ca, frame);
    b = new QPushButton(cb, frame);
    row->addWidget(a);
    row->addWidget(b);
    box->addLayout(row);
    frame->hide();
    return frame;
}

} // namespace

ReportFrame::ReportFrame(QWidget* parent) : ui::Form(parent) {
    setKeyPreview(true);
    auto* period = new QHBoxLayout;
    cboDataIni = new QDateEdit(this);
    cboDataFim = new QDateEdit(this);
    for (QDateEdit* d : {cboDataIni, cboDataFim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    period->addWidget(new QLabel(QStringLiteral("Data Inicial:"), this));
    period->addWidget(cboDataIni);
    period->addWidget(new QLabel(QStringLiteral("Data Final:"), this));
    period->addWidget(cboDataFim);
    period->addStretch();

    panelImpressora =
        panel(this, QStringLiteral("Tipo Impressora"), btTradicional, QStringLiteral("Tradicional"),
              btTermica, QStringLiteral("Térmica"), btFechaImpressora);
    panelExport = panel(this, QStringLiteral("Exportar para:"), btExcel, QStringLiteral("Excel"), btPDF,
                        QStringLiteral("PDF"), btFechaExport);
    pnlFechandoCaixa = new QFrame(this);
    pnlFechandoCaixa->setFrameShape(QFrame::StyledPanel);
    auto* progressBox = new QVBoxLayout(pnlFechandoCaixa);
    lbTituloProgresso = new QLabel(pnlFechandoCaixa);
    Progress = new QProgressBar(pnlFechandoCaixa);
    Progress->setRange(0, 100);
    progressBox->addWidget(lbTituloProgresso);
    progressBox->addWidget(new QLabel(QStringLiteral("Enviando E-Mail"), pnlFechandoCaixa));
    progressBox->addWidget(new QLabel(QStringLiteral("Aguarde..."), pnlFechandoCaixa));
    progressBox->addWidget(Progress);
    pnlFechandoCaixa->hide();

    btNovo = ui::makeButton(this, "btNovo", QStringLiteral("Novo"));
    btVisualizar = ui::makeButton(this, "btVisualizar", QStringLiteral("Visualizar"));
    btImprimir = ui::makeButton(this, "btImprimir", QStringLiteral("Imprimir"));
    btExportar = ui::makeButton(this, "btExportar", QStringLiteral("Exportar"));
    btEnviarEmail = ui::makeButton(this, "btEnviarEmail", QStringLiteral("Enviar E-Mail"));
    btSair = ui::makeButton(this, "btSair", QStringLiteral("Sair"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btNovo, btVisualizar, btImprimir, btExportar, btEnviarEmail})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btSair);
    auto* panels = new QHBoxLayout;
    panels->addWidget(panelImpressora);
    panels->addWidget(panelExport);
    panels->addWidget(pnlFechandoCaixa);
    panels->addStretch();

    body_ = new QWidget(this);
    auto* layout = new QVBoxLayout(this);
    // The period row must stay the top layout's first item, because addHourEdits looks for it
    // there to insert the hour edits.
    layout->addLayout(period);
    layout->addWidget(body_, 1);
    layout->addLayout(panels);
    layout->addLayout(buttons);

    onClick(btNovo, [this] { btNovoClick(); });
    onClick(btVisualizar, [this] { Visualizar(); });
    onClick(btImprimir, [this] { btImprimirClick(); });
    onClick(btExportar, [this] { btExportarClick(); });
    onClick(btFechaImpressora, [this] {
        if (panelCloseHides()) panelImpressora->hide();
    });
    onClick(btFechaExport, [this] {
        if (panelCloseHides()) panelExport->hide();
    });
    for (QPushButton* b : {btTradicional, btTermica, btExcel, btPDF, btEnviarEmail})
        onClick(b, [this, b] { btImprimeNormalClick(b); });
    onClick(btSair, [this] { closeForm(); });
}

QDate ReportFrame::periodIni() const {
    return cboDataIni->date();
}

QDate ReportFrame::periodFim() const {
    return cboDataFim->date();
}

QImage ReportFrame::logo() {
    const auto* splash = App::instance().form<TfrmSplash>();
    if (!splash) return {};
    // The image is empty when the splash form is unavailable or its picture is null.
    const QPixmap picture = splash->imgInicial->pixmap();
    return picture.isNull() ? QImage() : picture.toImage();
}

std::unique_ptr<PageReport> ReportFrame::makeReport() {
    std::unique_ptr<PageReport> page = pageReport();
    // A print time the report has already set is kept; only an invalid one is replaced with the
    // application clock's time.
    if (!page->report.printedAt.isValid()) page->report.printedAt = App::instance().clock().now();
    return page;
}

ReportTexts ReportFrame::texts() const {
    return reportTexts(reportId(), periodIni(), periodFim());
}

void ReportFrame::FormShow() {
    // Opening the window behaves like "Novo": both panels are hidden, both dates are set to today
    // and the report resets its own state.
    btNovoClick();
}

void ReportFrame::btNovoClick() {
    panelImpressora->hide();
    panelExport->hide();
    const QDate today = App::instance().clock().today();
    cboDataIni->setDate(today);
    cboDataFim->setDate(today);
    Novo();
}

void ReportFrame::btImprimirClick() {
    panelImpressora->show();
    if (panelsExclusive()) panelExport->hide();
}

void ReportFrame::btExportarClick() {
    panelExport->show();
    if (panelsExclusive()) panelImpressora->hide();
}

void ReportFrame::btImprimeNormalClick(QAbstractButton* sender) {
    if (mailing_) return; // one output at a time
    panelImpressora->hide();
    // After any output choice the export panel stays open unless the report turns
    // showExportOnOutput off.
    panelExport->setVisible(showExportOnOutput());
    const QString caption = sender->text();
    // The thermal path checks that the thermal form exists before refreshing data. It then
    // restores the form from minimized and shows it, and only after that has the report write its
    // text into it.
    if (caption == QStringLiteral("Térmica")) {
        auto* termica = App::instance().form<TfrmRelatorioTermicoGeral>();
        if (!termica) return;
        if (!prepareOutput()) return;
        termica->setWindowState(termica->windowState() & ~Qt::WindowMinimized);
        termica->showForm();
        GeraCupomTermico();
        return;
    }
    // The remaining outputs refresh the data before dispatch. The last branch is taken for "Enviar
    // E-Mail" and for any caption not matched above.
    if (!prepareOutput()) return;
    if (caption == QLatin1String("Tradicional")) {
        const std::unique_ptr<PageReport> page = makeReport();
        report::ReportPreview::preview(page->report, texts().caption);
    } else if (caption == QLatin1String("Excel")) {
        exportFile(ExportKind::Xls);
    } else if (caption == QLatin1String("PDF")) {
        exportFile(ExportKind::Pdf);
    } else {
        sendMail();
    }
}

void ReportFrame::exportFile(ExportKind kind) {
    const ReportTexts t = texts();
    // The file path is built from the program folder and the report's prefix and date part before
    // anything is rendered.
    const QString file = ReportExportFile(App::instance().programFolder(), t.prefix, t.datePart, kind);
    try {
        const std::unique_ptr<PageReport> page = makeReport();
        const report::Layout layout(page->report);
        if (kind == ExportKind::Pdf)
            report::writePdf(layout, file);
        else
            report::writeXls(layout, file);
    } catch (const report::ReportError& e) {
        // Only report::ReportError becomes an error message here; the success message appears only
        // when writing finished without one.
        ui::dialogs().error(t.caption, e.text());
        return;
    }
    ui::dialogs().information(t.caption, QStringLiteral("Relatório exportado com sucesso"));
}

void ReportFrame::sendMail() {
    auto* main = App::instance().form<TfrmInicial>();
    if (!main) return;
    const ReportTexts t = texts();
    // Shown from the first step to the last, hidden however the mailing ends.
    struct Busy {
        ReportFrame& f;
        explicit Busy(ReportFrame& frame) : f(frame) {
            f.mailing_ = true;
            f.pnlFechandoCaixa->show();
        }
        ~Busy() {
            f.pnlFechandoCaixa->hide();
            f.mailing_ = false;
        }
    } busy(*this);
    lbTituloProgresso->setText(t.progressTitle);
    ReportMailing mailing;
    mailing.pdfFile =
        ReportExportFile(App::instance().programFolder(), t.prefix, t.datePart, ExportKind::Pdf);
    mailing.subject = t.subject;
    mailing.body = t.body;
    mailing.hasRows = hasRows();
    // hasRows is read once, before sending; render builds a new page report each time it is
    // called.
    mailing.render = [this](const QString& file) {
        const std::unique_ptr<PageReport> page = makeReport();
        report::writePdf(report::Layout(page->report), file);
    };
    mailing.progress = [this](int percent) {
        Progress->setValue(percent);
        // Processing events while excluding user input lets the bar repaint during a long send,
        // while clicks and keys wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    MailReport sent;
    try {
        sent = mailReport(App::instance().db(), main->Email, mailing);
    } catch (const report::ReportError& e) {
        ui::dialogs().error(t.caption, e.text());
        return;
    }
    switch (sent.outcome) {
    case MailOutcome::Config:
        ui::dialogs().information(
            t.caption, QStringLiteral("Erro ao enviar relatório, problemas na configuração de e-mail"));
        break;
    case MailOutcome::Conect:
        ui::dialogs().information(
            t.caption,
            QStringLiteral("Erro ao enviar relatório, problemas ao conectar com o servidor de e-mail"));
        break;
    case MailOutcome::SenderRefused:
        ui::dialogs().warning(t.caption, mensagemRemetenteRecusado(sent.sender));
        break;
    case MailOutcome::Sent:
        // A sent mail that some recipients did not receive is reported as a warning built from
        // sent.notReached, not as success.
        if (sent.notReached.isEmpty())
            ui::dialogs().information(t.caption, t.mailSuccess);
        else
            ui::dialogs().warning(t.caption, mensagemNaoEntregue(sent.notReached));
        break;
    }
}

bool ReportFrame::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && mailing_) return true;
    return false;
}

void ReportFrame::closeEvent(QCloseEvent* event) {
    // A close request during a mailing is ignored, so the frame and the widgets that the mailing's
    // callbacks use stay alive until it ends.
    if (mailing_) {
        event->ignore();
        return;
    }
    ui::Form::closeEvent(event);
}

} // namespace kolva::reports
