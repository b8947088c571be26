#include "kolva/platform/ui/number_edit.h"
#include "kolva/platform/text/currency.h"
#include "kolva/platform/text/format.h"

namespace kolva::ui {

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(QStringLiteral("0,00"));
    connect(this, &QLineEdit::editingFinished, this, [this] { setNumber(text()); });
}

void NumberEdit::setNumber(const QString& text) {
    QString t = text.trimmed();
    t.remove(QLatin1Char('.'));
    if (const auto v = text::parseAmount(t))
        setValue(*v);
    else
        setText(t);
}

void NumberEdit::setValue(text::Currency value) {
    setText(text::formatFloat(QStringLiteral("0.00"), value));
}

void NumberEdit::clearNumber() {
    setText(QStringLiteral("0,00"));
}

std::optional<text::Currency> NumberEdit::value() const {
    QString t = text().trimmed();
    t.remove(QLatin1Char('.'));
    return text::parseAmount(t);
}

} // namespace kolva::ui
