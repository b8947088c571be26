#pragma once
#include "kolva/platform/report/report_model.h"
#include <QDateTime>
#include <QImage>

namespace kolva::produtos {

// "Estoque Produtos": one line per row of the products list as it stands (its filter and
// order), with the shop's start picture as the logo. Rows need NOME, QUANT, ESTOQUEMINIMO,
// PRECO and UNIDADE.
report::Report relatorioEstoque(const report::DataSource& lista, const QImage& logo,
                                const QDateTime& emitidoEm);

} // namespace kolva::produtos
