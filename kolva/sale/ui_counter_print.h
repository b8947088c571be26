#pragma once
#include "kolva/platform/settings/station_settings.h"
#include "kolva/sale/raw_print_job.h"
#include "kolva/sale/receipt_blocks.h"
#include <functional>
#include <optional>

// Counter printing from the windows: failures are shown, never thrown, so a printer problem
// never stops the operation that printed.
namespace kolva::sale {

// Shows a failed job's message (plain message box); answers whether the job was not a failure.
bool showPrintResult(const PrintResult& result);
// RawPrintJob with its failure shown.
bool printCounter(settings::StationSettings& settings, const QString& text, bool withCut);

// What opens the settings window on its page "Impressoras" (set by the program at start).
void setOpenPrinterSettings(std::function<void()> open);

// The frame of the next counter text. When both width settings are empty: the warning
// "Impressora Balcão desconfigurada", the printer settings, and a frame of 42 columns.
// A setting that is not a whole number is shown as an error and answers nothing.
std::optional<ThermalTextFrame> counterFrame(settings::StationSettings& settings);

// The sale screen's line-by-line printing: reads the frame and LIMITARDIGITOSPEDIDO into `in`,
// builds the block and prints it at once (with the cut for "CANCELAMENTO" and "NUMERO").
// Answers the block's text, or nothing when the block was left out or could not be built.
std::optional<QString> ImprimeCupom(settings::StationSettings& settings, const QString& block,
                                    BlockInputs in);

} // namespace kolva::sale
