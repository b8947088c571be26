/*
 * Links the counter frame and the raw print job to the user's dialogs, turning failures into
 * message boxes and empty answers instead of exceptions. counterFrame reads the frame, and
 * ImprimeCupom uses it plus LIMITARDIGITOSPEDIDO to build a block and print it. The
 * printer-settings opener lives in a function-local static that the program sets once.
 */
#include "kolva/sale/ui_counter_print.h"
#include "kolva/platform/ui/dialogs.h"

namespace kolva::sale {

namespace {
std::function<void()>& openSettings() {
    // A function-local static exists on first use whatever the order of start-up. Until it is set
    // it is empty, and counterFrame then shows only the warning.
    static std::function<void()> open;
    return open;
}
} // namespace

bool showPrintResult(const PrintResult& result) {
    // Any status other than Failed counts as success and shows nothing.
    if (result.status != PrintResult::Failed) return true;
    ui::dialogs().message(result.message);
    return false;
}

bool printCounter(settings::StationSettings& settings, const QString& text, bool withCut) {
    return showPrintResult(RawPrintJob(settings, text, withCut));
}

void setOpenPrinterSettings(std::function<void()> open) {
    openSettings() = std::move(open);
}

std::optional<ThermalTextFrame> counterFrame(settings::StationSettings& settings) {
    ThermalTextFrame frame;
    try {
        frame = ThermalTextFrame::read(settings);
    } catch (const FrameError& e) {
        ui::dialogs().error(QString(), QString::fromStdString(e.what()));
        return std::nullopt;
    }
    if (frame.misconfigured) {
        ui::dialogs().warning(QStringLiteral("Conf. Impressora Balcão"),
                              QStringLiteral("Impressora Balcão desconfigurada"));
        // After the warning and the settings window, the 42-column frame is still returned, so the
        // print goes on.
        if (openSettings()) ui::guarded(openSettings());
    }
    return frame;
}

std::optional<QString> ImprimeCupom(settings::StationSettings& settings, const QString& block,
                                    BlockInputs in) {
    const std::optional<ThermalTextFrame> frame = counterFrame(settings);
    if (!frame) return std::nullopt;
    in.frame = *frame;
    in.limitDigits = settings.read(QStringLiteral("LIMITARDIGITOSPEDIDO"));
    std::optional<CounterBlock> built;
    try {
        built = buildCounterBlock(block, in);
    } catch (const FrameError& e) {
        ui::dialogs().error(QString(), QString::fromStdString(e.what()));
        return std::nullopt;
    }
    if (!built) return std::nullopt;
    // printCounter's answer is not used: the text is returned even when printing failed, since
    // that failure was already shown.
    printCounter(settings, built->text, built->withCut);
    return built->text;
}

} // namespace kolva::sale
