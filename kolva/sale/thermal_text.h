#pragma once
#include "kolva/platform/settings/station_settings.h"
#include <QString>
#include <stdexcept>

// The frame shared by every counter text: column width, rules, footer and paper feed.
namespace kolva::sale {

// Text followed by blanks up to width; a longer text comes back unchanged.
QString justl(const QString& text, int width);
// Blanks, then the text, up to width; never cuts.
QString justr(const QString& text, int width);
// (width div 2) - (length div 2) blanks in front of the text; nothing appended, nothing cut.
QString JustCenter(const QString& text, int width);
// The first n characters (none when n <= 0).
QString leftOf(const QString& text, int n);

inline const QString CRLF = QStringLiteral("\r\n");
// The product's web address in the default footer line.
inline const QString WebAddress = QStringLiteral("www.kolva.com.br");

// A station setting of the frame that is not a whole number.
class FrameError : public std::runtime_error {
public:
    explicit FrameError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct ThermalTextFrame {
    int r = 0;                  // columns taken off the 42-column line (RETRAIRIMPRESSORA)
    int n = 0;                  // the footer feeds n + 1 empty lines (LINHASRODAPEIMPRESSORA)
    bool misconfigured = false; // both settings empty: r = n = 0 and the warning is due

    int W() const { return 42 - r; }
    int h() const { return r / 2; }
    QString rule() const;      // W dashes (at most 43)
    QString shortRule() const; // a blank and dashes, W characters
    QString feed() const;      // n + 1 line breaks

    // Reads RETRAIRIMPRESSORA and LINHASRODAPEIMPRESSORA. Throws FrameError when only one is
    // empty or either is not a whole number.
    static ThermalTextFrame read(settings::StationSettings& settings);
};

// A whole number of a station setting, or FrameError naming the setting.
int settingInt(const QString& name, const QString& value);

} // namespace kolva::sale
