#pragma once
#include "kolva/platform/report/report_model.h"
#include "kolva/platform/text/currency.h"
#include <QFont>
#include <QFontMetricsF>
#include <QVariant>
#include <array>
#include <deque>
#include <utility>
#include <vector>

namespace kolva::report {

enum class BandRole {
    Title,
    PageHeader,
    PageFooter,
    SectionTitle,
    Head,
    Detail,
    GroupHeader,
    GroupFooter,
    SectionSummary,
    Summary
};

// A band as laid out: its page and top, the data row its fields read (-1: none) and the sums
// its sum items show. Stored compactly; texts are made when a page is painted.
struct PlacedBand {
    const Band* band = nullptr;
    BandRole role = BandRole::Detail;
    bool repeated = false; // a page header or column heads printed again on a later page
    int section = -1;
    int row = -1;
    int sums = -1;
    int page = 0;
    float y = 0;
    float stretch = 0; // extra height of the band's memos
    float height() const { return float(band->height) + stretch; }
};

// An item ready to paint, in page coordinates.
struct PlacedItem {
    const Item* item = nullptr;
    QRectF rect;
    QString text;
    QVariant value; // fields and sums: the value before formatting (null for labels)
};

// The report laid out on pages. Lays out once; pages are resolved to items on demand. The report
// and its data sources must outlive the layout.
class Layout {
public:
    explicit Layout(const Report& report);

    const Report& report() const { return report_; }
    int pageCount() const { return int(pageStarts_.size()); }
    const std::vector<PlacedBand>& bands() const { return bands_; }
    // The range [first, last) of bands() on a page.
    std::pair<int, int> pageBands(int page) const;

    std::vector<PlacedItem> items(int page) const;
    std::vector<PlacedItem> bandItems(const PlacedBand& band) const;

    // The font of an item for a device of the given resolution, sized so that a painter
    // scaled to points draws it at its size in points.
    QFont font(const Font& font, double deviceDpi) const;
    // Width of one line of text in points, and the longest start of the text that fits a width
    // (a field's text is cut to its box).
    double textWidth(const Font& font, const QString& text) const;
    QString cutToWidth(const Font& font, const QString& text, double width) const;
    // A memo's text broken into the lines it prints as, at blanks and line ends (a word wider
    // than the box breaks where the box ends).
    QStringList memoLines(const Item& item, const QString& text) const;
    // The distance between two lines of a memo, in points: its lines are placed this far apart
    // on every device, so a memo is as tall on paper as in the layout.
    double lineStep(const Font& font) const;
    // Height of a memo's wrapped text in points.
    double textHeight(const Item& item, const QString& text) const;

private:
    friend class Paginator;
    const Report& report_;
    std::vector<PlacedBand> bands_;
    std::vector<int> pageStarts_;
    QStringList sumColumns_;
    std::vector<std::vector<text::Currency>> sums_;
    // Metrics of each font on the measuring device, made once (fields are cut row by row), with
    // the advances of the Latin-1 characters as they are met.
    struct Measure {
        Font font;
        QFontMetricsF metrics;
        std::array<double, 256> latin;
        double lineStep;
    };
    Measure& measure(const Font& font) const;
    // The text surely fits the width: its characters' advances add up to less, with room for
    // kerning (no text shaping; false when unsure).
    static bool fitsByCharacters(Measure& m, const QString& text, double width);
    mutable std::deque<Measure> metrics_;
};

} // namespace kolva::report
