#include "kolva/platform/report/layout.h"
#include "kolva/platform/text/format.h"
#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <algorithm>

namespace kolva::report {

namespace {

constexpr double MeasureDpi = 1200;

QImage& measureDevice() {
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(int(MeasureDpi / 0.0254 + 0.5));
        img.setDotsPerMeterY(int(MeasureDpi / 0.0254 + 0.5));
        return img;
    }();
    return device;
}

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

} // namespace

// Places the bands of a report on pages, top to bottom.
class Paginator {
public:
    explicit Paginator(Layout& layout) : l_(layout), r_(layout.report_) {
        const QSizeF size = r_.pageSize();
        bottom_ = size.height() - r_.margin - r_.pageFooter.height;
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
            for (const Band* b : {&s.title, &s.head, &s.detail, &s.summary})
                out.push_back(b);
            for (const Group& g : s.groups) {
                out.push_back(&g.header);
                out.push_back(&g.footer);
            }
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
                      float(r_.pageSize().height() - r_.margin - r_.pageFooter.height),
                      0};
        l_.bands_.push_back(pb);
    }

    void newPage() {
        closePage();
        ++page_;
        openPage();
        place(r_.pageHeader, BandRole::PageHeader, -1, -1, -1, true);
        if (section_ >= 0) place(r_.sections[size_t(section_)].head, BandRole::Head, section_, -1, -1, true);
        contentTop_ = y_;
    }

    float stretchOf(const Band& band, int section, int row) const {
        float extra = 0;
        for (const Item& item : band.items) {
            if (item.kind != ItemKind::Memo || section < 0 || row < 0) continue;
            const DataSource* data = r_.sections[size_t(section)].data;
            const int col = data ? data->column(item.text) : -1;
            if (col < 0) continue;
            const QString text = data->value(row, col).toString();
            extra = std::max(extra, float(l_.textHeight(item, text) - item.rect.height()));
        }
        return extra;
    }

    void place(const Band& band, BandRole role, int section = -1, int row = -1, int sums = -1,
               bool repeated = false) {
        if (band.empty()) return;
        const float stretch = stretchOf(band, section, row);
        const double h = band.height + stretch;
        if (y_ + h > bottom_ && y_ > contentTop_ + 0.01) newPage();
        l_.bands_.push_back(PlacedBand{&band, role, repeated, section, row, sums, page_, float(y_), stretch});
        y_ += h;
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

    // Height of a band as placed for a row of the current section, its memos' stretch included.
    double heightOf(const Band& band, int row) const {
        return band.empty() ? 0 : band.height + stretchOf(band, section_, row);
    }

    double runHeight(int level, int first) const {
        const Section& s = r_.sections[size_t(section_)];
        double h = 0;
        for (int r = first; r < rows_; ++r) {
            for (int k = level; k < int(s.groups.size()); ++k)
                if (r == first || breaksAt(r, k)) h += heightOf(s.groups[size_t(k)].header, r);
            h += heightOf(s.detail, r);
            for (int k = int(s.groups.size()) - 1; k >= level; --k)
                if (endsAt(r, k)) h += heightOf(s.groups[size_t(k)].footer, r);
            if (endsAt(r, level)) break;
        }
        return h;
    }

    // What must follow the group headers from `level` on at row r on their page: the whole run
    // of a group kept together (when a page holds it), else the headers and the row.
    double blockHeight(int level, int r, double room) const {
        const Section& s = r_.sections[size_t(section_)];
        if (level < int(s.groups.size()) && s.groups[size_t(level)].keepTogether) {
            const double run = runHeight(level, r);
            if (run <= room) return run;
        }
        double h = heightOf(s.detail, r);
        for (int k = level; k < int(s.groups.size()); ++k)
            h += heightOf(s.groups[size_t(k)].header, r);
        return h;
    }

    // Starts a new page unless the next `need` points fit on this one (or the page is still empty).
    void keepRoomFor(double need) {
        if (y_ + need > bottom_ && y_ > contentTop_ + 0.01) newPage();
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
        // The title and the column heads go on the page of the first row (of the summary, without rows).
        const double heads = (sec.title.empty() ? 0 : sec.title.height) + (sec.head.empty() ? 0 : sec.head.height);
        const double room = bottom_ - pageTop_ - (r_.pageHeader.empty() ? 0 : r_.pageHeader.height);
        const double first = rows_ > 0 ? blockHeight(0, 0, room - heads) : heightOf(sec.summary, -1);
        section_ = -1; // a page broken before the first row repeats no heads
        if (heads > 0 && first > 0) keepRoomFor(heads + first);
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
            for (int level = 0; level < levels; ++level) {
                if (!breaksAt(r, level)) continue;
                // A group kept together starts a page when it does not fit; a header never ends one.
                keepRoomFor(blockHeight(level, r, bottom_ - contentTop_));
                for (int k = level; k < levels; ++k) {
                    groupSums_[size_t(k)].assign(l_.sumColumns_.size(), {});
                    place(sec.groups[size_t(k)].header, BandRole::GroupHeader, s, r);
                }
                break;
            }
            place(sec.detail, BandRole::Detail, s, r);
            addSums(r);
            for (int k = levels - 1; k >= 0; --k)
                if (endsAt(r, k))
                    place(sec.groups[size_t(k)].footer, BandRole::GroupFooter, s, r,
                          snapshot(groupSums_[size_t(k)]));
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
    double bottom_ = 0;
    double pageTop_ = 0;
    double contentTop_ = 0;
    double y_ = 0;
    int page_ = 0;
    int section_ = -1;
    const DataSource* data_ = nullptr;
    int rows_ = 0;
    std::vector<int> groupCols_;
    std::vector<int> sumCols_;
    std::vector<text::Currency> reportSums_;
    std::vector<text::Currency> sectionSums_;
    std::vector<std::vector<text::Currency>> groupSums_;
};

Layout::Layout(const Report& report) : report_(report) {
    for (const Section& s : report.sections) {
        if (!s.data || s.data->rowCount() == 0) continue;
        std::vector<const Band*> bands{&s.title, &s.head, &s.detail, &s.summary};
        for (const Group& g : s.groups) {
            bands.push_back(&g.header);
            bands.push_back(&g.footer);
        }
        for (const Band* b : bands)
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

std::vector<PlacedItem> Layout::items(int page) const {
    std::vector<PlacedItem> out;
    const auto [first, last] = pageBands(page);
    for (int i = first; i < last; ++i) {
        auto items = bandItems(bands_[size_t(i)]);
        out.insert(out.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    }
    return out;
}

std::vector<PlacedItem> Layout::bandItems(const PlacedBand& pb) const {
    std::vector<PlacedItem> out;
    out.reserve(pb.band->items.size());
    const DataSource* data = pb.section >= 0 ? report_.sections[size_t(pb.section)].data : nullptr;
    // Items below a stretching memo move down with its extra height.
    double memoBottom = 1e9;
    for (const Item& item : pb.band->items)
        if (item.kind == ItemKind::Memo) memoBottom = std::min(memoBottom, item.rect.bottom());
    for (const Item& item : pb.band->items) {
        PlacedItem p;
        p.item = &item;
        p.rect = item.rect.translated(report_.margin, pb.y);
        if (item.rect.top() >= memoBottom - 0.01) p.rect.translate(0, pb.stretch);
        switch (item.kind) {
        case ItemKind::Label:
            p.text = item.text;
            break;
        case ItemKind::Field:
        case ItemKind::Memo:
            if (data && pb.row >= 0) {
                const int col = data->column(item.text);
                if (col >= 0) p.value = data->value(pb.row, col);
                p.text = formatValue(p.value, item.format);
            }
            if (item.kind == ItemKind::Memo) {
                p.rect.setHeight(item.rect.height() + pb.stretch);
                p.text = memoLines(item, p.text).join(QLatin1Char('\n'));
            }
            else if (item.format.isEmpty() && p.value.typeId() == QMetaType::QString &&
                     !p.text.contains(QLatin1Char('\n')))
                p.text = cutToWidth(item.font, p.text, item.rect.width());
            break;
        case ItemKind::Sum: {
            const qsizetype i = sumColumns_.indexOf(item.text);
            const text::Currency v = pb.sums >= 0 ? sums_[size_t(pb.sums)][size_t(i)] : text::Currency();
            p.value = v.toDouble();
            p.text = text::formatFloat(item.format.isEmpty() ? QStringLiteral("0.00") : item.format, v);
            break;
        }
        case ItemKind::PrintDate:
            p.text = text::formatDateTime(item.format, report_.printedAt);
            break;
        case ItemKind::Line:
            // A rule from the band's top to its bottom grows with the band's memos.
            if (item.rect.top() <= 0.01 && item.rect.bottom() >= pb.band->height - 0.01)
                p.rect.setBottom(p.rect.bottom() + pb.stretch);
            break;
        default:
            break;
        }
        out.push_back(std::move(p));
    }
    return out;
}

QFont Layout::font(const Font& f, double deviceDpi) const {
    QFont font(report_.fontFamily);
    font.setPointSizeF(f.size * 72.0 / deviceDpi);
    font.setBold(f.bold);
    font.setUnderline(f.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Metrics as the painters see them: a font of the item's size in pixels, on a painter scaled to points.
Layout::Measure& Layout::measure(const Font& f) const {
    for (Measure& m : metrics_)
        if (m.font.size == f.size && m.font.bold == f.bold && m.font.underline == f.underline) return m;
    QImage& device = measureDevice();
    Measure m{f, QFontMetricsF(font(f, device.logicalDpiY()), &device), {}, -1};
    m.latin.fill(-1);
    metrics_.push_back(std::move(m));
    return metrics_.back();
}

bool Layout::fitsByCharacters(Measure& m, const QString& text, double width) {
    double sum = 0;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) return false;
        double& w = m.latin[c.unicode()];
        if (w < 0) w = m.metrics.horizontalAdvance(c);
        sum += w;
    }
    return sum * 1.02 + 0.5 <= width;
}

double Layout::textWidth(const Font& f, const QString& text) const {
    return measure(f).metrics.horizontalAdvance(text);
}

QString Layout::cutToWidth(const Font& f, const QString& text, double width) const {
    Measure& m = measure(f);
    if (fitsByCharacters(m, text, width)) return text;
    const QFontMetricsF& fm = m.metrics;
    if (fm.horizontalAdvance(text) <= width) return text;
    qsizetype lo = 0, hi = text.size(); // the longest fitting start is in [lo, hi)
    while (hi - lo > 1) {
        const qsizetype mid = (lo + hi) / 2;
        (fm.horizontalAdvance(text.left(mid)) <= width ? lo : hi) = mid;
    }
    if (lo > 0 && text.at(lo - 1).isHighSurrogate()) --lo;
    return text.left(lo);
}

QStringList Layout::memoLines(const Item& item, const QString& text) const {
    if (text.isEmpty()) return {};
    Measure& m = measure(item.font);
    const double width = item.rect.width();
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
        (fitsByCharacters(m, text, width) || m.metrics.horizontalAdvance(text) <= width))
        return {text};
    QString source = text;
    source.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    source.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    source.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(source, font(item.font, measureDevice().logicalDpiY()), &measureDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // A font of the item's size in pixels: the layout's units are points.
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString piece = source.mid(line.textStart(), line.textLength());
        piece.remove(QChar::LineSeparator);
        while (!piece.isEmpty() && piece.back().isSpace())
            piece.chop(1);
        lines << piece;
    }
    layout.endLayout();
    return lines;
}

double Layout::lineStep(const Font& f) const {
    Measure& m = measure(f);
    if (m.lineStep < 0) {
        // Measured at the device's full resolution: a font of a few pixels rounds its line spacing.
        QImage& device = measureDevice();
        m.lineStep = QFontMetricsF(font(f, 72), &device).lineSpacing() * 72.0 / device.logicalDpiY();
    }
    return m.lineStep;
}

double Layout::textHeight(const Item& item, const QString& text) const {
    return double(memoLines(item, text).size()) * lineStep(item.font);
}

} // namespace kolva::report
