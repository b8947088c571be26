/*
 * Builds a BIFF8 workbook stream in memory and wraps it in an OLE2 file. font, format and
 * cellFormat dedupe specs into shared tables and hand back the indexes that number and text store
 * in each cell record. text also feeds one shared string table, and each sheet collects its cells
 * as raw records in its own buffer. stream() renders every sheet first, sizes the globals once to
 * learn where each sheet will start, then writes the globals with those offsets followed by the
 * sheets. ole2Workbook packages that stream into the compound file.
 */
#include "kolva/platform/report/biff8.h"
#include "kolva/platform/report/report_model.h"
#include <algorithm>
#include <cstring>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <mutex>

namespace kolva::report::biff8 {

namespace {

// This is the largest record body written at once; string table data past it spills into CONTINUE
// records.
constexpr int MaxRecordData = 8224;
constexpr int StyleXfs = 15; // cell formats start after the style formats and the default cell format

enum Rec : quint16 {
    BOF = 0x0809,
    EOF_ = 0x000A,
    CODEPAGE = 0x0042,
    WINDOW1 = 0x003D,
    FONT = 0x0031,
    FORMAT = 0x041E,
    XF = 0x00E0,
    STYLE = 0x0293,
    BOUNDSHEET = 0x0085,
    SST = 0x00FC,
    CONTINUE = 0x003C,
    EXTSST = 0x00FF,
    DEFCOLWIDTH = 0x0055,
    COLINFO = 0x007D,
    DIMENSIONS = 0x0200,
    NUMBER = 0x0203,
    LABELSST = 0x00FD,
    WINDOW2 = 0x023E,
};

void put8(QByteArray& b, quint8 v) {
    b.append(char(v));
}
void put16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}
void put32(QByteArray& b, quint32 v) {
    put16(b, quint16(v & 0xffff));
    put16(b, quint16(v >> 16));
}
// The double's bits go out low word first, so the value lands little-endian like every other
// field.
void putDouble(QByteArray& b, double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    put32(b, quint32(bits & 0xffffffffu));
    put32(b, quint32(bits >> 32));
}

// The length is cut to 16 bits, so a record body must stay under 65536 bytes.
void record(QByteArray& out, quint16 type, const QByteArray& data) {
    put16(out, type);
    put16(out, quint16(data.size()));
    out.append(data);
}

// A string is stored at one byte per character unless any character lies beyond Latin-1; then
// every character takes two bytes.
bool wide(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0xff; });
}

void putChars(QByteArray& b, const QString& s, qsizetype from, qsizetype n, bool isWide) {
    for (qsizetype i = from; i < from + n; ++i) {
        if (isWide)
            put16(b, s[i].unicode());
        else
            put8(b, quint8(s[i].unicode()));
    }
}

// XLUnicodeString (16-bit length) or ShortXLUnicodeString (8-bit length).
void putString(QByteArray& b, const QString& s, bool shortLength) {
    // The length counts characters, not bytes. With shortLength it is cut to 8 bits, so such
    // strings must stay under 256 characters.
    const bool w = wide(s);
    if (shortLength)
        put8(b, quint8(s.size()));
    else
        put16(b, quint16(s.size()));
    put8(b, w ? 1 : 0);
    putChars(b, s, 0, s.size(), w);
}

// Body of a BOF record; the callers pass type 0x0005 for the globals and 0x0010 for each
// worksheet.
QByteArray bof(quint16 type) {
    QByteArray d;
    put16(d, 0x0600);
    put16(d, type);
    put16(d, 0x0DBB);
    put16(d, 0x07CC);
    put32(d, 0x000100C1);
    put32(d, 0x00000406);
    return d;
}

// Font and format indexes, the flags word, the alignment byte and the used-attributes byte are
// taken as given; the rest is zero except the fixed trailing word.
QByteArray xf(int font, int format, quint16 flags, quint8 align, quint8 used) {
    QByteArray d;
    put16(d, quint16(font));
    put16(d, quint16(format));
    put16(d, flags);
    put8(d, align);
    put8(d, 0);
    put8(d, 0);
    put8(d, used);
    put32(d, 0);
    put32(d, 0);
    put16(d, 0x20C0);
    return d;
}

} // namespace

