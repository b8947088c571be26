#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Building expected thermal texts by hand: blanks, rules and CR LF lines.
namespace kolva::test {

inline QString B(int n) {
    return QString(n, QLatin1Char(' '));
}
inline QString D(int n) {
    return QString(n, QLatin1Char('-'));
}
inline QString lines(const QStringList& list) {
    QString text;
    for (const QString& l : list)
        text += l + QStringLiteral("\r\n");
    return text;
}
// The cut bytes of the "EPSON" make.
inline const QByteArray EpsonCut("\x1D\x56\x42\x00", 4);

} // namespace kolva::test
