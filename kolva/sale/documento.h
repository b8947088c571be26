#pragma once
#include <QString>

// Tax numbers (CPF, CNPJ) as the customer search types them.
namespace kolva::sale {

// Not empty, and every character a digit or one of "," "-" "." "/".
bool IsNumericDocumento(const QString& text);
// The text without ".", "-" and "/".
QString TiraCarac(const QString& text);
// The digits masked as "999.999.999-99" (kind "CPF") or "99.999.999/9999-99" (kind "CNPJ").
QString Mascara(const QString& digits, const QString& kind);

} // namespace kolva::sale
