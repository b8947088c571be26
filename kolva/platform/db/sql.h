#pragma once
#include <QString>
#include <cstddef>

namespace kolva::db {

// SQL text. It can only be made from string literals (and joined from such pieces),
// so a value typed, read or received can never become part of a statement: values go
// in as bound :NAME parameters.
class Sql {
public:
    template <std::size_t N> Sql(const char (&text)[N]) : text_(QString::fromUtf8(text, N - 1)) {}

    const QString& text() const { return text_; }

    friend Sql operator+(const Sql& a, const Sql& b) { return Sql(a.text_ + b.text_, 0); }
    Sql& operator+=(const Sql& b) {
        text_ += b.text_;
        return *this;
    }

private:
    Sql(QString text, int) : text_(std::move(text)) {}
    QString text_;
};

} // namespace kolva::db
