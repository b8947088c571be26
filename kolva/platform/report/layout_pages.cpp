// Where the bands of a report go on its pages.
#include "kolva/platform/report/layout.h"
#include <algorithm>

namespace kolva::report {

namespace {

void collectSums(const Band& band, QStringList& columns) {
    for (const Item& item : band.items)
        if (item.kind == ItemKind::Sum && !columns.contains(item.text)) columns.append(item.text);
}

text::Currency amount(const QVariant& value) {
    if (value.isNull()) return {};
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? text::Currency(d) : text::Currency();
}

constexpr double Eps = 0.01;

// A band split across pages breaks between the lines of its texts: a line lies wholly on one page.
using Span = std::pair<double, double>;

// The places where a band of the given height may break, in order: the edges of the stretches that
// its lines (and pictures) cover, and its end.
std::vector<double> breakPoints(std::vector<Span> spans, double end) {
    std::sort(spans.begin(), spans.end());
    std::vector<double> out;
    for (size_t i = 0; i < spans.size();) {
        const double start = spans[i].first;
        double stop = spans[i].second;
        for (++i; i < spans.size() && spans[i].first + Eps < stop - Eps; ++i)
            stop = std::max(stop, spans[i].second);
        out.push_back(start);
        out.push_back(stop);
    }
    out.push_back(end);
    std::sort(out.begin(), out.end());
    return out;
}

// The highest break up to `limit` after `from`, or (limit < 0) the lowest after `from`; `from`
// when there is none.
double breakAfter(const std::vector<double>& points, double from, double limit) {
    const auto next = std::upper_bound(points.begin(), points.end(), from + Eps);
    if (limit < 0) return next == points.end() ? from : *next;
    const auto past = std::upper_bound(next, points.end(), limit + Eps);
    return past == next ? from : *(past - 1);
}

// Every band of a section, its groups' included.
std::vector<const Band*> sectionBands(const Section& s) {
    std::vector<const Band*> out{&s.title, &s.head, &s.detail, &s.continuation, &s.summary};
    for (const Group& g : s.groups)
        out.insert(out.end(), {&g.header, &g.continuation, &g.headerContinuation, &g.footer});
    return out;
}

} // namespace

// Places the bands of a report on pages, top to bottom.
class Paginator {
public:
    explicit Paginator(Layout& layout) : l_(layout), r_(layout.report_) {
        const QSizeF size = r_.pageSize();
        footerHeight_ = heightOf(r_.pageFooter, -1, -1);
        bottom_ = size.height() - r_.margin - footerHeight_;
        pageTop_ = r_.margin;
        contentTop_ = pageTop_;
    }

    void run() {
        for (const Band* b : allBands())
            collectSums(*b, l_.sumColumns_);
        reportSums_.assign(l_.sumColumns_.size(), {});
        openPage();
        place(r_.title, BandRole::Title);
        place(r_.pageHeader, BandRole::PageHeader);
        for (int s = 0; s < int(r_.sections.size()); ++s)
            section(s);
        place(r_.summary, BandRole::Summary, -1, -1, snapshot(reportSums_));
        closePage();
    }

private:
    std::vector<const Band*> allBands() const {
        std::vector<const Band*> out{&r_.title, &r_.pageHeader, &r_.pageFooter, &r_.summary};
        for (const Section& s : r_.sections) {
            const std::vector<const Band*> bands = sectionBands(s);
            out.insert(out.end(), bands.begin(), bands.end());
        }
        return out;
    }

    int snapshot(const std::vector<text::Currency>& sums) {
        l_.sums_.push_back(sums);
        return int(l_.sums_.size()) - 1;
    }

    void openPage() {
        l_.pageStarts_.push_back(int(l_.bands_.size()));
        y_ = pageTop_;
        contentTop_ = pageTop_;
        headingOpen_ = false;
    }

    void closePage() {
        if (r_.pageFooter.empty()) return;
        PlacedBand pb{&r_.pageFooter,
                      BandRole::PageFooter,
                      false,
                      -1,
                      -1,
                      -1,
                      page_,
                      float(r_.pageSize().height() - r_.margin - footerHeight_),
                      float(footerHeight_ - r_.pageFooter.height)};
        l_.bands_.push_back(pb);
    }

