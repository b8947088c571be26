/*
 * Validates and formats CNPJ numbers and CEP postal codes entered by the user. Separators are
 * removed from the input first. Each validator returns an empty string when the input is valid, or
 * the message to show. formataCep runs validaCep first and changes only text that passes.
 */
#include "kolva/registers/documentos.h"

namespace kolva::documentos {

namespace {
// Only ".", "/" and "-" are removed, and blanks only at the ends, so "12 345" keeps its inner
// blank and fails the digit test.
QString semSeparadores(const QString& texto) {
    QString s;
    for (QChar c : texto)
        if (c != u'.' && c != u'/' && c != u'-') s += c;
    return s.trimmed();
}

bool soDigitos(const QString& s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Works for both check digits. With 12 digits the offset is 1 and the weights run 5..2,9..2; with
// 13 the offset is 0 and they start at 6. A remainder of 0 or 1 gives 0, and a remainder of 3
// gives 8.
int digitoCnpj(const QString& base) {
    static const int pesos[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const int offset = 13 - static_cast<int>(base.size());
    int soma = 0;
    for (int i = 0; i < base.size(); ++i)
        soma += (base.at(i).unicode() - u'0') * pesos[offset + i];
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}
} // namespace

QString validaCnpj(const QString& texto) {
    const QString s = semSeparadores(texto);
    if (s.isEmpty()) return QStringLiteral("CNPJ não pode ser vazio.");
    if (s.size() != 14 || !soDigitos(s)) return QStringLiteral("CNPJ deve ter 14 dígitos. (Apenas números)");
    // All zeros is rejected by this explicit test.
    if (s == QString(14, u'0')) return QStringLiteral("CNPJ inválido.");
    const int d1 = digitoCnpj(s.left(12));
    // The second digit is computed over the first twelve digits followed by the computed first
    // digit.
    const int d2 = digitoCnpj(s.left(12) + QChar(u'0' + d1));
    if (s.at(12) != QChar(u'0' + d1) || s.at(13) != QChar(u'0' + d2)) return QStringLiteral("CNPJ inválido.");
    return {};
}

QString validaCep(const QString& texto) {
    const QString s = semSeparadores(texto);
    if (s.isEmpty()) return QStringLiteral("CEP não pode ser vazio.");
    if (s.size() != 8 || !soDigitos(s)) return QStringLiteral("CEP deve ter 8 dígitos. (Apenas números)");
    // The first two digits must not both be zero. For example, "00999-999" gives 999999, which is
    // below 1000000 and is refused.
    if (s.toInt() < 1000000) return QStringLiteral("CEP inválido !");
    return {};
}

QString formataCep(const QString& texto) {
    if (!validaCep(texto).isEmpty()) return texto;
    const QString s = semSeparadores(texto);
    return s.left(5) + u'-' + s.mid(5);
}

QString textoMascara(const QString& displayText) {
    QString s = displayText;
    return s.replace(u'_', u' ');
}

} // namespace kolva::documentos
