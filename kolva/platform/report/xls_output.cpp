#include "kolva/platform/report/xls_output.h"
#include "kolva/platform/report/biff8.h"
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <map>

namespace kolva::report {

namespace {

bool isText(ItemKind k) {
    return k == ItemKind::Label || k == ItemKind::Field || k == ItemKind::Memo || k == ItemKind::Sum ||
           k == ItemKind::PrintDate;
}

biff8::HAlign hAlign(Qt::Alignment a) {
    if (a & Qt::AlignRight) return biff8::HAlign::Right;
    if (a & Qt::AlignHCenter) return biff8::HAlign::Center;
    return biff8::HAlign::Left;
}

// Days since 30 Dec 1899 with the time as the fraction: Excel's date numbers.
double excelDate(const QDateTime& dt) {
    static const QDate base(1899, 12, 30);
    return double(base.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

struct Cell {
    int column;
    int xf;
    bool isNumber;
    double number;
    QString text;
};

class XlsWriter {
public:
    explicit XlsWriter(const Layout& layout) : layout_(layout) { findColumns(); }

    QByteArray build() {
        book_.addSheet(QStringLiteral("Plan1"));
        setWidths();
        const auto& bands = layout_.bands();
        int lastFooter = -1;
        for (int i = 0; i < int(bands.size()); ++i)
            if (bands[size_t(i)].role == BandRole::PageFooter) lastFooter = i;
        for (int i = 0; i < int(bands.size()); ++i) {
            const PlacedBand& pb = bands[size_t(i)];
            if (pb.repeated || pb.continued() || (pb.role == BandRole::PageFooter && i != lastFooter))
                continue;
            // A band split across pages is one band of the sheet.
            PlacedBand whole = pb;
            whole.to = -1;
            band(whole);
        }
        return biff8::ole2Workbook(book_.stream());
    }

private:
    void findColumns() {
        std::vector<double> lefts;
        auto scan = [&](const Band& b) {
            for (const Item& item : b.items)
                if (isText(item.kind)) lefts.push_back(item.rect.left());
        };
        const Report& r = layout_.report();
        for (const Band* b : {&r.title, &r.pageHeader, &r.pageFooter, &r.summary})
            scan(*b);
        for (const Section& s : r.sections) {
            for (const Band* b : {&s.title, &s.head, &s.detail, &s.summary})
                scan(*b);
            for (const Group& g : s.groups) {
                scan(g.header);
                scan(g.footer);
            }
        }
        std::sort(lefts.begin(), lefts.end());
        for (double x : lefts)
            if (columns_.empty() || x - columns_.back() > 2) columns_.push_back(x);
        if (int(columns_.size()) > biff8::MaxColumns) columns_.resize(biff8::MaxColumns);
    }

    void setWidths() {
        const double pageWidth = layout_.report().pageSize().width() - 2 * layout_.report().margin;
        for (size_t c = 0; c < columns_.size(); ++c) {
            const double right = c + 1 < columns_.size() ? columns_[c + 1] : pageWidth;
            book_.setColumnWidth(int(c), std::max(2.0, (right - columns_[c]) / 5.5));
        }
    }

    int columnOf(double x) const {
        auto it = std::upper_bound(columns_.begin(), columns_.end(), x + 2);
        return std::max(0, int(it - columns_.begin()) - 1);
    }

    Cell cell(const PlacedItem& p) {
        const Item& item = *p.item;
        Cell c{columnOf(p.rect.left()), 0, false, 0, item.kind == ItemKind::Label ? item.text : p.text};
        // A cell takes the whole text that the page breaks into lines.
        if ((item.kind == ItemKind::Field || item.kind == ItemKind::Memo) &&
            (p.value.typeId() == QMetaType::QString || p.value.typeId() == QMetaType::QByteArray))
            c.text = formatValue(p.value, item.format);
        bool isDate = false;
        if ((item.kind == ItemKind::Field || item.kind == ItemKind::Sum) && !p.value.isNull()) {
            const int type = p.value.typeId();
            if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
                c.isNumber = isDate = true;
                c.number = excelDate(p.value.toDateTime());
            } else if (type != QMetaType::QString && type != QMetaType::QByteArray &&
                       !isDateFormat(item.format)) {
                bool ok = false;
                c.number = p.value.toDouble(&ok);
                c.isNumber = ok && std::isfinite(c.number);
            }
        }
        c.xf = cellFormat(item, c.isNumber, isDate);
        return c;
    }

    // Cell formats by item, made once.
    int cellFormat(const Item& item, bool isNumber, bool isDate) {
        const int kind = isDate ? 2 : isNumber ? 1 : 0;
        const auto key = std::make_pair(&item, kind);
        auto it = xfs_.find(key);
        if (it != xfs_.end()) return it->second;
        const int font = book_.font({item.font.size, item.font.bold, item.font.underline});
        QString format;
        if (isDate)
            format = excelFormat(item.format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : item.format);
        else if (isNumber)
            format = excelFormat(item.format);
        const int xf = book_.cellFormat(font, isNumber ? book_.format(format) : 0, hAlign(item.align));
        xfs_.emplace(key, xf);
        return xf;
    }

    void band(const PlacedBand& pb) {
        std::vector<PlacedItem> items = layout_.bandItems(pb);
        std::erase_if(items, [](const PlacedItem& p) { return !isText(p.item->kind); });
        std::stable_sort(items.begin(), items.end(), [](const PlacedItem& a, const PlacedItem& b) {
            return a.rect.top() < b.rect.top() ||
                   (a.rect.top() == b.rect.top() && a.rect.left() < b.rect.left());
        });
        size_t i = 0;
        while (i < items.size()) {
            const double top = items[i].rect.top();
            std::vector<Cell> line;
            for (; i < items.size() && items[i].rect.top() - top < 3; ++i) {
                if (items[i].text.isEmpty() && items[i].value.isNull()) continue;
                Cell c = cell(items[i]);
                while (std::any_of(line.begin(), line.end(),
                                   [&](const Cell& o) { return o.column == c.column; }))
                    ++c.column;
                if (c.column < biff8::MaxColumns) line.push_back(std::move(c));
            }
            if (line.empty()) continue;
            writeLine(line);
            if (pb.role == BandRole::PageHeader) pageHeads_.push_back(line);
            if (pb.role == BandRole::Head) {
                if (pb.section != headSection_) sectionHeads_.clear();
                headSection_ = pb.section;
                sectionHeads_.push_back(line);
            }
        }
    }

    void writeLine(const std::vector<Cell>& line) {
        if (row_ >= biff8::MaxRows) {
            book_.addSheet(QStringLiteral("Plan%1").arg(book_.sheetCount() + 1));
            setWidths();
            row_ = 0;
            for (const auto* heads : {&pageHeads_, &sectionHeads_})
                for (const auto& h : *heads)
                    put(h);
        }
        put(line);
    }

    void put(const std::vector<Cell>& line) {
        for (const Cell& c : line) {
            if (c.isNumber)
                book_.number(row_, c.column, c.xf, c.number);
            else
                book_.text(row_, c.column, c.xf, c.text);
        }
        ++row_;
    }

    const Layout& layout_;
    biff8::Workbook book_;
    std::vector<double> columns_;
    std::map<std::pair<const Item*, int>, int> xfs_;
    std::vector<std::vector<Cell>> pageHeads_;
    std::vector<std::vector<Cell>> sectionHeads_;
    int headSection_ = -1;
    int row_ = 0;
};

} // namespace

QString excelFormat(const QString& format) {
    if (format.isEmpty()) return {};
    if (isDateFormat(format)) {
        QString f = format;
        f.replace(QLatin1String("nn"), QLatin1String("mm"), Qt::CaseInsensitive);
        return f;
    }
    // Literal text before the digits goes in quotes ("R$ #,##0.00" -> "\"R$ \"#,##0.00").
    static const QRegularExpression digit(QStringLiteral("[#0]"));
    const qsizetype digits = format.indexOf(digit);
    if (digits <= 0) return format;
    QString prefix = format.left(digits);
    if (prefix.startsWith(QLatin1Char('"'))) return format;
    return QLatin1Char('"') + prefix + QLatin1Char('"') + format.mid(digits);
}

void writeXls(const Layout& layout, const QString& fileName) {
    const QByteArray bytes = XlsWriter(layout).build();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(fileName, file.errorString()));
}

} // namespace kolva::report