    // The page header, the column heads, the short headers of the groups that go on and of the row
    // that goes on, at the top of a new page.
    void newPage() {
        const bool open = closeOpenFoot();
        closePage();
        ++page_;
        openPage();
        place(r_.pageHeader, BandRole::PageHeader, -1, -1, -1, true);
        if (section_ >= 0) {
            const Section& s = r_.sections[size_t(section_)];
            place(s.head, BandRole::Head, section_, -1, -1, true);
            for (size_t k = 0; k < s.groups.size(); ++k)
                if (repeats(k)) {
                    const Band& b = *repeatBands_[k];
                    push(b, BandRole::GroupHeader, section_, openRows_[k], -1, true,
                         heightOf(b, openRows_[k]), 0, repeatHeights_[k]);
                }
            if (goingOn_ >= 0)
                if (const double h = shortHeight(s.continuation, goingOn_); h > Eps)
                    push(s.continuation, BandRole::Continuation, section_, goingOn_, -1, true,
                         heightOf(s.continuation, goingOn_), 0, h);
        }
        contentTop_ = y_;
        reopen_ = open;
    }

    // The last band of the page being left, when column rules end open at its foot, is closed by
    // a rule there (and the first band of the next page opened again by one).
    bool closeOpenFoot() {
        if (int(l_.bands_.size()) <= l_.pageStarts_.back()) return false;
        PlacedBand& last = l_.bands_.back();
        if (last.repeated || last.section < 0 || last.to >= 0 ||
            !l_.openEdge(*last.band, l_.flow(*last.band, last.section, last.row), true))
            return false;
        last.footRule = true;
        return true;
    }

    // The short header of a group on the pages it goes on to: while its header goes on, the
    // header's own when it has one.
    static const Band& repeatedHeader(const Group& g, bool inHeader) {
        if (inHeader && !g.headerContinuation.empty()) return g.headerContinuation;
        return g.continuation.empty() ? g.header : g.continuation;
    }
    bool repeats(size_t level) const { return openRows_[level] >= 0 && repeatHeights_[level] > Eps; }

    // Opens the run of group `level` at row r (`inHeader`: its header goes on to the next page):
    // which short header goes on the pages it goes on to, and how much of it.
    void openGroup(size_t level, int r, bool inHeader) {
        openRows_[level] = r;
        const Group& g = r_.sections[size_t(section_)].groups[level];
        repeatBands_[level] = &repeatedHeader(g, inHeader);
        repeatHeights_[level] = g.repeatHeader ? shortHeight(*repeatBands_[level], r) : 0;
    }

    // How much of a short header for row r goes on a page: its first lines within a fifth of a
    // page's room (none when not even one fits).
    double shortHeight(const Band& b, int r) const {
        if (b.empty()) return 0;
        const Section& s = r_.sections[size_t(section_)];
        const double full = heightOf(b, r);
        const double limit =
            (bottom_ - pageTop_ - heightOf(r_.pageHeader, -1, -1) - heightOf(s.head, section_, -1)) / 5;
        return full <= limit + Eps ? full : breakAfter(breaksOf(b, section_, r, full), 0, limit);
    }

    // Where the content of a new page would start.
    double freshTop() const {
        double top = pageTop_ + heightOf(r_.pageHeader, -1, -1);
        if (section_ < 0) return top;
        const Section& s = r_.sections[size_t(section_)];
        top += heightOf(s.head, section_, -1);
        for (size_t k = 0; k < s.groups.size(); ++k)
            if (repeats(k)) top += repeatHeights_[k];
        return top;
    }
    double freshRoom() const { return bottom_ - freshTop(); }

    double heightOf(const Band& band, int section, int row) const {
        return band.empty() ? 0 : l_.bandHeight(band, section, row);
    }
    // Height of a band for a row of the current section.
    double heightOf(const Band& band, int row) const { return heightOf(band, section_, row); }

