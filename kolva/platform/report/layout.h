#pragma once
#include "kolva/platform/report/report_model.h"
#include "kolva/platform/text/currency.h"
#include <QFont>
#include <QFontMetricsF>
#include <QVariant>
#include <array>
#include <deque>
#include <unordered_map>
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
    Summary,
    Continuation // the short header of a row that goes on from the page before
};

// A band as laid out: its page and top, the data row its fields read (-1: none) and the sums
// its sum items show. Stored compactly; texts are made when a page is painted. A tall band that
// does not fit the room left on a page goes on over the next pages, broken between two lines of its
// texts: each page holds the part [from, to) of it.
struct PlacedBand {
    const Band* band = nullptr;
    BandRole role = BandRole::Detail;
    bool repeated = false; // a page header, column heads or group header printed again on a later page
    int section = -1;
    int row = -1;
    int sums = -1;
    int page = 0;
    float y = 0;
    float stretch = 0; // extra height of the band's texts that wrap
    float from = 0;    // the part on this page, in points from the band's top
    float to = -1;     // where that part ends (-1: at the band's end)
    // Column rules that a page leaves open: closed by a rule across them at the band's foot (the
    // last band of a page whose table goes on), opened again by one at its top (the first band of
    // the page it goes on to, under the repeated heads).
    bool footRule = false;
    bool headRule = false;
    float fullHeight() const { return float(band->height) + stretch; }
    float height() const { return (to < 0 ? fullHeight() : to) - from; }
    bool continued() const { return from > 0; } // a later part of a band split across pages
};

// An item ready to paint, in page coordinates.
struct PlacedItem {
    const Item* item = nullptr;
    QRectF rect;
    QString text;
    QVariant value;       // fields and sums: the value before formatting (null for labels)
    bool byLines = false; // text of lines (memos, texts that wrap): one under another from the top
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
    // Width of one line of text in points.
    double textWidth(const Font& font, const QString& text) const;
    // A text broken into the lines it prints as in an item's box, at blanks and line ends (a word
    // wider than the box breaks where the box ends).
    QStringList textLines(const Item& item, const QString& text) const;
    // The distance between two lines of a text, in points: its lines are placed this far apart
    // on every device, so a text is as tall on paper as in the layout.
    double lineStep(const Font& font) const;

private:
    friend class Paginator;
    // How a band's items lie for one row: a text that does not fit its box (and every memo) is
    // broken into lines and grows; what lies under a text that grows moves down with it, and
    // frames and rules around it grow with it.
    struct Flowed {
        QVariant value;    // fields and memos: the row's value
        QString text;      // texts
        QStringList lines; // a text printed line by line
        double top = 0, bottom = 0;
        bool byLines = false;
    };
    struct Flow {
        std::vector<Flowed> items; // one per item of the band
        double height = 0;         // the band's
    };
    Flow flow(const Band& band, int section, int row) const;
    // A part of a band cut by a page: the column rules cut at its foot are closed by a rule across
    // them there, and those cut at its top are opened again by one; so are those that end at the
    // foot of a band that closes a page and start at the top of one that opens the next.
    void closeCutBox(const PlacedBand& band, const Flow& f, double from, double to,
                     std::vector<PlacedItem>& out) const;
    // Whether column rules (two or more) end at the band's foot (or start at its top) with no rule
    // across them there.
    bool openEdge(const Band& band, const Flow& f, bool foot) const;
    // Height of a band for a row, its texts' growth included (without breaking them into lines
    // when none wraps).
    double bandHeight(const Band& band, int section, int row) const;
    // The columns that the items of a band read (-1: none), looked up once per band.
    const std::vector<int>& columns(const Band& band, const DataSource* data) const;
    const DataSource* dataOf(int section) const;
    static bool isText(ItemKind kind);
    const Report& report_;
    std::vector<PlacedBand> bands_;
    std::vector<int> pageStarts_;
    QStringList sumColumns_;
    std::vector<std::vector<text::Currency>> sums_;
    // Metrics of each font on the measuring device, made once (texts are measured row by row),
    // with the advances of the Latin-1 characters as they are met.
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
    // The text is one line that fits the width.
    bool oneLine(const Font& font, const QString& text, double width) const;
    mutable std::deque<Measure> metrics_;
    mutable std::unordered_map<const Band*, std::pair<const DataSource*, std::vector<int>>> columns_;
};

} // namespace kolva::report
