#pragma once
#include <QLineEdit>
#include <QString>

namespace kolva::reports {
class ReportFrame;

// The hour edits ("hh:mm") placed right after the period's two dates; the date labels get the
// captions given (empty keeps them).
void addHourEdits(ReportFrame& frame, QLineEdit*& ini, QLineEdit*& fim, const QString& captionIni = {},
                  const QString& captionFim = {});

} // namespace kolva::reports
