/*
 * Places a report's bands and items on pages and measures text for that placement. flow computes,
 * for one band and data row, how wrapped texts grow, how they push the items below them down and
 * how they stretch frames and vertical lines; bandHeight calls flow only when something can grow.
 * bandItems turns a placed band into positioned items, whether the band is whole or one slice of a
 * band split across pages. closeCutBox adds a closing rule where such a split cuts through
 * vertical lines. All measuring goes through one 1200 dpi image device and per-font caches in
 * metrics_ of metrics, Latin-1 advances and line steps.
 */
#include "kolva/platform/report/layout.h"
#include "kolva/platform/text/format.h"
#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <algorithm>

namespace kolva::report {

namespace {

// A high resolution keeps the rounding of glyph advances small.
constexpr double MeasureDpi = 1200;

QImage& measureDevice() {
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        // Dots per meter: 1200 / 0.0254 is about 47244.09, rounded to 47244.
        img.setDotsPerMeterX(int(MeasureDpi / 0.0254 + 0.5));
        img.setDotsPerMeterY(int(MeasureDpi / 0.0254 + 0.5));
        return img;
    }();
    return device;
}

// Tolerance used when comparing edges and positions in report units.
constexpr double Eps = 0.01;

// A text that may wrap: a label's, a memo's or a field's of a text value.
bool wrapsValue(const QVariant& value) {
    // Only string and byte-array values may wrap; numbers and dates stay on one line.
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

} // namespace

// These kinds grow and push other items; frames, lines and pictures only follow them.
bool Layout::isText(ItemKind k) {
    return k == ItemKind::Label || k == ItemKind::Field || k == ItemKind::Memo || k == ItemKind::Sum ||
           k == ItemKind::PrintDate;
}

std::vector<PlacedItem> Layout::items(int page) const {
    std::vector<PlacedItem> out;
    // pageBands gives a half-open range of placed bands for the page.
    const auto [first, last] = pageBands(page);
    for (int i = first; i < last; ++i) {
        auto items = bandItems(bands_[size_t(i)]);
        out.insert(out.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    }
    return out;
}

const DataSource* Layout::dataOf(int section) const {
    // A negative section means the band has no data source.
    return section >= 0 ? report_.sections[size_t(section)].data : nullptr;
}

const std::vector<int>& Layout::columns(const Band& band, const DataSource* data) const {
    // The cache is keyed by band address. It is rebuilt when the data source changes or the item
    // count no longer matches, and -1 marks an item with no data column.
    auto& [source, cols] = columns_[&band];
    if (source == data && cols.size() == band.items.size()) return cols;
    source = data;
    cols.clear();
    for (const Item& item : band.items)
        cols.push_back(data && (item.kind == ItemKind::Field || item.kind == ItemKind::Memo)
                           ? data->column(item.text)
                           : -1);
    return cols;
}

// This is the cheap check: flow runs only if an item is a memo, or a label or field value will not
// fit on one line. Otherwise the designed height stands.
double Layout::bandHeight(const Band& band, int section, int row) const {
    const DataSource* data = dataOf(section);
    const std::vector<int>& cols = columns(band, data);
    for (size_t i = 0; i < band.items.size(); ++i) {
        const Item& item = band.items[i];
        bool grows = item.kind == ItemKind::Memo;
        if (item.kind == ItemKind::Label) {
            grows = !oneLine(item.font, item.text, item.rect.width());
        } else if (item.kind == ItemKind::Field && row >= 0 && cols[i] >= 0) {
            const QVariant value = data->value(row, cols[i]);
            grows =
                wrapsValue(value) && !oneLine(item.font, formatValue(value, item.format), item.rect.width());
        }
        if (grows) return flow(band, section, row).height;
    }
    return band.height;
}

Layout::Flow Layout::flow(const Band& band, int section, int row) const {
    const DataSource* data = dataOf(section);
    const std::vector<int>& cols = columns(band, data);
    const size_t n = band.items.size();
    Flow f;
    f.items.resize(n);
    std::vector<double> extra;
    for (size_t i = 0; i < n; ++i) {
        const Item& item = band.items[i];
        Flowed& e = f.items[i];
        e.top = item.rect.top();
        e.bottom = item.rect.bottom();
        // Labels, memos and texts of the data wrap; numbers and dates keep one line.
        bool wraps = true;
        if (item.kind == ItemKind::Label) {
            e.text = item.text;
        } else if (item.kind == ItemKind::Field || item.kind == ItemKind::Memo) {
            if (row >= 0 && cols[i] >= 0) {
                e.value = data->value(row, cols[i]);
                e.text = formatValue(e.value, item.format);
            }
            // A field without a row wraps only if it is a memo, because its empty value is not a
            // string.
            wraps = item.kind == ItemKind::Memo || wrapsValue(e.value);
        } else {
            continue;
        }
        // Single-line texts keep their designed rectangle, while memos always go through line
        // breaking.
        if (item.kind != ItemKind::Memo && (!wraps || oneLine(item.font, e.text, item.rect.width())))
            continue;
        e.byLines = true;
        e.lines = textLines(item, e.text);
        // Growth is lines times line step minus the designed height: 3 lines of step 4 in a box 5
        // high grow by 7. Negative growth is ignored.
        const double grown = double(e.lines.size()) * lineStep(item.font) - item.rect.height();
        if (grown > 0) {
            // extra is sized only on the first growth, so an empty extra means nothing grew and
            // the designed layout is returned.
            extra.resize(n, 0);
            extra[i] = grown;
        }
    }
    f.height = band.height;
    if (extra.empty()) return f;
    // Each text moves down with the growth of the texts wholly above it, in order of their tops.
    std::vector<size_t> texts;
    for (size_t i = 0; i < n; ++i)
        if (isText(band.items[i].kind)) texts.push_back(i);
    std::stable_sort(texts.begin(), texts.end(),
                     [&](size_t a, size_t b) { return band.items[a].rect.top() < band.items[b].rect.top(); });
    // With the texts in top order, A at 0..5 growing by 7 pushes B at 6..10 down by 7. A text
    // below B then moves by at least B's shift plus B's growth.
    std::vector<double> shift(n, 0);
    for (size_t a = 0; a < texts.size(); ++a)
        for (size_t b = 0; b < a; ++b) {
            const size_t i = texts[a], j = texts[b];
            if (band.items[j].rect.bottom() <= band.items[i].rect.top() + Eps)
                shift[i] = std::max(shift[i], shift[j] + extra[j]);
        }
    // How far what lies at y moves: by the texts above it; how far its lower edge moves: by the
    // texts that start above it.
    auto above = [&](double y) {
        double d = 0;
        for (size_t j : texts)
            if (band.items[j].rect.bottom() <= y + Eps) d = std::max(d, shift[j] + extra[j]);
        return d;
    };
    auto reaching = [&](double y) {
        double d = 0;
        for (size_t j : texts)
            if (band.items[j].rect.top() < y - Eps) d = std::max(d, shift[j] + extra[j]);
        return d;
    };
    // Texts move by their shift and add their own growth. Other items move with the texts above
    // their top, and only frames and lines with height also stretch their bottom by texts that
    // start above it.
    double stretch = 0;
    for (size_t i = 0; i < n; ++i) {
        const Item& item = band.items[i];
        const QRectF& r = item.rect;
        Flowed& e = f.items[i];
        if (isText(item.kind)) {
            e.top = r.top() + shift[i];
            e.bottom = e.top + r.height() + extra[i];
            stretch = std::max(stretch, shift[i] + extra[i]);
        } else {
            e.top = r.top() + above(r.top());
            const bool grows =
                (item.kind == ItemKind::Frame || item.kind == ItemKind::Line) && r.height() > 0;
            e.bottom = grows ? r.bottom() + reaching(r.bottom()) : e.top + r.height();
        }
    }
    // The band grows by the largest shift plus growth of any text.
    f.height = band.height + stretch;
    return f;
}

std::vector<PlacedItem> Layout::bandItems(const PlacedBand& pb) const {
    std::vector<PlacedItem> out;
    out.reserve(pb.band->items.size());
    Flow f = flow(*pb.band, pb.section, pb.row);
    // The part of the band on this page, and where on the page the band's top would be.
    const bool whole = !pb.continued() && pb.to < 0;
    const bool last = pb.to < 0;
    const double from = pb.from;
    const double to = last ? f.height : double(pb.to);
    const double offset = double(pb.y) - from;
    // A text, line or picture is on the part where its top is.
    auto onPart = [&](double top) { return whole || (top >= from - Eps && (top < to - Eps || last)); };
    for (size_t i = 0; i < pb.band->items.size(); ++i) {
        const Item& item = pb.band->items[i];
        PlacedItem p;
        p.item = &item;
        const double left = report_.margin + item.rect.left();
        Flowed& e = f.items[i];
        double top = e.top;
        double bottom = e.bottom;
        switch (item.kind) {
        case ItemKind::Label:
        case ItemKind::Field:
        case ItemKind::Memo:
            p.value = std::move(e.value);
            if (e.byLines) {
                const QStringList& lines = e.lines;
                const double step = lineStep(item.font);
                qsizetype first = 0, end = lines.size();
                if (!whole) {
                    // Lines whose top falls in the slice are kept between first and end, and the
                    // rectangle is cut to exactly those lines.
                    while (first < end && !onPart(top + double(first) * step))
                        ++first;
                    end = first;
                    while (end < lines.size() && onPart(top + double(end) * step))
                        ++end;
                    // An empty text whose top is on this part still yields an item, so its value
                    // goes with the slice; otherwise a slice with no lines skips the item.
                    if (first == end && !(lines.isEmpty() && onPart(top))) continue;
                    bottom = top + double(end) * step;
                    top += double(first) * step;
                }
                p.byLines = true;
                // A single uncut line is reused as it is.
                p.text = lines.size() == 1 && first == 0 && end == 1
                             ? lines.front()
                             : lines.mid(first, end - first).join(QLatin1Char('\n'));
            } else {
                if (!onPart(top)) continue;
                p.text = std::move(e.text);
            }
            break;
        case ItemKind::Sum: {
            if (!onPart(top)) continue;
            // The sum is found by the column name in item.text. A band without sums (pb.sums < 0)
            // shows zero, and an empty format falls back to 0.00.
            const qsizetype s = sumColumns_.indexOf(item.text);
            const text::Currency v = pb.sums >= 0 ? sums_[size_t(pb.sums)][size_t(s)] : text::Currency();
            p.value = v.toDouble();
            p.text = text::formatFloat(item.format.isEmpty() ? QStringLiteral("0.00") : item.format, v);
            break;
        }
        case ItemKind::PrintDate:
            if (!onPart(top)) continue;
            p.text = text::formatDateTime(item.format, report_.printedAt);
            break;
        case ItemKind::Picture:
            if (!onPart(top)) continue;
            break;
        case ItemKind::Frame:
        case ItemKind::Line:
            // Frames and rules are cut to the part of the band on the page.
            if (!whole) {
                // Zero-height items are kept or dropped whole, like texts; taller ones are clipped
                // to from..to and dropped if nothing is left.
                if (bottom - top <= Eps) {
                    if (!onPart(top)) continue;
                } else {
                    top = std::max(top, from);
                    bottom = std::min(bottom, to);
                    if (bottom - top <= Eps) continue;
                }
            }
            break;
        }
        p.rect = QRectF(left, offset + top, item.rect.width(), bottom - top);
        out.push_back(std::move(p));
    }
    // Cut edges, and whole bands that ask for a foot or head rule, may need a closing rule.
    if (!whole || pb.footRule || pb.headRule) closeCutBox(pb, f, from, to, out);
    return out;
}

void Layout::closeCutBox(const PlacedBand& pb, const Flow& f, double from, double to,
                         std::vector<PlacedItem>& out) const {
    // Edge collects the vertical lines at one edge: their leftmost and rightmost x and the line
    // with the thickest pen, whose item draws the rule.
    struct Edge {
        const Item* rule = nullptr;
        double left = 0, right = 0;
        void add(const Item& item) {
            left = rule ? std::min(left, item.rect.left()) : item.rect.left();
            right = rule ? std::max(right, item.rect.left()) : item.rect.left();
            if (!rule || item.penWidth > rule->penWidth) rule = &item;
        }
    } foot, head;
    for (size_t i = 0; i < pb.band->items.size(); ++i) {
        const Item& item = pb.band->items[i];
        if (item.kind != ItemKind::Line || item.rect.width() != 0 || item.rect.height() <= 0) continue;
        const Flowed& e = f.items[i];
        // A vertical line counts at the foot if it crosses the cut at to. For the last slice it
        // counts if it ends at the flowed bottom and a foot rule is wanted. The head works the
        // same way at from or at the band's top.
        if (pb.to >= 0 ? e.top < to - Eps && e.bottom > to + Eps
                       : pb.footRule && std::abs(e.bottom - f.height) <= Eps)
            foot.add(item);
        if (pb.continued() ? e.top < from - Eps && e.bottom > from + Eps
                           : pb.headRule && std::abs(e.top) <= Eps)
            head.add(item);
    }
    const double offset = double(pb.y) - from;
    // A rule is drawn only when the lines span a positive width, so a single vertical line leaves
    // the edge open.
    for (const auto& [edge, y] : {std::pair{&foot, to}, std::pair{&head, from}})
        if (edge->rule && edge->right - edge->left > Eps) {
            PlacedItem p;
            p.item = edge->rule;
            p.rect = QRectF(report_.margin + edge->left, offset + y, edge->right - edge->left, 0);
            out.push_back(std::move(p));
        }
}

// Answers whether vertical lines meet the band's top, or its flowed bottom when foot is set, at
// two or more x positions with nothing drawn across them there.
bool Layout::openEdge(const Band& band, const Flow& f, bool foot) const {
    const double y = foot ? f.height : 0;
    auto at = [&](size_t i) { return std::abs((foot ? f.items[i].bottom : f.items[i].top) - y) <= Eps; };
    bool any = false;
    double left = 0, right = 0;
    for (size_t i = 0; i < band.items.size(); ++i) {
        const Item& item = band.items[i];
        if (item.kind != ItemKind::Line || item.rect.width() != 0 || item.rect.height() <= 0 || !at(i))
            continue;
        left = any ? std::min(left, item.rect.left()) : item.rect.left();
        right = any ? std::max(right, item.rect.left()) : item.rect.left();
        any = true;
    }
    // Fewer than two distinct x positions leave nothing to close.
    if (right - left <= Eps) return false;
    // A rule or a frame's edge across them there closes them.
    for (size_t i = 0; i < band.items.size(); ++i) {
        const Item& item = band.items[i];
        const bool across =
            item.kind == ItemKind::Frame || (item.kind == ItemKind::Line && item.rect.height() == 0);
        // The closing item must reach from the leftmost to the rightmost line, within Eps.
        if (across && at(i) && item.rect.left() <= left + Eps && item.rect.right() >= right - Eps)
            return false;
    }
    return true;
}

// The point size makes the font f.size pixels on a device of deviceDpi: size 10 at 1200 dpi gives
// 0.6 pt, and at 72 dpi the point size equals f.size.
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
    // Cached fonts are found by linear search on size, bold and underline. A new entry starts with
    // every Latin-1 advance and the line step unmeasured (-1).
    for (Measure& m : metrics_)
        if (m.font.size == f.size && m.font.bold == f.bold && m.font.underline == f.underline) return m;
    QImage& device = measureDevice();
    Measure m{f, QFontMetricsF(font(f, device.logicalDpiY()), &device), {}, -1};
    m.latin.fill(-1);
    metrics_.push_back(std::move(m));
    return metrics_.back();
}

// This is a quick fit test from cached per-character advances, padded by 2% plus half a unit, so
// advances summing to 100 need a width of at least 102.5. Any character above Latin-1 gives false
// so the caller measures the whole string.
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

bool Layout::oneLine(const Font& f, const QString& text, double width) const {
    // An explicit line break always forces line breaking.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) return false;
    Measure& m = measure(f);
    // The full-string advance decides when the padded sum is too wide or cannot be taken.
    return fitsByCharacters(m, text, width) || m.metrics.horizontalAdvance(text) <= width;
}

QStringList Layout::textLines(const Item& item, const QString& text) const {
    // Empty text yields no lines, so an empty memo keeps its designed height, since negative
    // growth is ignored.
    if (text.isEmpty()) return {};
    Measure& m = measure(item.font);
    const double width = item.rect.width();
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
        (fitsByCharacters(m, text, width) || m.metrics.horizontalAdvance(text) <= width))
        return {text};
    // CRLF and CR become LF, and then Unicode line separators, so QTextLayout breaks there; the
    // separators are stripped from each piece afterwards.
    QString source = text;
    source.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    source.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    source.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(source, font(item.font, measureDevice().logicalDpiY()), &measureDevice());
    QTextOption option;
    // Text wraps at word boundaries and also breaks inside words that are too long for the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // A font of the item's size in pixels: the layout's units are points.
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString piece = source.mid(line.textStart(), line.textLength());
        piece.remove(QChar::LineSeparator);
        // Trailing spaces left by word wrapping are dropped.
        while (!piece.isEmpty() && piece.back().isSpace())
            piece.chop(1);
        lines << piece;
    }
    layout.endLayout();
    return lines;
}

// The result is cached in the measure. The 72 dpi font has point size f.size, and scaling its
// spacing by 72 / dpi returns it in the same pixel units as the other metrics.
double Layout::lineStep(const Font& f) const {
    Measure& m = measure(f);
    if (m.lineStep < 0) {
        // Measured at the device's full resolution: a font of a few pixels rounds its line spacing.
        QImage& device = measureDevice();
        m.lineStep = QFontMetricsF(font(f, 72), &device).lineSpacing() * 72.0 / device.logicalDpiY();
    }
    return m.lineStep;
}

} // namespace kolva::report
