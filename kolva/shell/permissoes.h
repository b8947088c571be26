#pragma once
#include "kolva/platform/db/connection.h"
#include <QAbstractTableModel>
#include <QSqlRecord>
#include <QString>
#include <QVector>
#include <array>

namespace kolva::permissoes {

// The check boxes of the permissions register, each with the permissoes column it holds.
enum Caixa {
    cxCadastro,
    cxClientes,
    cxVendas,
    cxProdutos,
    cxEstoque,
    cxFinanceiro,
    cxLivroCaixa,
    cxRelatorios,
    cxCancelamentos,
    cxCaixa,
    cxMovimentos,
    cxEntradaProdutos,
    cxSistema,
    cxConfiguracoes,
    cxPdvFrente,
    cxPdvPre,
    cxCancelamentoItem,
    cxContas,
    cxDeixarConta,
    NumCaixas
};

struct DefCaixa {
    const char* nome;    // object name of the check box
    const char* legenda; // its caption
    const char* coluna;  // the permissoes column
};
const std::array<DefCaixa, NumCaixas>& caixas();

using Estado = std::array<bool, NumCaixas>;

// The boxes after a click on `caixa` (whose new state is already in `estado`): the boxes
// that it links follow it.
void aplicaVinculos(Estado& estado, Caixa caixa);

// Checked exactly where the row's column holds "S".
Estado estadoDaLinha(const QSqlRecord& linha);

// Writes "S"/"N" into the boxes' columns of the permission row COD; no other column. A row
// that is gone throws DbError.
void gravaPermissoes(db::Connection& banco, int codPermissao, const Estado& estado);

// Employees and waiters with a permission row: the grid of the permissions register.
class PermissoesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna { colLogin, colNivel, NumColunas };

    using QAbstractTableModel::QAbstractTableModel;

    void refresh(db::Connection& banco);
    void clear();
    const QSqlRecord& linha(int row) const { return linhas_.at(row); }
    // permissoes.COD of the row.
    int cod(int row) const;
    int rowOfCod(int cod) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<QSqlRecord> linhas_;
};

} // namespace kolva::permissoes
