#pragma once
#include <QByteArray>
#include <QString>

namespace kolva::text {
QByteArray toCp1252(const QString& text);
QString fromCp1252(const QByteArray& bytes);
} // namespace kolva::text
