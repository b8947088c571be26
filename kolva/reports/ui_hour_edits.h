#pragma once
#include <QLineEdit>
#include <QString>
#include <optional>
#include <utility>

namespace kolva::reports {
class ReportFrame;

// The hour edits ("hh:mm") placed right after the period's two dates; the date labels get the
// captions given (empty keeps them).
void addHourEdits(ReportFrame& frame, QLineEdit*& ini, QLineEdit*& fim, const QString& captionIni = {},
                  const QString& captionFim = {});

// The period of the frame's two dates and the hour edits, "yyyy/mm/dd hh:mm:ss" each; an hour
// edit that holds no time is shown as an error, and there is no period.
std::optional<std::pair<QString, QString>> periodOf(const ReportFrame& frame, const QLineEdit* ini,
                                                    const QLineEdit* fim);

} // namespace kolva::reports
