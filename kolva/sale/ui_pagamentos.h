/*
 * Declares the payments grid model, which holds a reference to the PagamentoVenda it shows; that
 * object must outlive the model.
 */
#pragma once
#include "kolva/sale/sale_payment.h"
#include <QAbstractTableModel>

namespace kolva::sale {

// The payments grid of the payment screen over the sale's recorded payments.
class PagamentosModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Colunas is not a column: it is the count of columns (2).
    enum Coluna { Forma, Valor, Colunas };

    explicit PagamentosModel(const PagamentoVenda& pagamento, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void atualiza();

private:
    const PagamentoVenda& pagamento_;
};

} // namespace kolva::sale
