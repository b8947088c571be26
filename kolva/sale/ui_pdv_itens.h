#pragma once
#include "kolva/sale/venda.h"
#include <QAbstractTableModel>

namespace kolva::sale {

// The sale screen's item list over the items the sale holds.
class ItensVendaModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna { Codigo, Descricao, Quant, ValorUnit, PrecoTotal, Colunas };

    explicit ItensVendaModel(const Venda& venda, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Follows the sale's list: a new last item is inserted, anything else resets the model
    // (answers true then).
    bool atualiza();

private:
    const Venda& venda_;
    int linhas_ = 0;
    qint64 primeiro_ = 0; // COD of the first row shown, to tell another sale apart
};

} // namespace kolva::sale
