#pragma once
#include <QLineEdit>
#include <optional>

namespace kolva::text {
class Currency;
}

namespace kolva::ui {

// An amount edit with two decimals: a decimal comma and no thousands point. Text put into it
// through setNumber loses its points ("1.100,00" -> "1100,00"); cleared it shows "0,00".
class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget* parent = nullptr);

    // Puts a number text in: points dropped, then two decimals when it is a number; any other
    // text is kept (without points) so that the caller's check can refuse it.
    void setNumber(const QString& text);
    void setValue(text::Currency value);
    void clearNumber();
    // The amount held; empty when the text is not a number.
    std::optional<text::Currency> value() const;
};

} // namespace kolva::ui
