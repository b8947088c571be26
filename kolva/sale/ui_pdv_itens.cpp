/*
 * Builds the sale screen's item grid from a model and a delegate. The model caches each item's
 * column texts, and the delegate draws cell text from cached QStaticText. atualiza compares the
 * item count and first item's COD with its last snapshot to choose between appending one row,
 * refreshing texts in place, or a full reset, and answers true only on a reset. The delegate
 * elides text to the cell width and right-aligns cells that the model marks right-aligned.
 */
#include "kolva/sale/ui_pdv_itens.h"
#include "kolva/platform/text/format.h"
#include <QPainter>

namespace kolva::sale {

ItensVendaModel::ItensVendaModel(const Venda& venda, QObject* parent)
    : QAbstractTableModel(parent), venda_(venda) {}

int ItensVendaModel::rowCount(const QModelIndex& parent) const {
    // Counts the cached rows rather than venda_.itens(), so views see the same rows as textos_
    // until atualiza runs.
    return parent.isValid() ? 0 : linhas_;
}

int ItensVendaModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Colunas;
}

QStringList ItensVendaModel::textos(const ItemVenda& i) const {
    return {i.COD_BARRAS, i.NOME, text::formatFloat(QStringLiteral("#,##0.000"), i.QUANT),
            text::formatFloat(QStringLiteral("#,##0.00"), i.PRECO),
            text::formatFloat(QStringLiteral("#,##0.00"), i.PRECOPROD)};
}

QVariant ItensVendaModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= textos_.size()) return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() >= Quant ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole) return {};
    // value() gives an empty string for a column past the list.
    return textos_[index.row()].value(index.column());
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
    // For example, 3 rows shown and 4 items now with the same first COD inserts only row 3. Going
    // from 0 to 1 item fails n > 1 and takes the reset path, which records the new first COD.
    if (n == linhas_ + 1 && primeiro == primeiro_ && n > 1) {
        beginInsertRows({}, linhas_, linhas_);
        textos_.append(textos(itens.last()));
        linhas_ = n;
        endInsertRows();
        return false;
    }
    // With the same count and first item, the texts are rebuilt and every cell is signalled, which
    // catches changes in quantity or price.
    if (n == linhas_ && primeiro == primeiro_) {
        for (int r = 0; r < n; ++r)
            textos_[r] = textos(itens[r]);
        if (n > 0) emit dataChanged(index(0, 0), index(n - 1, Colunas - 1));
        return false;
    }
    // Any other change, such as a new sale or a removed item, rebuilds everything and answers
    // true.
    beginResetModel();
    textos_.clear();
    for (const ItemVenda& i : itens)
        textos_.append(textos(i));
    linhas_ = n;
    primeiro_ = primeiro;
    endResetModel();
    return true;
}

void ItensVendaDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const bool selecionado = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    if (selecionado) painter->fillRect(option.rect, pal.brush(QPalette::Active, QPalette::Highlight));
    const QString texto = index.data(Qt::DisplayRole).toString();
    if (texto.isEmpty()) return;
    const QRect r = option.rect.adjusted(3, 0, -3, 0);
    // The cache key is text, width and font, so a resize or a font change makes new entries rather
    // than reusing stale ones.
    const Chave chave{texto, r.width(), qint64(qHash(option.font.key()))};
    auto it = textos_.constFind(chave);
    if (it == textos_.cend()) {
        // The cache is bounded by clearing it entirely once it passes 4000 entries.
        if (textos_.size() > 4000) textos_.clear();
        QStaticText s(option.fontMetrics.elidedText(texto, Qt::ElideRight, r.width()));
        s.setTextFormat(Qt::PlainText);
        s.prepare(QTransform(), option.font);
        it = textos_.insert(chave, s);
    }
    const QSizeF tamanho = it->size();
    const bool direita = index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
    // QRect::right() is left + width - 1, so adding 1 makes right-aligned text end at the
    // rectangle's edge.
    const qreal x = direita ? r.right() + 1 - tamanho.width() : r.left();
    const qreal y = r.top() + (r.height() - tamanho.height()) / 2;
    // Saving and restoring keeps this cell's font and pen from leaking into the painting of other
    // cells.
    painter->save();
    painter->setFont(option.font);
    painter->setPen(pal.color(QPalette::Active, selecionado ? QPalette::HighlightedText : QPalette::Text));
    painter->drawStaticText(QPointF(x, y), *it);
    painter->restore();
}

} // namespace kolva::sale