    // The stretches of a band's height that its lines (and pictures) cover.
    std::vector<Span> spansOf(const Band& band, int section, int row) const {
        const Layout::Flow f = l_.flow(band, section, row);
        std::vector<Span> spans;
        for (size_t i = 0; i < band.items.size(); ++i) {
            const Item& item = band.items[i];
            const Layout::Flowed& e = f.items[i];
            if (e.byLines) {
                const double step = l_.lineStep(item.font);
                for (qsizetype k = 0; k < e.lines.size(); ++k)
                    spans.emplace_back(e.top + double(k) * step, e.top + double(k + 1) * step);
            } else if (item.kind == ItemKind::Picture ||
                       (Layout::isText(item.kind) &&
                        (item.kind == ItemKind::Sum || item.kind == ItemKind::PrintDate ||
                         !e.text.isEmpty()))) {
                spans.emplace_back(e.top, e.bottom);
            }
        }
        return spans;
    }

    std::vector<double> breaksOf(const Band& band, int section, int row, double full) const {
        return breakPoints(spansOf(band, section, row), full);
    }

    // Where a band placed on pages may be cut: never under the top of its last line, so that what
    // closes it (a box's edge, a rule, its lower margin) stays with that line.
    std::vector<double> cutsOf(const Band& band, int section, int row, double full) const {
        std::vector<Span> spans = spansOf(band, section, row);
        double last = 0;
        for (const Span& span : spans)
            last = std::max(last, span.first);
        std::vector<double> points = breakPoints(std::move(spans), full);
        std::erase_if(points, [&](double p) { return p > last + Eps && p < full - Eps; });
        return points;
    }

    // A band taller than a third of a page may break between its lines, starting on the page
    // where it comes when a few lines fit there; a shorter one goes whole to the next page when
    // this one has no room for it.
    static constexpr double StartRoom = 36;
    bool breaks(double full) const { return full > freshRoom() / 3; }

    // What of a band must go on the page it starts on: all of it, or the start of a band that
    // breaks.
    double startOf(const Band& band, int row) const {
        const double full = heightOf(band, row);
        if (band.empty() || !breaks(full)) return full;
        const double first = breakAfter(breaksOf(band, section_, row, full), 0, -1);
        return std::min(full, std::max(first, StartRoom));
    }

    // Page-break rules.
    //
    // 1. A heading goes with at least the first line of what it heads: no page is broken right
    //    under the report's title, a page header, a sub-report's title or column heads, a group's
    //    header or the headers repeated at the top of a page, unless not even the start of what
    //    follows fits under it.
    bool headsWhatFollows(BandRole role, int section) const {
        switch (role) {
        case BandRole::Title:
        case BandRole::PageHeader:
        case BandRole::GroupHeader:
            return true;
        case BandRole::SectionTitle:
        case BandRole::Head: {
            // Those of a sub-report head its rows or its summary (the title its column heads too);
            // with neither they are all of it.
            const Section& s = r_.sections[size_t(section)];
            return (s.data && s.data->rowCount() > 0) || !s.summary.empty() ||
                   (role == BandRole::SectionTitle && !s.head.empty());
        }
        default:
            return false;
        }
    }
    bool mayBreakHere() const { return !headingOpen_ && y_ > contentTop_ + Eps; }

    // 2. The room for a block that must stay whole is the room left under its heading: here under
    //    an open heading (a new page would leave it behind), else on a new page under the repeated
    //    headers. For the first block of a sub-report, under the title and column heads (`heads`)
    //    that go with it.
    double blockRoom() const { return headingOpen_ ? bottom_ - y_ : freshRoom(); }
    double roomUnderHeads(double heads) const {
        const double top = headingOpen_ ? y_ : pageTop_ + heightOf(r_.pageHeader, -1, -1);
        return bottom_ - top - heads;
    }

    // 3. A block starts a new page when the next `need` points do not fit on this one and rule 1
    //    allows it: `least`, the start of the block, does not fit under an open heading either.
    void keepRoomFor(double need, double least) {
        if (y_ + need <= bottom_ + Eps || y_ <= contentTop_ + Eps) return;
        if (!headingOpen_ || y_ + least > bottom_ + Eps) newPage();
    }
    // The start of the block of group headers from `level` on at row r: of its first header, else
    // of the row.
    double startOfBlock(int level, int r) const {
        const Section& s = r_.sections[size_t(section_)];
        for (int k = level; k < int(s.groups.size()); ++k)
            if (!s.groups[size_t(k)].header.empty()) return startOf(s.groups[size_t(k)].header, r);
        return startOf(s.detail, r);
    }