// The default font always sits at position 0, and globals copies it into the four leading font
// records.
Workbook::Workbook() {
    fonts_.push_back(FontSpec{});
}

int Workbook::font(const FontSpec& spec) {
    auto it = std::find(fonts_.begin(), fonts_.end(), spec);
    if (it == fonts_.end()) it = fonts_.insert(fonts_.end(), spec);
    // Position p becomes record p + 4 and then index p + 5. For example, the default font at
    // position 0 is written as record 4 and referenced as index 5.
    const int record = int(it - fonts_.begin()) + 4; // four copies of the default come first
    return record >= 4 ? record + 1 : record;        // font index 4 does not exist
}

int Workbook::format(const QString& code) {
    // The empty code maps to 0 and stores nothing. Other codes get 164 plus their position in
    // first-use order, so the first two distinct codes become 164 and 165, and a repeated code
    // returns its old number.
    if (code.isEmpty()) return 0;
    qsizetype i = formats_.indexOf(code);
    if (i < 0) {
        formats_.append(code);
        i = formats_.size() - 1;
    }
    return 164 + int(i);
}

int Workbook::cellFormat(int font, int format, HAlign align) {
    const Xf x{font, format, align};
    auto it = std::find(xfs_.begin(), xfs_.end(), x);
    if (it == xfs_.end()) it = xfs_.insert(xfs_.end(), x);
    // Positions follow the 15 style XFs and the one default cell XF that globals writes first, so
    // the first distinct combination becomes XF 16.
    return StyleXfs + 1 + int(it - xfs_.begin());
}

void Workbook::addSheet(const QString& name) {
    // The name is cut to 31 characters. The last row and column start at -1, so an untouched sheet
    // reports zero rows and zero columns.
    sheets_.push_back(Sheet{name.left(31), {}, {}, -1, -1});
}

Workbook::Sheet& Workbook::current() {
    // Writing with no sheet creates one named Plan1, so cells always have a sheet.
    if (sheets_.empty()) addSheet(QStringLiteral("Plan1"));
    return sheets_.back();
}

void Workbook::setColumnWidth(int column, double characters) {
    Sheet& s = current();
    // Out-of-range columns are dropped silently, unlike touch, which throws.
    if (column < 0 || column >= MaxColumns) return;
    if (int(s.widths.size()) <= column) s.widths.resize(size_t(column) + 1, 0);
    // Stored in 1/256 of a character and clamped to 1..255 characters: 12.5 gives 3200, and 0.2
    // gives 51, which is raised to 256.
    s.widths[size_t(column)] = std::clamp(int(characters * 256), 256, 255 * 256);
}

void Workbook::touch(int row, int column) {
    // The check runs before any record is written, so a bad cell leaves the sheet unchanged. The
    // running maxima later feed DIMENSIONS.
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        throw ReportError(
            QStringLiteral("Célula fora da planilha (linha %1, coluna %2).").arg(row).arg(column));
    Sheet& s = current();
    s.lastRow = std::max(s.lastRow, row);
    s.lastColumn = std::max(s.lastColumn, column);
}

void Workbook::number(int row, int column, int cellFormat, double value) {
    touch(row, column);
    QByteArray d;
    put16(d, quint16(row));
    put16(d, quint16(column));
    put16(d, quint16(cellFormat));
    putDouble(d, value);
    record(current().cells, NUMBER, d);
}

void Workbook::text(int row, int column, int cellFormat, const QString& value) {
    touch(row, column);
    // The value is truncated before lookup, so two values that differ only past 32767 characters
    // share one entry.
    const QString s = value.left(32767);
    auto it = sstIndex_.constFind(s);
    int index;
    // Equal strings share one table slot: cells A, B, A get indexes 0, 1, 0.
    if (it == sstIndex_.constEnd()) {
        index = int(sst_.size());
        sst_.append(s);
        sstIndex_.insert(s, index);
    } else {
        index = it.value();
    }
    // Every text cell is counted, repeats included, so A, B, A give two strings and a total of
    // three.
    ++sstTotal_;
    QByteArray d;
    put16(d, quint16(row));
    put16(d, quint16(column));
    put16(d, quint16(cellFormat));
    put32(d, quint32(index));
    record(current().cells, LABELSST, d);
}

