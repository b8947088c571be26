/*
 * A Qt table model that reads the rows straight from PagamentoVenda::linhas() and keeps no copy.
 * After the payment list changes, the owner calls atualiza, whose model reset makes views read
 * every row again.
 */
#include "kolva/sale/ui_pagamentos.h"

namespace kolva::sale {

PagamentosModel::PagamentosModel(const PagamentoVenda& pagamento, QObject* parent)
    : QAbstractTableModel(parent), pagamento_(pagamento) {}

int PagamentosModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(pagamento_.linhas().size());
}

int PagamentosModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Colunas;
}

QVariant PagamentosModel::data(const QModelIndex& index, int role) const {
    // The row check stops a view from reading past a list that shrank before atualiza was called.
    if (!index.isValid() || index.row() >= pagamento_.linhas().size()) return {};
    const LinhaPagamento& l = pagamento_.linhas()[index.row()];
    // Column Forma shows the payment form; the other column shows VALOR in the payment-screen
    // money format.
    if (role == Qt::DisplayRole) return index.column() == Forma ? l.FORMA : textoPagamento(l.VALOR);
    if (role == Qt::TextAlignmentRole && index.column() == Valor)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant PagamentosModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == Forma ? QStringLiteral("Forma") : QStringLiteral("Valor");
}

void PagamentosModel::atualiza() {
    beginResetModel();
    endResetModel();
}

} // namespace kolva::sale