    // 4. A band that fits here, but not with what must follow it, goes with that to the next page
    //    when the two fit there, unless it breaks (its last lines go on instead); one that does not
    //    fit here goes to the next page unless it breaks and a few of its lines fit here.
    bool goesToNextPage(double full, double after, bool breaking) const {
        if (!mayBreakHere()) return false;
        if (y_ + full <= bottom_ + Eps) return !breaking && full + after <= freshRoom() + Eps;
        return !breaking || bottom_ - y_ < StartRoom;
    }

    void push(const Band& band, BandRole role, int section, int row, int sums, bool repeated, double full,
              double from, double to) {
        PlacedBand pb{&band, role, repeated, section, row, sums, page_, float(y_), float(full - band.height)};
        pb.from = float(from);
        if (to < full - Eps) pb.to = float(to);
        if (reopen_ && !repeated) {
            reopen_ = false;
            pb.headRule = from <= Eps && l_.openEdge(band, l_.flow(band, section, row), false);
        }
        l_.bands_.push_back(pb);
        y_ += to - from;
        headingOpen_ = repeated || headsWhatFollows(role, section);
    }

    // Places a band; `after` is what must follow its end on its page (the row under a heading, the
    // footer under a group's last row): a band that fits without it goes with it to the next page,
    // or, when it breaks, its last lines do.
    void place(const Band& band, BandRole role, int section = -1, int row = -1, int sums = -1,
               bool repeated = false, double after = 0) {
        if (band.empty()) return;
        const double full = heightOf(band, section, row);
        if (repeated || y_ + full + after <= bottom_ + Eps)
            return push(band, role, section, row, sums, repeated, full, 0, full);
        const bool breaking = breaks(full);
        if (goesToNextPage(full, after, breaking)) {
            newPage();
            if (y_ + full + after <= bottom_ + Eps)
                return push(band, role, section, row, sums, repeated, full, 0, full);
        }
        if (!breaking && y_ + full <= bottom_ + Eps)
            return push(band, role, section, row, sums, repeated, full, 0, full);
        const std::vector<double> points = cutsOf(band, section, row, full);
        double from = 0;
        for (;;) {
            if (y_ + full - from + after <= bottom_ + Eps)
                return push(band, role, section, row, sums, false, full, from, full);
            double cut = 0;
            if (y_ + full - from <= bottom_ + Eps) {
                // The rest fits but what must follow it does not: its last lines go on with that,
                // when the next page holds them together.
                cut = breakAfter(points, from, full - 2 * Eps);
                if (cut <= from + Eps || full - cut + after > freshRoom() + Eps)
                    return push(band, role, section, row, sums, false, full, from, full);
            } else {
                cut = breakAfter(points, from, from + std::max(0.0, bottom_ - y_));
            }
            if (cut <= from + Eps) {
                if (y_ > contentTop_ + Eps) {
                    newPage();
                    continue;
                }
                // Not even a line fits an empty page: it goes on the page as it is.
                cut = breakAfter(points, from, -1);
                if (cut <= from + Eps) cut = full;
            }
            push(band, role, section, row, sums, false, full, from, cut);
            if (cut >= full - Eps) return;
            // A group's header that goes on opens its group, which repeats its short header on the
            // next page; a row goes on under its own.
            if (role == BandRole::GroupHeader && opening_ >= 0) openGroup(size_t(opening_), row, true);
            goingOn_ = role == BandRole::Detail ? row : -1;
            newPage();
            goingOn_ = -1;
            from = cut;
        }
    }

    // Whether row r begins a new run of group level `level` (or of one outside it).
    bool breaksAt(int r, int level) const {
        if (r == 0) return true;
        for (int k = 0; k <= level; ++k)
            if (data_->value(r, groupCols_[size_t(k)]) != data_->value(r - 1, groupCols_[size_t(k)]))
                return true;
        return false;
    }
    bool endsAt(int r, int level) const { return r + 1 >= rows_ || breaksAt(r + 1, level); }

