/*
 * Adds hour fields beside a report frame's two date pickers and combines the dates and hours into
 * the period texts that report queries bind. When an hour cannot be read, it shows a message
 * instead of answering a period.
 */
#include "kolva/reports/ui_hour_edits.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/reports/report_rows.h"
#include "kolva/reports/ui_report_frame.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolva::reports {

void addHourEdits(ReportFrame& frame, QLineEdit*& ini, QLineEdit*& fim, const QString& captionIni,
                  const QString& captionFim) {
    for (QLabel* l : frame.findChildren<QLabel*>()) {
        // Labels are found by the exact captions the frame's constructor gives them, so changing
        // those captions stops the relabelling.
        if (!captionIni.isEmpty() && l->text() == QLatin1String("Data Inicial:")) l->setText(captionIni);
        if (!captionFim.isEmpty() && l->text() == QLatin1String("Data Final:")) l->setText(captionFim);
    }
    ini = ui::makeEdit(&frame, "edHoraIni", 5);
    fim = ui::makeEdit(&frame, "edHoraFim", 5);
    for (QLineEdit* e : {ini, fim}) {
        // The mask only forces digits, so "25:00" still gets through and is refused later by
        // periodOf.
        e->setInputMask(QStringLiteral("99:99"));
        e->setMaximumWidth(60);
    }
    ini->setText(QStringLiteral("00:00"));
    fim->setText(QStringLiteral("23:59"));
    auto* top = static_cast<QVBoxLayout*>(frame.layout());
    // This relies on the frame's first layout item being the period row. If that item is not a
    // horizontal layout, the edits are created but never placed.
    if (auto* period = qobject_cast<QHBoxLayout*>(top->itemAt(0)->layout())) {
        period->insertWidget(period->indexOf(frame.cboDataIni) + 1, ini);
        period->insertWidget(period->indexOf(frame.cboDataFim) + 1, fim);
    }
    // Tab as they stand: date, hour, date, hour.
    QWidget::setTabOrder(frame.cboDataIni, ini);
    QWidget::setTabOrder(ini, frame.cboDataFim);
    QWidget::setTabOrder(frame.cboDataFim, fim);
}

std::optional<std::pair<QString, QString>> periodOf(const ReportFrame& frame, const QLineEdit* ini,
                                                    const QLineEdit* fim) {
    try {
        return std::pair{periodParam(frame.cboDataIni->date(), ini->text()),
                         periodParam(frame.cboDataFim->date(), fim->text())};
    } catch (const HourError& e) {
        ui::dialogs().error(frame.windowTitle(), e.text());
        return std::nullopt;
    }
}

} // namespace kolva::reports
