/*
 * Helpers that lay out a column listing and the printed-date page footer shared by the page
 * reports. A listing puts its heads in the page header and its fields in the detail band.
 */
#include "kolva/reports/page_report.h"

namespace kolva::reports {

using report::Item;

report::Section listColumns(report::Report& r, const report::DataSource* rows,
                            std::initializer_list<ListColumn> cols) {
    const report::Font bold{9, true};
    r.pageHeader.height = 18;
    report::Section s;
    s.data = rows;
    s.detail.height = 14;
    // Heads are appended to the page header's items, so each call adds to any heads already there.
    // Heads sit at y 2, and fields sit at y 0, 12 high, in the 14-high band.
    for (const ListColumn& c : cols) {
        r.pageHeader.items.push_back(
            Item::label({c.x, 2, c.w, 14}, QString::fromUtf8(c.head), bold, c.align));
        s.detail.items.push_back(Item::field({c.x, 0, c.w, 12}, QString::fromUtf8(c.column),
                                             QString::fromUtf8(c.format), {}, c.align));
    }
    // The rule at y 17 spans the full 576 width under the heads.
    r.pageHeader.items.push_back(Item::hline(0, 17, 576));
    return s;
}

void footerEmitido(report::Report& r) {
    r.pageFooter.height = 16;
    // Replaces any footer items already set.
    r.pageFooter.items = {Item::label({0, 2, 120, 12}, QStringLiteral("Relatório emitido em: "), {7}),
                          Item::printDate({120, 2, 200, 12}, QStringLiteral("dd/mm/yyyy hh:nn:ss"), {7})};
}

} // namespace kolva::reports