    // Height of the run of group `level` from row `first`, and its last row.
    std::pair<double, int> run(int level, int first) const {
        const Section& s = r_.sections[size_t(section_)];
        double h = 0;
        int r = first;
        for (; r < rows_; ++r) {
            for (int k = level; k < int(s.groups.size()); ++k)
                if (r == first || breaksAt(r, k)) h += heightOf(s.groups[size_t(k)].header, r);
            h += heightOf(s.detail, r);
            for (int k = int(s.groups.size()) - 1; k >= level; --k)
                if (endsAt(r, k)) h += heightOf(s.groups[size_t(k)].footer, r);
            if (endsAt(r, level)) break;
        }
        return {h, r};
    }

    // What must follow the group headers from `level` on at row r on their page: the whole run
    // of a group kept together (when the room for it holds it), else the headers and what follows
    // them. The last row takes what closes the sub-report along.
    double blockHeight(int level, int r, double room) const {
        const Section& s = r_.sections[size_t(section_)];
        room += Eps;
        if (level < int(s.groups.size()) && s.groups[size_t(level)].keepTogether) {
            const auto [h, last] = run(level, r);
            if (h <= room) return last + 1 == rows_ && h + tail() <= room ? h + tail() : h;
        }
        const double h = follow(level, r);
        if (r + 1 < rows_) return h;
        const double closed = h + tail();
        return closed <= room ? closed : h;
    }

    // What must follow the group headers above `level` at row r on their page: the headers from
    // `level` on, each whole until one breaks (then its first lines), and the row: its first lines
    // when it breaks, else the whole row with the footers it closes.
    double follow(int level, int r) const {
        const Section& s = r_.sections[size_t(section_)];
        double h = 0;
        for (int k = level; k < int(s.groups.size()); ++k) {
            const Band& header = s.groups[size_t(k)].header;
            const double full = heightOf(header, r);
            if (!header.empty() && breaks(full)) return h + startOf(header, r);
            h += full;
        }
        const double row = heightOf(s.detail, r);
        if (!s.detail.empty() && breaks(row)) return h + startOf(s.detail, r);
        return h + row + closing(r, int(s.groups.size()) - 1);
    }

    // The footers that row r closes, from group `level` outwards, each whole until one breaks
    // (then its first lines).
    double closing(int r, int level) const {
        const Section& s = r_.sections[size_t(section_)];
        double h = 0;
        for (int k = level; k >= 0 && endsAt(r, k); --k) {
            const Band& footer = s.groups[size_t(k)].footer;
            const double full = heightOf(footer, r);
            if (!footer.empty() && breaks(full)) return h + startOf(footer, r);
            h += full;
        }
        return h;
    }

    // What closes the current sub-report after its last row: its summary, and the report's when it
    // is the last sub-report.
    double tail() const {
        double h = heightOf(r_.sections[size_t(section_)].summary, rows_ - 1);
        if (section_ + 1 == int(r_.sections.size())) h += heightOf(r_.summary, -1, -1);
        return h;
    }

    void addSums(int row) {
        for (size_t i = 0; i < sumCols_.size(); ++i) {
            if (sumCols_[i] < 0) continue;
            const text::Currency v = amount(data_->value(row, sumCols_[i]));
            reportSums_[i] += v;
            sectionSums_[i] += v;
            for (auto& g : groupSums_)
                g[i] += v;
        }
    }

