/*
 * Keeps the payment-type register: the fixed pick lists and their conversions to stored codes, the
 * shortcut key labels, and the insert, edit and delete of a type. Each type is paired with a
 * favorecidos row of the same name. Inserting a type creates that row, editing renames it, and the
 * delete check looks for unpaid accounts through it. Insert and edit take the named lock TravaNome
 * before opening a transaction, and return without committing when a check fails.
 */
#include "kolva/registers/tipos_pagamento.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/system/keystate.h"
#include <Qt>

namespace kolva::tipos_pagamento {

namespace {
QString S(const char* s) {
    return QString::fromLatin1(s);
}

// Held by every station that checks a name and then writes it: the second one waits for the
// first one's commit and sees its name, instead of both passing the check.
const QString TravaNome = QStringLiteral("tipospagamento.NOME");

bool nomeEmUso(db::Connection& banco, const QString& nome, int cod) {
    // COD<>:COD leaves the edited row out of the check, and inserts pass 0. The row lock taken by
    // "for update" lasts until the surrounding transaction ends.
    db::Query q(banco, "select COD from tipospagamento where (NOME=:NOME) and (COD<>:COD) for update");
    q.bind(S("NOME"), nome).bind(S("COD"), cod).exec();
    return !q.isEmpty();
}

QString sistemaDe(db::Connection& banco, int cod, QString* nome = nullptr) {
    db::Query q(banco, "select NOME, SISTEMA from tipospagamento where COD=:COD");
    q.bind(S("COD"), cod).exec();
    if (nome) *nome = q.str(S("NOME"));
    return q.str(S("SISTEMA"));
}

void bindTipo(db::Query& q, const TipoPagamento& t, const QDateTime& agora) {
    // Without a term, PRAZO and TAXA are written as typed nulls rather than the struct's zeros;
    // flags go out as "S" or "N", and the initials are cut to two characters.
    q.bind(S("NOME"), t.nome)
        .bind(S("ORDEM"), t.ordem)
        .bind(S("ATALHO"), t.atalho.tecla)
        .bind(S("ATALHOREAL"), t.atalho.rotulo)
        .bind(S("PRAZO"), t.temPrazo ? QVariant(t.prazo) : QVariant(QMetaType(QMetaType::Int)))
        .bind(S("TAXA"), t.temPrazo ? QVariant(t.taxa) : QVariant(QMetaType(QMetaType::Double)))
        .bind(S("CONFIRMAAUTO"), t.confirmaAuto ? S("S") : S("N"))
        .bind(S("CODCONTA"), t.codConta)
        .bind(S("SIGLA"), t.sigla.left(2))
        .bind(S("DATAALTER"), agora)
        .bind(S("EXPORTAFISCAL"), t.exportaFiscal ? S("S") : S("N"))
        .bind(S("VINCULADOTEF"), t.tef ? S("S") : S("N"))
        .bind(S("CNPJ"), t.cnpj);
}
} // namespace

const QStringList& codigosPagamento() {
    static const QStringList l = {S("1 - Dinheiro"),      S("2 - Cheque"),        S("3 - CartaoCredito"),
                                  S("4 - CartaoDebito"),  S("5 - CreditoLoja"),   S("10 - ValeAlimentacao"),
                                  S("11 - ValeRefeicao"), S("12 - ValePresente"), S("13 - ValeCombustivel"),
                                  S("14 - Outro")};
    return l;
}

const QStringList& bandeiras() {
    static const QStringList l = {S("01 - Visa"), S("02 - Mastercard"), S("03 - American Express"),
                                  S("04 - Sorocred"), S("99 - Outros")};
    return l;
}

int codigoDoItem(const QString& item) {
    const QString t = item.trimmed();
    if (!codigosPagamento().contains(t)) return 0;
    // Takes the number before " - "; e.g. "10 - ValeAlimentacao" gives 10. Text not found in the
    // list has already returned 0.
    return t.section(S(" - "), 0, 0).toInt();
}

int itemDoCodigo(const QString& stored) {
    const QString t = stored.trimmed();
    if (t.isEmpty()) return -1;
    // Compares with the number part only, so "11" finds index 6; an unknown number falls back to
    // index 0.
    for (int i = 0; i < codigosPagamento().size(); ++i)
        if (codigosPagamento()[i].section(S(" - "), 0, 0) == t) return i;
    return 0;
}

int itemDaBandeira(const QString& stored) {
    // Unlike itemDoCodigo, the stored text is not trimmed, so only an exact two-character code
    // such as "04" matches, giving index 3.
    if (stored.isEmpty()) return -1;
    for (int i = 0; i < bandeiras().size(); ++i)
        if (bandeiras()[i].left(2) == stored) return i;
    return -1;
}

Atalho atalhoDaTecla(int qtKey, const QString& textoTecla) {
    Atalho a;
    a.tecla = sys::virtualKeyOf(qtKey);
    // Key_F1 to Key_F11 are consecutive, so Key_F5 gives "F5"; F12 and non-printing keys keep an
    // empty label.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F11)
        a.rotulo = S("F") + QString::number(qtKey - Qt::Key_F1 + 1);
    else if (!textoTecla.isEmpty() && textoTecla.at(0).isPrint())
        a.rotulo = textoTecla.toUpper();
    return a;
}

bool rotuloInvalido(const QString& rotulo) {
    bool ok = false;
    // True when the whole label reads as an integer, e.g. "5"; "F5" and "A" give false.
    rotulo.toLongLong(&ok);
    return ok;
}

int proximaOrdem(db::Connection& banco) {
    db::Query q(banco, "select MAX(ORDEM) As MAX from tipospagamento");
    q.exec();
    return q.toInt(S("MAX")) + 1;
}

Resultado incluiTipo(db::Connection& banco, const TipoPagamento& tipo, const QDateTime& agora, int* cod) {
    // Taken before the transaction opens and held until the function returns.
    db::NamedLock trava(banco, TravaNome);
    db::Transaction t(banco);
    if (nomeEmUso(banco, tipo.nome, 0)) return Resultado::NomeExistente;
    db::Query ins(banco,
                  "insert into tipospagamento (NOME, ORDEM, ATALHO, ATALHOREAL, IMAGE, PRAZO, TAXA,"
                  " CONFIRMAAUTO, CODCONTA, SIGLA, DATAALTER, EXPORTAFISCAL, VINCULADOTEF, TIPOPAGAMENTO,"
                  " BANDEIRA, CNPJ, SISTEMA) values (:NOME, :ORDEM, :ATALHO, :ATALHOREAL, :IMAGE, :PRAZO,"
                  " :TAXA, :CONFIRMAAUTO, :CODCONTA, :SIGLA, :DATAALTER, :EXPORTAFISCAL, :VINCULADOTEF,"
                  " :TIPOPAGAMENTO, :BANDEIRA, :CNPJ, 'N')");
    bindTipo(ins, tipo, agora);
    ins.bind(S("IMAGE"), tipo.imagem ? QVariant(*tipo.imagem) : QVariant(QMetaType(QMetaType::QByteArray)))
        .bind(S("TIPOPAGAMENTO"),
              tipo.codigoPagamento ? QVariant(*tipo.codigoPagamento) : QVariant(QMetaType(QMetaType::Int)))
        .bind(S("BANDEIRA"),
              tipo.bandeira ? QVariant(*tipo.bandeira) : QVariant(QMetaType(QMetaType::QString)))
        .exec();
    // The paying source is created under the type's name as a 'PJ' of kind 'P' with the same
    // account; alteraTipo and podeExcluir find it through this name.
    db::Query fonte(banco,
                    "insert into favorecidos (NOME,PESSOA,TIPO,CODCONTA) values (:NOME,'PJ','P',:CODCONTA)");
    fonte.bind(S("NOME"), tipo.nome).bind(S("CODCONTA"), tipo.codConta).exec();
    t.commit();
    // Read after the commit, from the type's insert rather than the favorecidos one.
    if (cod) *cod = static_cast<int>(ins.lastInsertId());
    return Resultado::Gravado;
}

Resultado alteraTipo(db::Connection& banco, int cod, const TipoPagamento& tipo, const QDateTime& agora) {
    db::NamedLock trava(banco, TravaNome);
    db::Transaction t(banco);
    QString nomeAntigo;
    // A system type is refused before anything is written; nomeAntigo keeps the stored name so the
    // paying source can be found.
    if (sistemaDe(banco, cod, &nomeAntigo) == QLatin1String("S")) return Resultado::Sistema;
    if (nomeEmUso(banco, tipo.nome, cod)) return Resultado::NomeExistente;
    // Runs before the type is rewritten, while nomeAntigo still names the source; every
    // favorecidos row with that name is renamed.
    db::Query fonte(banco, "update favorecidos set NOME=:NOVO where NOME=:ANTIGO");
    fonte.bind(S("NOVO"), tipo.nome).bind(S("ANTIGO"), nomeAntigo).exec();
    db::Sql sql("update tipospagamento set NOME=:NOME, ORDEM=:ORDEM, ATALHO=:ATALHO, ATALHOREAL=:ATALHOREAL,"
                " PRAZO=:PRAZO, TAXA=:TAXA, CONFIRMAAUTO=:CONFIRMAAUTO, CODCONTA=:CODCONTA, SIGLA=:SIGLA,"
                " DATAALTER=:DATAALTER, EXPORTAFISCAL=:EXPORTAFISCAL, VINCULADOTEF=:VINCULADOTEF, CNPJ=:CNPJ,"
                " SISTEMA='N'");
    // Image, payment code and brand join the statement only when set, so an edit without them
    // keeps the stored values.
    if (tipo.imagem) sql += ", IMAGE=:IMAGE";
    if (tipo.codigoPagamento) sql += ", TIPOPAGAMENTO=:TIPOPAGAMENTO";
    if (tipo.bandeira) sql += ", BANDEIRA=:BANDEIRA";
    sql += " where COD=:COD";
    db::Query up(banco, sql);
    bindTipo(up, tipo, agora);
    if (tipo.imagem) up.bind(S("IMAGE"), *tipo.imagem);
    if (tipo.codigoPagamento) up.bind(S("TIPOPAGAMENTO"), *tipo.codigoPagamento);
    if (tipo.bandeira) up.bind(S("BANDEIRA"), *tipo.bandeira);
    up.bind(S("COD"), cod).execOne();
    t.commit();
    return Resultado::Gravado;
}

Resultado podeExcluir(db::Connection& banco, int cod) {
    if (sistemaDe(banco, cod) == QLatin1String("S")) return Resultado::Sistema;
    // Follows the type to its paying source by name and stops at the first unpaid account; Gravado
    // here means the type may be deleted.
    db::Query q(banco,
                "SELECT contas.COD FROM tipospagamento INNER JOIN favorecidos"
                " ON tipospagamento.NOME = favorecidos.NOME INNER JOIN contas"
                " ON contas.CODFONTE = favorecidos.COD where (tipospagamento.COD=:COD) and (contas.PAGO='N')"
                " limit 1");
    q.bind(S("COD"), cod).exec();
    return q.isEmpty() ? Resultado::Gravado : Resultado::ContaAberta;
}

Resultado excluiTipo(db::Connection& banco, int cod) {
    // The check runs in the same transaction as the delete, and a refused check returns without
    // committing.
    db::Transaction t(banco);
    const Resultado r = podeExcluir(banco, cod);
    if (r != Resultado::Gravado) return r;
    db::Query q(banco, "delete from tipospagamento where COD=:COD");
    q.bind(S("COD"), cod).exec();
    t.commit();
    return Resultado::Gravado;
}

} // namespace kolva::tipos_pagamento
