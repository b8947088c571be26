#pragma once
#include "kolva/platform/report/layout.h"

namespace kolva::report {

// Writes the report as a BIFF8 .XLS workbook: one sheet row per printed line of a band, texts
// as shared strings, numbers and dates as numbers with their display format. Title, heads and
// summary appear once; past 65,536 rows the report goes on in a new sheet that repeats the heads.
// The file is replaced only when the whole workbook was written. Throws ReportError.
void writeXls(const Layout& layout, const QString& fileName);

// The Excel number format for one of the report's display formats.
QString excelFormat(const QString& format);

} // namespace kolva::report
