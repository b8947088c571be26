#pragma once
#include "kolva/platform/db/connection.h"
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace kolva::produtos {

// The product form as typed (number edits hold "1100,00"); codCateg -1 = no category.
struct DadosProduto {
    int codCateg = -1;
    QString nome, descricao, unidade, codBarras, codPers, precoCompra, margem, preco, precoAtacado;
    QString estoqueMinimo, quantMinAtacado, icms, ncm, codDescricaoNcm, stb, cfop, csosn, cest;
};

// A refusal or a note for the user: a message box with caption and warning icon, or a plain
// message (empty caption).
struct Mensagem {
    QString titulo;
    QString texto;
    bool focoCodBarras = false;
    bool produtoExcluido = false; // the edited product is gone: the form drops it
    bool aviso() const { return !titulo.isEmpty(); }
};

// The stored product as the form shows it, with its picture.
struct ProdutoCarregado {
    int cod = 0;
    QVariant codCateg, nome, descricao, unidade, codBarras, codPers, precoCompra, margem, preco;
    QVariant precoAtacado, estoqueMinimo, quantMinAtacado, icms, ncm, codDescricaoNcm, stb, cfop;
    QVariant csosn, cest;
    QByteArray image;
};

// Checks that need no database, in the form's order: required fields, barcode, amounts, and
// whole numbers (CODPERS, ESTOQUEMINIMO) and QUANTMINATACADO within their columns.
std::optional<Mensagem> validaCampos(const DadosProduto& dados);

// Name and barcode already used by another live product (`cod` 0 on insert). An edit tests only
// what changed from the loaded values.
std::optional<Mensagem> verificaDuplicados(db::Connection& banco, const DadosProduto& dados, int cod,
                                           const QString& nomeAnterior, const QString& barrasAnterior);

// The lock by name under which every station tests a product's name and barcode and writes them.
inline const QString TravaNomeBarras = QStringLiteral("produtos.NOME.COD_BARRAS");

// Inserts the product (QUANT 0) with the picture (empty: the shop's LOGOTIPO), repeating the
// duplicate checks under TravaNomeBarras. Answers the new COD, or the refusal.
struct Gravacao {
    int cod = 0;
    std::optional<Mensagem> recusa;
};
Gravacao incluiProduto(db::Connection& banco, const DadosProduto& dados, const QByteArray& imagem);

// Rewrites product `cod` (QUANT untouched; IMAGE only when a picture is given), same checks,
// with its row locked. A product deleted meanwhile is refused and nothing is written.
std::optional<Mensagem> alteraProduto(db::Connection& banco, int cod, const DadosProduto& dados,
                                      const QString& nomeAnterior, const QString& barrasAnterior,
                                      const std::optional<QByteArray>& imagem);

void excluiProduto(db::Connection& banco, int cod);

// The product by COD (a default value with cod 0 when it is gone).
ProdutoCarregado leProduto(db::Connection& banco, int cod);
// Whether the product's IMAGE holds something.
bool temImagem(db::Connection& banco, int cod);
// The shop's logo (`config`.`LOGOTIPO`).
QByteArray logotipo(db::Connection& banco);

// The sale price for a purchase price and a margin (both as typed), formatted "##,###,##0.00";
// empty when either is not a number or the margin is 0.
std::optional<QString> precoComMargem(const QString& precoCompra, const QString& margem);

// The COD the next inserted product will get.
qint64 proximoCod(db::Connection& banco);
// prefix + number written with nine digits + the EAN-13 check digit of both.
QString GeraCodBarras(const QString& prefixo, qint64 numero);
// A typed barcode padded with left zeros to 13 digits (a fraction rounded away); empty when
// the text is not a number.
std::optional<QString> completaCodBarras(const QString& texto);

// A number for a DECIMAL column: "1100.0000".
QString numeroSql(double value);

} // namespace kolva::produtos
