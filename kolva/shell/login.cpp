/*
 * Carries a login from typed credentials to a ready session. ProcuraUsuario finds the live user
 * row, and AbreSessao loads that user's permission row and decides whether a register may be
 * opened and a bill left on account. AplicaChaves then adds the switches from the config row and
 * the station settings. VerificaConsumidorFinal makes sure the walk-in customer row exists, under
 * a named lock. permissionTable maps each permission column to main-window object names, and
 * EstadoEntradas turns a session into an on/off state for each of those names.
 */
#include "kolva/shell/login.h"
#include "kolva/platform/db/query.h"

namespace kolva::shell {

std::optional<QSqlRecord> ProcuraUsuario(db::Connection& connection, const QString& login,
                                         const QString& senha) {
    db::Query q(connection, "select * from senhas where "
                            "LOGIN=:LOGIN and "
                            "SENHA=:SENHA;");
    // The SQL filter only narrows the candidates. The loop below compares again in C++ because the
    // database may match regardless of letter case, so a typed "ADMIN" must not open the row
    // "admin".
    q.bind(QStringLiteral("LOGIN"), login).bind(QStringLiteral("SENHA"), senha).exec();
    for (const QSqlRecord& row : q.rows()) {
        // This is the case-sensitive recheck. The first row that matches exactly and is not marked
        // deleted wins, so a deleted duplicate is skipped in favour of a live row with the same
        // credentials.
        if (row.value(QStringLiteral("LOGIN")).toString() == login &&
            row.value(QStringLiteral("SENHA")).toString() == senha &&
            row.value(QStringLiteral("DEL")).toString() != QLatin1String("S"))
            return row;
    }
    return std::nullopt;
}

QSqlRecord CarregaPermissoes(db::Connection& connection, int codUsuario) {
    db::Query q(connection, "Select * from permissoes where CODUSU=:CODUSU;");
    q.bind(QStringLiteral("CODUSU"), codUsuario).exec();
    // An empty QSqlRecord makes Session::permissao answer empty for every column, which
    // EstadoEntradas treats as off for anyone who is not an admin.
    return q.isEmpty() ? QSqlRecord() : q.record();
}

bool VerificaPodeAbrirCaixa(db::Connection& connection, int codUsuario, const QString& maquina) {
    db::Query own(connection, "select COD from caixa where (CODUSUA=:CODUSUA) and (STATUS='A') and "
                              "(NOMEMAQUINA=:NOMEMAQUINA);");
    own.bind(QStringLiteral("CODUSUA"), codUsuario).bind(QStringLiteral("NOMEMAQUINA"), maquina).exec();
    // If the user already has an open register on this station, opening is allowed whatever other
    // rows exist.
    if (!own.isEmpty()) return true;
    db::Query other(connection,
                    "SELECT senhas.LOGIN from senhas inner join caixa on senhas.COD=caixa.CODUSUA "
                    "where (caixa.STATUS='A') and (caixa.NOMEMAQUINA=:NOMEMAQUINA);");
    other.bind(QStringLiteral("NOMEMAQUINA"), maquina).exec();
    // Otherwise opening is allowed only when no user at all has an open register on this station.
    return other.isEmpty();
}

Session AbreSessao(db::Connection& connection, const QSqlRecord& usuario, const QString& maquina) {
    Session s;
    s.usuario = usuario;
    // This stays true when CAIXA is "N". An empty permission (no row) is not "N", so such a user
    // still goes through the check.
    s.PodeAbrirCaixa = true;
    s.MaquinaAtual = maquina;
    s.permissoes = CarregaPermissoes(connection, s.cod());
    if (s.permissao(QStringLiteral("CAIXA")) != QLatin1String("N"))
        s.PodeAbrirCaixa = VerificaPodeAbrirCaixa(connection, s.cod(), maquina);
    // Admins may always leave a bill on account; everyone else needs DEIXARCONTA to be exactly
    // "S".
    s.PodeDeixarConta = s.isAdmin() || s.permissao(QStringLiteral("DEIXARCONTA")) == QLatin1String("S");
    s.logado = true;
    return s;
}

void AplicaChaves(Session& session, const ConfigRow& config, settings::StationSettings& settings) {
    // Only exactly "S" turns a switch on; empty, "N" or lower-case "s" leave it off. A config
    // column the table lacks throws DbError from ConfigRow::value, before the later switches are
    // set.
    const auto yes = [](const QString& v) { return v == QLatin1String("S"); };
    session.ZerarContadorAtivo = yes(config.str(QStringLiteral("ZERARCONTADOR")));
    session.ControleEstoque = yes(config.str(QStringLiteral("ESTOQUE")));
    session.ImprimeItemAtivo = yes(settings.read(QStringLiteral("IMPRIMEITEM")));
    session.ImprimeAutoAtivo = yes(settings.read(QStringLiteral("IMPRIMEAUTO")));
}

int VerificaConsumidorFinal(db::Connection& connection) {
    // Two stations logging in at once must not both find it missing and create it twice.
    db::NamedLock lock(connection, QStringLiteral("clientes.CONSUMIDOR FINAL"));
    const auto find = [&connection]() -> std::optional<int> {
        db::Query q(connection, "SELECT COD from clientes where NOME=:NOME;");
        q.bind(QStringLiteral("NOME"), QStringLiteral("CONSUMIDOR FINAL")).exec();
        if (q.isEmpty()) return std::nullopt;
        return q.toInt(QStringLiteral("COD"));
    };
    // If the customer already exists, its code is returned without inserting.
    if (auto cod = find()) return *cod;
    db::Query ins(connection, "insert into clientes (NOME) values (:NOME);");
    ins.bind(QStringLiteral("NOME"), QStringLiteral("CONSUMIDOR FINAL")).exec();
    // The code is read back from the table; lastInsertId is used only when that lookup finds
    // nothing.
    return find().value_or(static_cast<int>(ins.lastInsertId()));
}

const std::vector<PermissionRow>& permissionTable() {
    // The table is built once, on the first call. EstadoEntradas writes names in row order, so a
    // name listed under two columns would keep the later row's state.
    static const std::vector<PermissionRow> table = {
        {"CADASTRO", {"menuCadastro"}},
        {"CADPROD", {"menuProdutos", "btCadProdutos"}},
        {"CADCATEGPROD", {"menuCategoriaProduto"}},
        {"ESTOQUE", {"menuEstoque"}},
        {"ESTENTPROD", {"menuEntradaProdutos", "btEntradaEstoque"}},
        {"CAIXA", {"menuLivroCaixa"}},
        {"FINANCEIRO", {"menuFinanceiro"}},
        {"CONTASPAGARRECEBER", {"menuContasPagarReceber", DueBillsPanel}},
        {"RELATORIOS", {"menuRelatorios"}},
        {"RELMOV", {"menuRelMovimentos", "btRelMovimento"}},
        {"RELENTPROD", {"menuRelEntradaProdutos"}},
        {"RELCAIXA", {"menuRelCaixa"}},
        {"RELATOTALCONS", {"btRelProdCons"}},
        {"RELCANCEL", {"menuRelCancelamentos"}},
        {"SISTEMA", {"menuSistema"}},
        {"SISUSU", {"menuUsuariosAdministradores"}},
        {"SISUSUCAD", {"menuUsuariosCadastro"}},
        {"SISUSUPERM", {"menuUsuariosPermissoes"}},
        {"SISCONFIG", {"menuConfiguracoes"}},
        {"PDVFRENTE", {"btPDVCaixa", "menuPDVCaixa"}},
        {"PDVPRE", {"btPDVPreVenda", "menuPDVPreVenda"}},
    };
    return table;
}

QMap<QString, bool> EstadoEntradas(const Session& session) {
    QMap<QString, bool> states;
    const bool admin = session.isAdmin();
    for (const PermissionRow& row : permissionTable()) {
        // Admins get every entry on; others need the column to be exactly "S". For example,
        // CADPROD "S" turns on both menuProdutos and btCadProdutos, while a user with no
        // permission row gets every entry off.
        const bool on = admin || session.permissao(QString::fromLatin1(row.column)) == QLatin1String("S");
        for (const char* entry : row.entries)
            states[QString::fromLatin1(entry)] = on;
    }
    return states;
}

} // namespace kolva::shell