// SST with CONTINUE records: a string's header never splits; its characters may, and the
// continuing record then starts with the string's option byte. EXTSST indexes every dsst-th string.
void Workbook::appendSst(QByteArray& out, quint32 streamPos) const {
    // dsst is the number of strings per EXTSST bucket. It is at least 8 and grows with the count,
    // e.g. 2000 strings give 2000/128 + 1 = 16.
    const int count = int(sst_.size());
    const int dsst = std::max(8, count / 128 + 1);
    QByteArray buckets;
    QByteArray rec;
    bool firstRecord = true;
    put32(rec, sstTotal_);
    put32(rec, quint32(count));
    auto flush = [&] {
        record(out, firstRecord ? SST : CONTINUE, rec);
        firstRecord = false;
        rec.clear();
    };
    for (int i = 0; i < count; ++i) {
        const QString& s = sst_[i];
        const bool w = wide(s);
        const int charSize = w ? 2 : 1;
        // The record is flushed first when the 3-byte header plus one character would not fit, so
        // a header never ends a record.
        if (rec.size() + 3 + charSize > MaxRecordData) flush();
        if (i % dsst == 0) {
            // A bucket stores the string's offset in the whole stream (past the 4-byte record
            // header) and its offset inside the current record counting that header. The first is
            // right only because out itself starts at streamPos.
            put32(buckets, quint32(streamPos + out.size() + 4 + rec.size()));
            put16(buckets, quint16(4 + rec.size()));
            put16(buckets, 0);
        }
        put16(rec, quint16(s.size()));
        put8(rec, w ? 1 : 0);
        qsizetype pos = 0;
        while (pos < s.size()) {
            // This counts whole characters that still fit; in a wide string a single spare byte is
            // left unused rather than splitting a character.
            const qsizetype room = (MaxRecordData - rec.size()) / charSize;
            // The option byte is repeated at the start of the CONTINUE so the remaining characters
            // are read with the right width.
            if (room == 0) {
                flush();
                put8(rec, w ? 1 : 0);
                continue;
            }
            const qsizetype n = std::min(room, s.size() - pos);
            putChars(rec, s, pos, n, w);
            pos += n;
        }
    }
    // The last, possibly partial record is always written, so an empty table still emits an SST
    // holding the two counts.
    flush();
    QByteArray ext;
    put16(ext, quint16(dsst));
    ext.append(buckets);
    record(out, EXTSST, ext);
}

