#include "kolva/platform/text/cp1252.h"

namespace kolva::text {
QByteArray toCp1252(const QString& text) { return text.toLatin1(); }
QString fromCp1252(const QByteArray& bytes) { return QString::fromLatin1(bytes); }
} // namespace kolva::text
