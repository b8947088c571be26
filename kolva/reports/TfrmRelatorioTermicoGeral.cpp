/*
 * Builds the counter-printer report window and the text it shows. GeraRelatorio reads the frame
 * settings for the report and joins title, body and footer into text_. The Imprimir button sends
 * text_ to the counter printer. The window stays on top, is centred on the primary screen, and
 * closes on Sair or Esc.
 */
#include "kolva/reports/TfrmRelatorioTermicoGeral.h"
#include "kolva/app/app.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/sale/thermal_text.h"
#include "kolva/sale/ui_counter_print.h"
#include "kolva/shell/TfrmConfig.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace kolva {

TfrmRelatorioTermicoGeral::TfrmRelatorioTermicoGeral(QWidget* parent) : ui::Form(parent) {
    setWindowTitle(QStringLiteral("Relatório em Impressora Térmica Geral"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setKeyPreview(true);

    Cupom = ui::makeReceiptView(this, "Cupom", 46, 480);
    Cupom->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btImprimir = ui::makeButton(this, "btImprimir", QStringLiteral("Imprimir"));
    btImprimir->setToolTip(QStringLiteral("Confirmar Operação"));
    AdvGlowButton1 = ui::makeButton(this, "AdvGlowButton1", QStringLiteral("Sair"));
    AdvGlowButton1->setToolTip(QStringLiteral("Fechar Janela"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btImprimir);
    buttons->addWidget(AdvGlowButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Cupom);
    layout->addLayout(buttons);
    adjustSize();
    // With no primary screen, the window stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    onClick(btImprimir, [this] { btImprimirClick(); });
    onClick(AdvGlowButton1, [this] { AdvGlowButton1Click(); });
}

void TfrmRelatorioTermicoGeral::setText(const QString& text) {
    // text_ keeps the CRLF line ends for printing; only the shown copy has its '\r' removed.
    text_ = text;
    QString shown = text;
    Cupom->setPlainText(shown.remove(QLatin1Char('\r')));
}

bool TfrmRelatorioTermicoGeral::GeraRelatorio(reports::ThermalReport report, const Body& body) {
    App& app = App::instance();
    // Cleared first, so a failed frame read leaves an empty window and an empty text_, and
    // printing that text then does nothing.
    setText({});
    reports::ThermalReportFrame frame;
    try {
        frame = reports::ThermalReportFrame::read(app.settings(), report);
    } catch (const sale::FrameError& e) {
        ui::dialogs().error(QStringLiteral("Conf. Impressora Balcão"), QString::fromStdString(e.what()));
        return false;
    }
    // A misconfigured printer only raises a warning and opens the printer settings; the report is
    // still built and shown.
    if (frame.misconfigured) {
        ui::dialogs().warning(QStringLiteral("Conf. Impressora Balcão"),
                              QStringLiteral("Impressora Balcão desconfigurada"));
        if (auto* config = app.form<TfrmConfig>()) ui::guarded([config] { config->MostraImpressoras(); });
    }
    // The title and the body are joined by CRLF, the same line end the body lines use.
    QString text = reports::thermalTitle(report) + sale::CRLF + body(frame);
    if (report != reports::ThermalReport::Movimento) text += frame.footer(app.clock().now());
    setText(text);
    return true;
}

void TfrmRelatorioTermicoGeral::ImpRelatorioTermicoGeral() {
    if (text_.isEmpty()) return;
    sale::printCounter(App::instance().settings(), text_, true);
}

void TfrmRelatorioTermicoGeral::btImprimirClick() {
    // With counter printing off in the settings, the button does nothing.
    if (sale::counterPrintingOn(App::instance().settings())) ImpRelatorioTermicoGeral();
}

void TfrmRelatorioTermicoGeral::AdvGlowButton1Click() {
    closeForm();
}

bool TfrmRelatorioTermicoGeral::FormKeyDown(QKeyEvent* event) {
    // Returns true only for Esc, the one key handled here.
    if (event->key() != Qt::Key_Escape) return false;
    closeForm();
    return true;
}

} // namespace kolva
