#pragma once
#include <QString>

// Company tax numbers (CNPJ) and postal codes (CEP), with ".", "/" and "-" ignored.
namespace kolva::documentos {

// Empty when valid; else the message to show ("CNPJ não pode ser vazio.",
// "CNPJ deve ter 14 dígitos. (Apenas números)", "CNPJ inválido.").
QString validaCnpj(const QString& texto);

// Empty when valid (eight digits from 01000-000 on); else "CEP não pode ser vazio.",
// "CEP deve ter 8 dígitos. (Apenas números)" or "CEP inválido !".
QString validaCep(const QString& texto);

// "#####-###" from a valid code; the text unchanged otherwise.
QString formataCep(const QString& texto);

// Masked edit text as stored: the mask's blank character "_" becomes a blank.
QString textoMascara(const QString& displayText);

} // namespace kolva::documentos