    void section(int s) {
        const Section& sec = r_.sections[size_t(s)];
        data_ = sec.data;
        rows_ = data_ ? data_->rowCount() : 0;
        section_ = s;
        groupCols_.clear();
        for (const Group& g : sec.groups)
            groupCols_.push_back(resolve(g.column));
        openRows_.assign(sec.groups.size(), -1);
        repeatHeights_.assign(sec.groups.size(), 0);
        repeatBands_.assign(sec.groups.size(), nullptr);
        // The title and the column heads go on the page of the first block under them (of the
        // summary, without rows).
        const double heads = heightOf(sec.title, -1) + heightOf(sec.head, rows_ > 0 ? 0 : -1);
        const double first = rows_ > 0 ? blockHeight(0, 0, roomUnderHeads(heads)) : heightOf(sec.summary, -1);
        const double start = rows_ > 0 ? startOfBlock(0, 0) : first;
        section_ = -1; // a page broken before the first row repeats no heads
        if (heads > 0) keepRoomFor(heads + first, heads + start);
        place(sec.title, BandRole::SectionTitle, s, -1);
        place(sec.head, BandRole::Head, s, rows_ > 0 ? 0 : -1);
        section_ = s;
        sumCols_.clear();
        for (const QString& c : l_.sumColumns_)
            sumCols_.push_back(data_ ? data_->column(c) : -1);
        sectionSums_.assign(l_.sumColumns_.size(), {});
        groupSums_.assign(sec.groups.size(), sectionSums_);
        const int levels = int(sec.groups.size());
        for (int r = 0; r < rows_; ++r) {
            int level = 0;
            while (level < levels && !breaksAt(r, level))
                ++level;
            if (level < levels) {
                // A group kept together starts a page when it does not fit; a header never ends one.
                keepRoomFor(r == 0 ? first : blockHeight(level, r, blockRoom()), startOfBlock(level, r));
                for (int k = level; k < levels; ++k) {
                    groupSums_[size_t(k)].assign(l_.sumColumns_.size(), {});
                    opening_ = k;
                    place(sec.groups[size_t(k)].header, BandRole::GroupHeader, s, r, -1, false,
                          follow(k + 1, r));
                    opening_ = -1;
                    openGroup(size_t(k), r, false);
                }
            } else if (r + 1 == rows_) {
                keepRoomFor(r == 0 ? first : blockHeight(levels, r, blockRoom()), startOfBlock(levels, r));
            }
            place(sec.detail, BandRole::Detail, s, r, -1, false, closing(r, levels - 1));
            addSums(r);
            for (int k = levels - 1; k >= 0; --k)
                if (endsAt(r, k)) {
                    place(sec.groups[size_t(k)].footer, BandRole::GroupFooter, s, r,
                          snapshot(groupSums_[size_t(k)]), false, closing(r, k - 1));
                    openRows_[size_t(k)] = -1;
                }
        }
        place(sec.summary, BandRole::SectionSummary, s, rows_ > 0 ? rows_ - 1 : -1, snapshot(sectionSums_));
        section_ = -1;
    }

    int resolve(const QString& column) const {
        const int c = data_ ? data_->column(column) : -1;
        if (c < 0 && rows_ > 0) throw ReportError(QStringLiteral("Campo '%1' não encontrado.").arg(column));
        return c;
    }

    Layout& l_;
    const Report& r_;
    double footerHeight_ = 0;
    double bottom_ = 0;
    double pageTop_ = 0;
    double contentTop_ = 0;
    double y_ = 0;
    int page_ = 0;
    int section_ = -1;
    const DataSource* data_ = nullptr;
    int rows_ = 0;
    std::vector<int> groupCols_;
    std::vector<int> openRows_;            // per group level: the row of its header while it runs, else -1
    std::vector<double> repeatHeights_;    // per group level: how much of its short header repeats
    std::vector<const Band*> repeatBands_; // per group level: its short header while it runs
    int opening_ = -1;                     // the group level whose header is being placed
    int goingOn_ = -1;                     // the row going on to the next page
    bool reopen_ = false;                  // the page left column rules open at its foot
    bool headingOpen_ = false;             // the band placed last heads what comes next
    std::vector<int> sumCols_;
    std::vector<text::Currency> reportSums_;
    std::vector<text::Currency> sectionSums_;
    std::vector<std::vector<text::Currency>> groupSums_;
};

Layout::Layout(const Report& report) : report_(report) {
    for (const Section& s : report.sections) {
        if (!s.data || s.data->rowCount() == 0) continue;
        for (const Band* b : sectionBands(s))
            for (const Item& item : b->items)
                if ((item.kind == ItemKind::Field || item.kind == ItemKind::Memo) &&
                    s.data->column(item.text) < 0)
                    throw ReportError(QStringLiteral("Campo '%1' não encontrado.").arg(item.text));
    }
    Paginator(*this).run();
}

std::pair<int, int> Layout::pageBands(int page) const {
    const int first = pageStarts_[size_t(page)];
    const int last = page + 1 < pageCount() ? pageStarts_[size_t(page) + 1] : int(bands_.size());
    return {first, last};
}

} // namespace kolva::report
