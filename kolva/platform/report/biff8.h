#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// A BIFF8 workbook (the .XLS format): records written by hand, the stream wrapped in an OLE2
// compound file by libgsf.
namespace kolva::report::biff8 {

constexpr int MaxRows = 65536;
constexpr int MaxColumns = 256;

struct FontSpec {
    double size = 10;
    bool bold = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

enum class HAlign { General = 0, Left = 1, Center = 2, Right = 3 };

class Workbook {
public:
    Workbook();

    // Indexes for cells: a font, a number format code (Excel syntax), a cell format.
    int font(const FontSpec& spec);
    int format(const QString& code); // "" is the General format
    int cellFormat(int font, int format, HAlign align);

    // Sheets receive cells row by row (rows ascending); a new sheet becomes the current one.
    void addSheet(const QString& name);
    void setColumnWidth(int column, double characters);
    void number(int row, int column, int cellFormat, double value);
    void text(int row, int column, int cellFormat, const QString& value);

    int sheetCount() const { return int(sheets_.size()); }
    // The whole "Workbook" stream.
    QByteArray stream();

private:
    struct Sheet {
        QString name;
        QByteArray cells;
        std::vector<int> widths; // 1/256 of a character; 0 = default
        int lastRow = -1;
        int lastColumn = -1;
    };
    struct Xf {
        int font;
        int format;
        HAlign align;
        bool operator==(const Xf&) const = default;
    };
    Sheet& current();
    void touch(int row, int column);
    QByteArray globals(const std::vector<quint32>& sheetOffsets) const;
    QByteArray sheetStream(const Sheet& sheet, bool first) const;
    void appendSst(QByteArray& out, quint32 streamPos) const;

    std::vector<FontSpec> fonts_;
    QStringList formats_;
    std::vector<Xf> xfs_;
    QHash<QString, int> sstIndex_;
    QStringList sst_;
    quint32 sstTotal_ = 0;
    std::vector<Sheet> sheets_;
};

// An OLE2 compound file holding the stream under the name "Workbook".
QByteArray ole2Workbook(const QByteArray& stream);

} // namespace kolva::report::biff8
