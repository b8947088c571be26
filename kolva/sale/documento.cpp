/*
 * Helpers for the tax numbers typed in the customer search: a check for ASCII digits and
 * separators, removal of separators, and masking of bare digits as CPF or CNPJ.
 */
#include "kolva/sale/documento.h"

namespace kolva::sale {

bool IsNumericDocumento(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != u',' && c != u'-' && c != u'.' && c != u'/')
            return false;
    return true;
}

QString TiraCarac(const QString& text) {
    QString r = text;
    r.remove(u'.').remove(u'-').remove(u'/');
    return r;
}

// mid past the end gives empty pieces, so "123" as CPF becomes "123..-".
QString Mascara(const QString& d, const QString& kind) {
    if (kind == QLatin1String("CPF"))
        return d.mid(0, 3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
    if (kind == QLatin1String("CNPJ"))
        return d.mid(0, 2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' +
               d.mid(12, 2);
    return d;
}

} // namespace kolva::sale
