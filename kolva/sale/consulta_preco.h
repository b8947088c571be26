#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/text/currency.h"
#include <QString>
#include <QVector>
#include <optional>

// The price lookups: products found as the text is typed, and the price check by barcode.
namespace kolva::sale {

enum class ModoConsulta { Nome, Codigo, Barras };

struct ProdutoConsulta {
    int COD = 0;
    QString CODPERS;
    QString NOME;
    QString COD_BARRAS;
    QString UNIDADE;
    text::Currency PRECO;
    text::Currency PRECOATACADO;
    text::Currency QUANT;
};

// The typed text made a LIKE prefix: "%", "_" and "\" stand for themselves, "%" appended.
QString prefixoLike(const QString& texto);

// Live products ("P") whose name or own code begins with the text (by name, by COD), or whose
// barcode equals the trimmed text. An empty text finds nothing.
QVector<ProdutoConsulta> consultaProdutos(db::Connection& banco, ModoConsulta modo, const QString& texto);

struct PrecoConsulta {
    QString NOME;
    text::Currency PRECO;
};
// Name and price of the product with this barcode, deleted or not; nothing when there is none.
std::optional<PrecoConsulta> precoPorBarras(db::Connection& banco, const QString& codigo);

} // namespace kolva::sale
