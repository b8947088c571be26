/*
 * Backs the permissions register. A fixed list ties each check box to a permissoes column;
 * estadoDaLinha turns a database row into box states, aplicaVinculos makes linked boxes follow a
 * click, and gravaPermissoes writes the states back as "S"/"N". PermissoesModel holds the users
 * that have a permission row as a flat two-column grid, reloaded by refresh and emptied by clear.
 * Box states are a std::array indexed by the Caixa enum, so this list and the enum must keep the
 * same order.
 */
#include "kolva/shell/permissoes.h"
#include "kolva/platform/db/query.h"

namespace kolva::permissoes {

const std::array<DefCaixa, NumCaixas>& caixas() {
    // Row i must describe enum value i, because estadoDaLinha and gravaPermissoes index this list
    // by the Caixa value. Inserting a box in only one of the two places shifts every later column
    // onto the wrong box.
    static const std::array<DefCaixa, NumCaixas> lista = {{
        {"ckCadastro", "Cadastro", "CADASTRO"},
        {"ckClientes", "Clientes", "CADCLI"},
        {"ckVendas", "Vendas", "CADVEN"},
        {"ckProdutos", "Produtos", "CADPROD"},
        {"ckEstoque", "Estoque", "ESTOQUE"},
        {"ckFinanceiro", "Financeiro", "FINANCEIRO"},
        {"ckLivroCaixa", "Livro Caixa", "CAIXA"},
        {"ckRelatorios", "Relátorios", "RELATORIOS"},
        {"ckCancelamentos", "Cancelamentos", "RELCANCEL"},
        {"ckCaixa", "Caixa", "RELCAIXA"},
        {"ckMovimentos", "Movimentos", "RELMOV"},
        {"ckEntradaProdutos", "Entrada Produtos", "RELENTPROD"},
        {"ckSistema", "Sistema", "SISTEMA"},
        {"ckConfiguracoes", "Configurações", "SISCONFIG"},
        {"ckPdvFrente", "PDV Frente Caixa", "PDVFRENTE"},
        {"ckPdvPre", "PDV Pré-Venda", "PDVPRE"},
        {"ckCancelamentoItem", "Cancelamento Item", "PODECANCELARPEDIDO"},
        {"ckContas", "Contas", "CONTA"},
        {"ckDeixarConta", "Deixar na conta", "DEIXARCONTA"},
    }};
    return lista;
}

void aplicaVinculos(Estado& e, Caixa caixa) {
    switch (caixa) {
    case cxCadastro:
    case cxEstoque:
    case cxFinanceiro:
    case cxLivroCaixa:
    case cxPdvFrente:
    case cxPdvPre:
    case cxCancelamentoItem:
    case cxDeixarConta:
    case cxContas:
        // Each of these cases copies the Cadastro box, not the clicked one, onto Clientes, Vendas
        // and Produtos. For example, with Cadastro unchecked, a click on Estoque leaves those
        // three unchecked.
        e[cxClientes] = e[cxVendas] = e[cxProdutos] = e[cxCadastro];
        break;
    case cxVendas:
        // Produtos follows Vendas: unchecking Vendas unchecks Produtos, and checking it checks
        // Produtos.
        e[cxProdutos] = e[cxVendas];
        break;
    case cxRelatorios:
        // The four report boxes take the state of the Relatórios box.
        e[cxCancelamentos] = e[cxCaixa] = e[cxMovimentos] = e[cxEntradaProdutos] = e[cxRelatorios];
        break;
    // Any other box, including the linked boxes themselves, changes nothing else.
    default:
        break;
    }
}

Estado estadoDaLinha(const QSqlRecord& linha) {
    Estado e{};
    for (int i = 0; i < NumCaixas; ++i)
        e[i] = linha.value(QString::fromLatin1(caixas()[i].coluna)).toString() == QLatin1String("S");
    return e;
}

void gravaPermissoes(db::Connection& banco, int codPermissao, const Estado& estado) {
    // Every :NAME here must equal a coluna in caixas(), because the loop binds by that name.
    // Columns outside the list, such as CADFOR or RELATOTALCONS, keep their stored values.
    db::Query q(banco, "update permissoes set CADASTRO=:CADASTRO, CADCLI=:CADCLI, CADVEN=:CADVEN, "
                       "CADPROD=:CADPROD, ESTOQUE=:ESTOQUE, FINANCEIRO=:FINANCEIRO, CAIXA=:CAIXA, "
                       "RELATORIOS=:RELATORIOS, RELCANCEL=:RELCANCEL, RELCAIXA=:RELCAIXA, RELMOV=:RELMOV, "
                       "RELENTPROD=:RELENTPROD, SISTEMA=:SISTEMA, SISCONFIG=:SISCONFIG, "
                       "PDVFRENTE=:PDVFRENTE, PDVPRE=:PDVPRE, PODECANCELARPEDIDO=:PODECANCELARPEDIDO, "
                       "CONTA=:CONTA, DEIXARCONTA=:DEIXARCONTA where COD=:COD");
    for (int i = 0; i < NumCaixas; ++i)
        q.bind(QString::fromLatin1(caixas()[i].coluna),
               estado[i] ? QStringLiteral("S") : QStringLiteral("N"));
    // COD is the permissoes key, not the user's code (CODUSU), and it is bound after all the box
    // values.
    q.bind(QStringLiteral("COD"), codPermissao).execOne();
}

// --- grid model ---

void PermissoesModel::refresh(db::Connection& banco) {
    // As the condition reads, live waiters and every employee (deleted ones too) are listed.
    db::Query q(banco, "select "
                       "permissoes.COD COD,"
                       "senhas.LOGIN,"
                       "senhas.NIVEL,"
                       "permissoes.CADASTRO,"
                       "permissoes.CADCLI,"
                       "permissoes.CADFOR,"
                       "permissoes.CADVEN,"
                       "permissoes.CADPROD,"
                       "permissoes.FINANCEIRO,"
                       "permissoes.ESTOQUE,"
                       "permissoes.RELATORIOS,"
                       "permissoes.RELATOTALCONS,"
                       "permissoes.SISTEMA,"
                       "permissoes.SISCONFIG,"
                       "permissoes.RELCANCEL,"
                       "permissoes.CAIXA,"
                       "permissoes.CONTA,"
                       "permissoes.CONTASPAGARRECEBER,"
                       "permissoes.DEIXARCONTA,"
                       "permissoes.RELCAIXA,"
                       "permissoes.RELENTPROD,"
                       "permissoes.CANCELARPEDFECHA,"
                       "permissoes.PODECANCELARPEDIDO,"
                       "permissoes.EDITARPEDFECHA,"
                       "permissoes.PDVFRENTE,"
                       "permissoes.PDVPRE,"
                       "permissoes.RELMOV "
                       "from senhas inner join permissoes "
                       "on  senhas.COD = permissoes.CODUSU "
                       "where (senhas.NIVEL='FUNC') or (senhas.NIVEL='GAR') and (senhas.DEL='N') "
                       "order by senhas.COD;");
    // The query runs before the reset starts, so views see one short reset around the swap of
    // rows.
    q.exec();
    beginResetModel();
    // Rows are kept in senhas.COD order, as the query sorts them.
    linhas_ = q.rows();
    endResetModel();
}

void PermissoesModel::clear() {
    beginResetModel();
    linhas_.clear();
    endResetModel();
}

// Reads the COD alias of permissoes.COD; the row must be in range.
int PermissoesModel::cod(int row) const {
    return linhas_.at(row).value(QStringLiteral("COD")).toInt();
}

int PermissoesModel::rowOfCod(int codigo) const {
    // A linear scan: the first match wins, and -1 means the code is not in the grid, for example
    // after a refresh that dropped it.
    for (int i = 0; i < linhas_.size(); ++i)
        if (cod(i) == codigo) return i;
    return -1;
}

int PermissoesModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int PermissoesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : NumColunas;
}

QVariant PermissoesModel::data(const QModelIndex& index, int role) const {
    // Only display text is served. Rows past the end, which a stale index may name, give an empty
    // value.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= linhas_.size()) return {};
    const QSqlRecord& l = linhas_[index.row()];
    // Only login and level are shown; permission values are read through linha().
    switch (index.column()) {
    case colLogin:
        return l.value(QStringLiteral("LOGIN"));
    case colNivel:
        return l.value(QStringLiteral("NIVEL"));
    }
    return {};
}

QVariant PermissoesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and other roles get nothing.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == colLogin) return QStringLiteral("Login");
    if (section == colNivel) return QStringLiteral("Nível");
    return {};
}

} // namespace kolva::permissoes