QByteArray Workbook::globals(const std::vector<quint32>& sheetOffsets) const {
    QByteArray out;
    record(out, BOF, bof(0x0005));
    QByteArray d;
    put16(d, 1200);
    record(out, CODEPAGE, d);
    d.clear();
    for (quint16 v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
        put16(d, v);
    record(out, WINDOW1, d);
    // Four copies of the default font come first, then every registered font, which is the layout
    // font() counts on.
    std::vector<FontSpec> fonts(4, fonts_.front());
    fonts.insert(fonts.end(), fonts_.begin(), fonts_.end());
    for (const FontSpec& f : fonts) {
        d.clear();
        // The height is stored in twentieths of a point, so size 10 writes 200.
        put16(d, quint16(f.size * 20));
        put16(d, 0);
        put16(d, 0x7FFF);
        put16(d, f.bold ? 700 : 400);
        put16(d, 0);
        put8(d, f.underline ? 1 : 0);
        put8(d, 0);
        put8(d, 0);
        put8(d, 0);
        putString(d, QStringLiteral("Arial"), true);
        record(out, FONT, d);
    }
    // Format records carry the same 164-based numbers that format() handed out.
    for (int i = 0; i < formats_.size(); ++i) {
        d.clear();
        put16(d, quint16(164 + i));
        putString(d, formats_[i], false);
        record(out, FORMAT, d);
    }
    // The 15 style XFs come first, then the default cell XF at index 15, then the registered cell
    // formats from 16 on, matching cellFormat's arithmetic.
    for (int i = 0; i < StyleXfs; ++i)
        record(out, XF, xf(0, 0, 0xFFF5, 0x20, i == 0 ? 0 : 0xF4));
    record(out, XF, xf(0, 0, 0x0001, 0x20, 0));
    for (const Xf& x : xfs_)
        record(out, XF, xf(x.font, x.format, 0x0001, quint8(int(x.align) | 0x20), 0xFC));
    d.clear();
    put16(d, 0x8000);
    put8(d, 0);
    put8(d, 0xFF);
    record(out, STYLE, d);
    // Offsets missing in the sizing run are written as 0; the record keeps the same size, which
    // stream relies on.
    for (size_t i = 0; i < sheets_.size(); ++i) {
        d.clear();
        put32(d, i < sheetOffsets.size() ? sheetOffsets[i] : 0);
        put8(d, 0);
        put8(d, 0);
        putString(d, sheets_[i].name, true);
        record(out, BOUNDSHEET, d);
    }
    // The globals sit at the very start of the stream, so positions measured from 0 are absolute.
    appendSst(out, 0);
    record(out, EOF_, {});
    return out;
}

QByteArray Workbook::sheetStream(const Sheet& s, bool first) const {
    QByteArray out;
    record(out, BOF, bof(0x0010));
    QByteArray d;
    put16(d, 8);
    record(out, DEFCOLWIDTH, d);
    // A COLINFO record is written only for columns given a width, each as a one-column range using
    // the default cell XF.
    for (size_t c = 0; c < s.widths.size(); ++c) {
        if (s.widths[c] == 0) continue;
        d.clear();
        for (quint16 v :
             {quint16(c), quint16(c), quint16(s.widths[c]), quint16(StyleXfs), quint16(0), quint16(0)})
            put16(d, v);
        record(out, COLINFO, d);
    }
    // DIMENSIONS stores one past the last used row and column, so an empty sheet writes 0 and 0.
    d.clear();
    put32(d, 0);
    put32(d, quint32(s.lastRow + 1));
    put16(d, 0);
    put16(d, quint16(s.lastColumn + 1));
    put16(d, 0);
    record(out, DIMENSIONS, d);
    // Cell records go out in the order they were added.
    out.append(s.cells);
    d.clear();
    // The first sheet's WINDOW2 flags carry extra bits set that the other sheets' flags do not.
    put16(d, first ? 0x06B6 : 0x00B6);
    put16(d, 0);
    put16(d, 0);
    put32(d, 0x40);
    put16(d, 0);
    put16(d, 0);
    put32(d, 0);
    record(out, WINDOW2, d);
    record(out, EOF_, {});
    return out;
}

QByteArray Workbook::stream() {
    // An empty workbook still gets one sheet, so the stream always holds at least one worksheet.
    if (sheets_.empty()) addSheet(QStringLiteral("Plan1"));
    std::vector<QByteArray> sheets;
    for (size_t i = 0; i < sheets_.size(); ++i)
        sheets.push_back(sheetStream(sheets_[i], i == 0));
    // The globals' size does not depend on the offsets, so one dry run gives them.
    std::vector<quint32> offsets;
    quint32 pos = quint32(globals({}).size());
    for (const QByteArray& s : sheets) {
        offsets.push_back(pos);
        pos += quint32(s.size());
    }
    // The second render fills in the offsets at the same total size as the dry run.
    QByteArray out = globals(offsets);
    for (const QByteArray& s : sheets)
        out.append(s);
    return out;
}

QByteArray ole2Workbook(const QByteArray& stream) {
    static std::once_flag once;
    // gsf_init runs once per process even when callers race.
    std::call_once(once, [] { gsf_init(); });
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(memory);
    GsfOutput* child = gsf_outfile_new_child(ole, "Workbook", FALSE);
    bool ok =
        gsf_output_write(child, size_t(stream.size()), reinterpret_cast<const guint8*>(stream.constData()));
    // The child is closed before the outfile, and the outfile before the memory bytes are read.
    // Each close still runs after a failed write, so every object is released.
    ok = gsf_output_close(child) && ok;
    g_object_unref(child);
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    QByteArray bytes;
    if (ok)
        bytes =
            QByteArray(reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
                       qsizetype(gsf_output_size(memory)));
    // The memory output is closed here only if it is still open after the outfile was closed.
    if (!gsf_output_is_closed(memory)) gsf_output_close(memory);
    g_object_unref(memory);
    // The error is thrown only after all gsf objects are released.
    if (!ok) throw ReportError(QStringLiteral("Não foi possível montar o arquivo do Excel."));
    return bytes;
}

} // namespace kolva::report::biff8
