#include "kolva/sale/ui_pdv_itens.h"
#include "kolva/platform/text/format.h"

namespace kolva::sale {

ItensVendaModel::ItensVendaModel(const Venda& venda, QObject* parent)
    : QAbstractTableModel(parent), venda_(venda) {}

int ItensVendaModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : linhas_;
}

int ItensVendaModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Colunas;
}

QVariant ItensVendaModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= venda_.itens().size()) return {};
    const ItemVenda& i = venda_.itens()[index.row()];
    if (role == Qt::TextAlignmentRole)
        return index.column() >= Quant ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case Codigo:
        return i.COD_BARRAS;
    case Descricao:
        return i.NOME;
    case Quant:
        return text::formatFloat(QStringLiteral("#,##0.000"), i.QUANT);
    case ValorUnit:
        return text::formatFloat(QStringLiteral("#,##0.00"), i.PRECO);
    case PrecoTotal:
        return text::formatFloat(QStringLiteral("#,##0.00"), i.PRECOPROD);
    default:
        return {};
    }
}

QVariant ItensVendaModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const titulos[] = {"Código", "Descrição", "Quant.", "Valor Unit.", "Preço Total"};
    return section >= 0 && section < Colunas ? QString::fromUtf8(titulos[section]) : QVariant();
}

bool ItensVendaModel::atualiza() {
    const auto& itens = venda_.itens();
    const int n = int(itens.size());
    const qint64 primeiro = itens.isEmpty() ? 0 : itens.first().COD;
    if (n == linhas_ + 1 && primeiro == primeiro_ && n > 1) {
        beginInsertRows({}, linhas_, linhas_);
        linhas_ = n;
        endInsertRows();
        return false;
    }
    if (n == linhas_ && primeiro == primeiro_) {
        if (n > 0) emit dataChanged(index(0, 0), index(n - 1, Colunas - 1));
        return false;
    }
    beginResetModel();
    linhas_ = n;
    primeiro_ = primeiro;
    endResetModel();
    return true;
}

} // namespace kolva::sale
