#pragma once
#include "kolva/platform/db/connection.h"
#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

// Shelf labels on the EPL2 label printer: three labels side by side on one row of the stock.
namespace kolva::etiquetas {

// The label printer's queue.
inline const QString FilaEtiquetas = QStringLiteral("LB1000");
inline const QString TituloEtiquetas = QStringLiteral("Impressão Etiquetas");
constexpr int PorLinha = 3;

// The two shop lines printed on every label: " " + name and "    " + CNPJ with its marks.
struct Loja {
    QString linhaNome;
    QString linhaCnpj;
};
Loja lojaDaConfig(db::Connection& banco);
// "12345678000190" -> "12.345.678/0001-90"; any other text is kept as stored.
QString cnpjFormatado(const QString& cnpj);

struct Produto {
    QString nome;
    double preco = 0;
    QString barras;
};

// The EPL2 text of one row of labels (columns 1..3; an empty place prints nothing), printed
// `copias` times; Windows-1252 with LF line ends.
QByteArray linhaEpl(const Loja& loja, const QVector<std::optional<Produto>>& colunas, int copias);
// A text made safe for a quoted EPL2 field: "\" doubled, then quotes escaped, CR/LF blanks.
QString textoEpl(const QString& texto);

// Sends one row of the same product in its three columns, `copias` times, as one job.
// Answers an empty text when sent, or the Portuguese error.
QString imprimeLinhaProduto(const Loja& loja, const Produto& produto, int copias);

// Clears every selection and quantity (only the rows that carry one).
void limpaSelecao(db::Connection& banco);

struct ResultadoLote {
    int etiquetas = 0; // labels of the ticked products with a quantity of at least 1
    int linhasEnviadas = 0;
    QString erro; // empty when every row went out
};
// Prints the ticked products (SEL 'S', QUANTIMPR >= 1, by COD), packed three to a row, one
// job per row. A failed row stops the batch and keeps the selection; a good batch clears it.
ResultadoLote imprimeLote(db::Connection& banco, const Loja& loja);

} // namespace kolva::etiquetas
