#pragma once
#include "kolva/sale/venda.h"
#include <QAbstractTableModel>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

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
    QStringList textos(const ItemVenda& item) const;
    const Venda& venda_;
    QVector<QStringList> textos_; // the cells' texts, made once per item
    int linhas_ = 0;
    qint64 primeiro_ = 0; // COD of the first row shown, to tell another sale apart
};

// Draws the item list's cells from laid-out texts kept between paints: the list repaints on
// every scanned item, and laying each text out again each time costs more than the sale itself.
class ItensVendaDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    struct Chave {
        QString texto;
        int largura;
        qint64 fonte;
        bool operator==(const Chave& o) const {
            return largura == o.largura && fonte == o.fonte && texto == o.texto;
        }
    };
    friend size_t qHash(const Chave& c, size_t seed) { return qHashMulti(seed, c.texto, c.largura, c.fonte); }
    mutable QHash<Chave, QStaticText> textos_;
};

} // namespace kolva::sale
