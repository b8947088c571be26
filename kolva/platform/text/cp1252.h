#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1252, the bytes of the printers, the NFC-e file and the INI files.
namespace kolva::text {

// One "?" for every character the code page lacks (a surrogate pair is one character).
QByteArray toCp1252(QStringView text);
QString fromCp1252(QByteArrayView bytes);

} // namespace kolva::text
