#pragma once
#include "kolva/platform/settings/station_settings.h"
#include "kolva/sale/raw_print_job.h"
#include <QByteArray>
#include <QString>
#include <QStringList>

// The printer test of the settings window.
namespace kolva::shell {

// The fixed sample receipt of the test print.
const QStringList& amostraCupom();

// The sample followed by `linhasFinal` empty lines, each line in Windows-1252 ending in CR LF.
QByteArray textoTesteImpressao(int linhasFinal);

// One raw job on `impressora` (the default printer when empty): the sample, the feed lines,
// then the cut and the drawer bytes of the make saved on this station. Printing need not be
// switched on. The result carries the message for a printer that fails.
sale::PrintResult TesteImpressao(settings::StationSettings& settings, const QString& impressora,
                                 int linhasFinal);

} // namespace kolva::shell
