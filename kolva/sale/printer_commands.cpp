/*
 * Maps the counter printer make named in the station settings to the byte sequences that cut the
 * paper and open the cash drawer. The table is built once on first use, and PrinterCommandTable
 * looks a make up by its exact text. Guilhotina and Gaveta read FABIMPRESSORA on every call and go
 * through that lookup.
 */
#include "kolva/sale/printer_commands.h"

namespace kolva::sale {

namespace {

// Appends each value as a char, so values above 0x7F go in unchanged.
QByteArray bytes(std::initializer_list<unsigned char> list) {
    QByteArray b;
    for (unsigned char c : list)
        b.append(static_cast<char>(c));
    return b;
}

// Function-local statics are initialised on the first call and only once, even with threads;
// several makes share one sequence.
const std::vector<PrinterCommands>& table() {
    static const QByteArray escPosCut = bytes({0x1D, 0x56, 0x42, 0x00});
    static const QByteArray escW = bytes({0x1B, 0x77});
    static const QByteArray escV = bytes({0x1B, 0x76, 0x8C});
    static const QByteArray lfDc1 = bytes({0x0A, 0x11});
    static const QByteArray escAmp = bytes({0x1B, 0x26, 0x30, 0x0C, 0x30});
    static const QByteArray escM = bytes({0x1B, 0x6D, 0x27});
    static const QByteArray escP = bytes({0x1B, 0x70, 0x27});
    static const std::vector<PrinterCommands> rows = {
        {"EPSON", escPosCut, bytes({0x1B, 0x70, 0x00, 0x25, 0x50})},
        {"BEMATECH", escW, escV},
        {"BEMATECH-MP20TH", escW, escV},
        {"BEMATECH-MP2500TH", escW, escV},
        {"BEMATECH - MP-4200TH", escPosCut, escV},
        {"MECAF", lfDc1, escAmp},
        {"DIEBOLD", lfDc1, escAmp},
        {"DARUMA", escM, escP},
        {"SAMSUNG - SRP350P", escM, escP},
        {"ELGIN - NIX", escW, escV},
        {"ELGIN - VOX", escW, escV},
    };
    return rows;
}

// A linear scan by exact text, where the first matching row wins. The returned pointer stays valid
// because the table lives until the program exits.
const PrinterCommands* find(const QString& make) {
    for (const PrinterCommands& row : table())
        if (make == QLatin1String(row.make)) return &row;
    return nullptr;
}

} // namespace

std::span<const PrinterCommands> PrinterCommandTable::rows() {
    return table();
}

// An unknown or empty make gives empty bytes, so callers append nothing.
QByteArray PrinterCommandTable::cut(const QString& make) {
    const PrinterCommands* row = find(make);
    return row ? row->cut : QByteArray();
}

QByteArray PrinterCommandTable::drawer(const QString& make) {
    const PrinterCommands* row = find(make);
    return row ? row->drawer : QByteArray();
}

QByteArray Guilhotina(settings::StationSettings& settings) {
    return PrinterCommandTable::cut(settings.read(QStringLiteral("FABIMPRESSORA")));
}

QByteArray Gaveta(settings::StationSettings& settings) {
    return PrinterCommandTable::drawer(settings.read(QStringLiteral("FABIMPRESSORA")));
}

} // namespace kolva::sale
