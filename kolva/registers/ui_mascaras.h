#pragma once
#include <QLineEdit>

// Masked edits of the people registers. The masks are Qt's ("9" a required digit, "0" an
// optional one, "_" the blank); the stored text is the displayed one with blanks for "_".
namespace kolva::ui {

inline constexpr const char* MascaraCnpj = "99.999.999/9999-99;_";
inline constexpr const char* MascaraCep = "99999-000;_";
inline constexpr const char* MascaraFoneFornecedor = "(00)9999-9999;_";
inline constexpr const char* MascaraCpf = "000.000.000-00;_";
inline constexpr const char* MascaraData = "00/00/0000;_";

void mascara(QLineEdit* edit, const char* mask);
// Puts a stored text (blanks for unfilled places) into a masked edit.
void poeTexto(QLineEdit* edit, const QString& texto);
// The text as stored.
QString textoGravado(const QLineEdit* edit);
// Turns every typed letter into a small one.
void minusculas(QLineEdit* edit);

} // namespace kolva::ui
