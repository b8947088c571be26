#pragma once
#include "kolva/platform/report/layout.h"
#include <QStringList>
#include <map>
#include <utility>

// What a laid-out report does wrong at the foot and the top of its pages, one line per fault:
// - a page ends with a heading whose content goes on after it on a later page: the report's title
//   (and the page header under it on the first page) before anything of the report, a sub-report's
//   title, its column heads or a group's header before the next band of its sub-report;
// - a page begins, under its repeated headers, with nothing printed (a box's closing edge, a rule)
//   or with a group's footer (a group's short header over an empty table);
// - a row of data printed other than once.
namespace kolva::test {

inline QStringList pageFootFaults(const report::Layout& l) {
    using report::BandRole;
    using report::ItemKind;
    const auto& bands = l.bands();
    const auto isHeading = [](const report::PlacedBand& b) {
        return b.role == BandRole::Title || b.role == BandRole::PageHeader ||
               b.role == BandRole::SectionTitle || b.role == BandRole::Head ||
               b.role == BandRole::GroupHeader;
    };
    const auto firstText = [&](const report::PlacedBand& b) {
        for (const report::PlacedItem& p : l.bandItems(b))
            if (!p.text.isEmpty()) return p.text.left(30);
        return QString();
    };
    const auto prints = [&](const report::PlacedBand& b) {
        for (const report::PlacedItem& p : l.bandItems(b))
            if (!p.text.isEmpty() || p.item->kind == ItemKind::Picture) return true;
        return false;
    };
    QStringList out;
    for (int n = 0; n < l.pageCount(); ++n) {
        const auto [first, last] = l.pageBands(n);
        const report::PlacedBand* lowest = nullptr;
        const report::PlacedBand* opening = nullptr;
        bool shortHeaders = false;
        for (int i = first; i < last; ++i) {
            const report::PlacedBand& b = bands[size_t(i)];
            if (b.role == BandRole::PageFooter) continue;
            lowest = &b;
            if (b.repeated) {
                shortHeaders |= b.role != BandRole::PageHeader;
            } else if (!opening) {
                opening = &b;
            }
        }
        if (lowest && isHeading(*lowest) && lowest->to < 0) {
            const size_t at = size_t(lowest - bands.data());
            for (size_t j = at + 1; j < bands.size(); ++j) {
                const report::PlacedBand& next = bands[j];
                if (next.role == BandRole::PageFooter || next.repeated) continue;
                // The report's title heads all that follows; a sub-report's headings, their sub-report.
                if (lowest->section < 0 || next.section == lowest->section)
                    out << QStringLiteral("page %1 ends with the heading \"%2\"")
                               .arg(n + 1)
                               .arg(firstText(*lowest));
                break;
            }
        }
        if (n == 0) continue;
        if (!opening) {
            if (shortHeaders) out << QStringLiteral("page %1 holds repeated headers over nothing").arg(n + 1);
        } else if (!prints(*opening)) {
            out << QStringLiteral("page %1 begins with a band that prints nothing (%2)")
                       .arg(n + 1)
                       .arg(opening->continued() ? "the end of a band" : "a band");
        } else if (opening->role == BandRole::GroupFooter) {
            out << QStringLiteral("page %1 begins with a group footer \"%2\"")
                       .arg(n + 1)
                       .arg(firstText(*opening));
        }
    }
    // Every row once.
    std::map<std::pair<int, int>, int> rows;
    for (const report::PlacedBand& b : bands)
        if (b.role == BandRole::Detail && !b.continued()) ++rows[{b.section, b.row}];
    const auto& sections = l.report().sections;
    for (int s = 0; s < int(sections.size()); ++s) {
        if (!sections[size_t(s)].data || sections[size_t(s)].detail.empty()) continue;
        for (int r = 0; r < sections[size_t(s)].data->rowCount(); ++r)
            if (const int k = rows[{s, r}]; k != 1)
                out << QStringLiteral("row %1 of sub-report %2 printed %3 times").arg(r).arg(s).arg(k);
    }
    return out;
}

} // namespace kolva::test
