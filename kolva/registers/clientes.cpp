/*
 * Customer writes and reads over clientes, detclientes, TELEFONES and produtosclientes. inclui and
 * altera bind the shared customer fields through bindCliente, which feeds the CPF/RG or CNPJ/IE
 * pair through :D1 and :D2 by person type; addresses go through bindEndereco. inclui, altera and
 * exclui group their statements in one db::Transaction and commit it only after every statement
 * has run. The single-row helpers for addresses, prices and phones each run one statement on their
 * own.
 */
#include "kolva/registers/clientes.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/shell/helpers.h"

namespace kolva::clientes {

namespace {
QString numero(text::Currency v) {
    // Four decimal places, with any comma turned into a dot, so the amount is bound as text with a
    // point separator.
    return text::formatFloat(QStringLiteral("0.0000"), v).replace(u',', u'.');
}

void bindCliente(db::Query& q, const Cliente& c) {
    // D1 and D2 carry CPF and RG for FISICA, and CNPJ and IE for any other PESSOA, matching the
    // column pair chosen by the caller.
    const bool fisica = c.PESSOA == Fisica;
    const QVariant nulo(QMetaType(QMetaType::QString));
    q.bind(QStringLiteral("PESSOA"), c.PESSOA)
        .bind(QStringLiteral("NOME"), c.NOME)
        .bind(QStringLiteral("EMAIL"), c.EMAIL)
        .bind(QStringLiteral("OBS"), c.OBS)
        .bind(QStringLiteral("LIMITECREDITO"), numero(c.LIMITECREDITO))
        .bind(QStringLiteral("CONTABLOQ"), c.CONTABLOQ)
        .bind(QStringLiteral("MOTIVOBLOQ"), c.MOTIVOBLOQ)
        .bind(QStringLiteral("D1"), fisica ? c.CPF : c.CNPJ)
        .bind(QStringLiteral("D2"), fisica ? c.RG : c.IE);
}

void bindEndereco(db::Query& q, const Endereco& e) {
    q.bind(QStringLiteral("END"), e.END)
        .bind(QStringLiteral("COMPL"), e.COMPL)
        .bind(QStringLiteral("BAIRRO"), e.BAIRRO)
        .bind(QStringLiteral("NUM"), e.NUM)
        .bind(QStringLiteral("UF"), e.UF)
        .bind(QStringLiteral("CIDADE"), e.CIDADE)
        .bind(QStringLiteral("CEP"), e.CEP)
        .bind(QStringLiteral("REFERENCIA"), e.REFERENCIA);
}
} // namespace

int inclui(db::Connection& banco, const Cliente& c, const QDate& hoje,
           const std::optional<Endereco>& endereco, const std::optional<Fone>& fone) {
    db::Transaction t(banco);
    // The same person-type test as bindCliente picks the columns, so :D1 and :D2 land in the
    // matching pair.
    const db::Sql colunas = c.PESSOA == Fisica ? db::Sql("CPF, RG") : db::Sql("CNPJ, IE");
    db::Query q(banco,
                "insert into clientes (PESSOA, " + colunas +
                    ", NOME, DATANASC, DATA_CADASTRO, EMAIL, OBS, LIMITECREDITO, DEL, FOTOCLIENTE, "
                    "CONTABLOQ, MOTIVOBLOQ) values (:PESSOA, :D1, :D2, :NOME, :DATANASC, :HOJE, :EMAIL, "
                    ":OBS, :LIMITECREDITO, 'N', :FOTO, :CONTABLOQ, :MOTIVOBLOQ)");
    bindCliente(q, c);
    // An absent birth date or picture is bound as a typed null.
    q.bind(QStringLiteral("DATANASC"),
           c.DATANASC ? QVariant(*c.DATANASC) : QVariant(QMetaType(QMetaType::QDate)))
        .bind(QStringLiteral("HOJE"), hoje)
        .bind(QStringLiteral("FOTO"),
              c.FOTOCLIENTE ? QVariant(*c.FOTOCLIENTE) : QVariant(QMetaType(QMetaType::QByteArray)))
        .exec();
    // The new COD links the address and phone rows inserted next.
    const int cod = static_cast<int>(q.lastInsertId());
    if (endereco) {
        db::Query e(banco,
                    "insert into detclientes (`END`, COMPL, BAIRRO, NUM, UF, CIDADE, CEP, CODCLI, TMP, "
                    "REFERENCIA) values (:END, :COMPL, :BAIRRO, :NUM, :UF, :CIDADE, :CEP, :CODCLI, 'N', "
                    ":REFERENCIA)");
        bindEndereco(e, *endereco);
        e.bind(QStringLiteral("CODCLI"), cod).exec();
    }
    if (fone) {
        db::Query f(banco, "INSERT INTO TELEFONES (CODCLI,DDD,FONE) values (:CODCLI, :DDD, :FONE)");
        f.bind(QStringLiteral("CODCLI"), cod).bind(QStringLiteral("DDD"), fone->DDD);
        f.bind(QStringLiteral("FONE"), fone->FONE).exec();
    }
    // Reached only when the customer, address and phone inserts have all run.
    t.commit();
    return cod;
}

void altera(db::Connection& banco, int cod, const Cliente& c, const std::optional<Fone>& fone) {
    db::Transaction t(banco);
    if (fone) {
        // A stored phone (COD above 0) is rewritten in place; COD 0, as primeiroFone gives when
        // there is none, adds a new row.
        if (fone->COD > 0) {
            db::Query f(banco, "UPDATE TELEFONES SET DDD=:DDD, FONE=:FONE WHERE COD=:COD");
            f.bind(QStringLiteral("DDD"), fone->DDD).bind(QStringLiteral("FONE"), fone->FONE);
            f.bind(QStringLiteral("COD"), fone->COD);
            f.execOne();
        } else {
            incluiFone(banco, cod, fone->DDD, fone->FONE);
        }
    }
    const db::Sql documentos = c.PESSOA == Fisica ? db::Sql("CPF=:D1, RG=:D2") : db::Sql("CNPJ=:D1, IE=:D2");
    db::Sql sql = "update clientes set PESSOA=:PESSOA, " + documentos +
                  ", NOME=:NOME, EMAIL=:EMAIL, OBS=:OBS, LIMITECREDITO=:LIMITECREDITO, CONTABLOQ=:CONTABLOQ, "
                  "MOTIVOBLOQ=:MOTIVOBLOQ";
    // Birth date and picture are set only when given, so an absent one keeps the stored value.
    if (c.DATANASC) sql += ", DATANASC=:DATANASC";
    if (c.FOTOCLIENTE) sql += ", FOTOCLIENTE=:FOTO";
    // A customer deleted at another station meanwhile takes no edit.
    db::Query q(banco, sql + " where (COD=:COD) and (DEL='N')");
    bindCliente(q, c);
    if (c.DATANASC) q.bind(QStringLiteral("DATANASC"), *c.DATANASC);
    if (c.FOTOCLIENTE) q.bind(QStringLiteral("FOTO"), *c.FOTOCLIENTE);
    q.bind(QStringLiteral("COD"), cod);
    // Like the other execOne writes, a row that is gone or deleted makes it throw before the
    // commit.
    q.execOne();
    t.commit();
}

void exclui(db::Connection& banco, int cod) {
    db::Transaction t(banco);
    // Phones are removed outright, while the customer row is only marked deleted.
    db::Query f(banco, "delete from TELEFONES where CODCLI=:COD");
    f.bind(QStringLiteral("COD"), cod).exec();
    db::Query q(banco, "update clientes set DEL='S' where COD=:COD");
    q.bind(QStringLiteral("COD"), cod);
    q.execOne();
    t.commit();
}

QByteArray foto(db::Connection& banco, int cod) {
    db::Query q(banco, "select FOTOCLIENTE from clientes where COD=:COD");
    q.bind(QStringLiteral("COD"), cod).exec();
    // No row for cod gives an empty array.
    return q.isEmpty() ? QByteArray() : q.bytes(QStringLiteral("FOTOCLIENTE"));
}

Fone primeiroFone(db::Connection& banco, int cod) {
    db::Query q(banco, "select COD, DDD, FONE from TELEFONES where CODCLI=:COD order by COD asc limit 1");
    q.bind(QStringLiteral("COD"), cod).exec();
    // No phone gives a default Fone, whose COD is 0.
    if (q.isEmpty()) return {};
    return {q.toInt(QStringLiteral("COD")), q.str(QStringLiteral("DDD")), q.str(QStringLiteral("FONE"))};
}

bool foneExiste(db::Connection& banco, const QString& fone) {
    return shell::DadosExistem(banco, QStringLiteral("TELEFONES"), QStringLiteral("FONE"), fone);
}

QString mascaraFone(const QString& t) {
    const bool semHifen = !t.contains(u'-');
    const qsizetype hifen = t.indexOf(u'-') + 1;
    // Examples: "12345678" gives "1234-5678", and "123456789" gives "12345-6789".
    if (t.size() == 8 && semHifen) return t.left(4) + u'-' + t.mid(4, 4);
    if (t.size() == 9 && semHifen) return t.left(5) + u'-' + t.mid(5, 4);
    // A hyphen after four characters that now has five behind it moves right, so "1234-56789"
    // gives "12345-6789". A hyphen after five characters with three behind it moves left, so
    // "12345-678" gives "1234-5678". Anything else comes back unchanged.
    if (t.size() == 10 && hifen == 5) return t.left(4) + t.at(5) + u'-' + t.mid(6, 4);
    if (t.size() == 9 && hifen == 6) return t.left(4) + u'-' + t.at(4) + t.mid(6, 3);
    return t;
}

std::optional<text::Currency> limiteCredito(const QString& texto) {
    // Blank or whitespace-only text is a zero limit rather than a failed parse.
    if (texto.trimmed().isEmpty()) return text::Currency();
    return text::parseAmount(shell::TiraPontos(texto));
}

int incluiEndereco(db::Connection& banco, int codCli, const Endereco& e) {
    // Stored with TMP 'N', since EnderecosSql lists only rows with TMP 'N' and DEL 'N'.
    db::Query q(banco,
                "insert into detclientes (`END`, COMPL, BAIRRO, NUM, UF, CIDADE, CEP, REFERENCIA, CODCLI, "
                "TMP) values (:END, :COMPL, :BAIRRO, :NUM, :UF, :CIDADE, :CEP, :REFERENCIA, :CODCLI, 'N')");
    bindEndereco(q, e);
    q.bind(QStringLiteral("CODCLI"), codCli).exec();
    return static_cast<int>(q.lastInsertId());
}

void alteraEndereco(db::Connection& banco, int cod, const Endereco& e) {
    db::Query q(banco, "update detclientes set `END`=:END, COMPL=:COMPL, BAIRRO=:BAIRRO, NUM=:NUM, UF=:UF, "
                       "CIDADE=:CIDADE, CEP=:CEP, REFERENCIA=:REFERENCIA where COD=:COD");
    bindEndereco(q, e);
    q.bind(QStringLiteral("COD"), cod);
    q.execOne();
}

void excluiEndereco(db::Connection& banco, int cod) {
    // Soft delete; EnderecosSql then leaves the row out of the list.
    db::Query q(banco, "Update detclientes set DEL='S' where COD=:COD");
    q.bind(QStringLiteral("COD"), cod).execOne();
}

void incluiPreco(db::Connection& banco, int codCli, int codProd) {
    // Copies the product's current PRECO as the starting VALOR; an unknown product inserts no row.
    db::Query q(banco, "insert into produtosclientes (CODCLI,CODPROD,VALOR) "
                       "select :CODCLI, COD, PRECO from produtos where COD=:CODPROD");
    q.bind(QStringLiteral("CODCLI"), codCli).bind(QStringLiteral("CODPROD"), codProd).exec();
}

void excluiPreco(db::Connection& banco, int cod) {
    db::Query q(banco, "delete from produtosclientes where COD=:COD");
    q.bind(QStringLiteral("COD"), cod).exec();
}

void incluiFone(db::Connection& banco, int codCli, const QString& ddd, const QString& fone) {
    db::Query q(banco, "INSERT INTO TELEFONES (CODCLI,DDD,FONE) VALUES (:CODCLI, :DDD, :FONE)");
    q.bind(QStringLiteral("CODCLI"), codCli)
        .bind(QStringLiteral("DDD"), ddd)
        .bind(QStringLiteral("FONE"), fone);
    q.exec();
}

void alteraFone(db::Connection& banco, int cod, const QString& fone) {
    db::Query q(banco, "update TELEFONES set FONE=:FONE where COD=:COD");
    q.bind(QStringLiteral("FONE"), fone).bind(QStringLiteral("COD"), cod);
    q.execOne();
}

void excluiFone(db::Connection& banco, int cod) {
    db::Query q(banco, "delete from TELEFONES where COD=:COD");
    q.bind(QStringLiteral("COD"), cod).exec();
}

} // namespace kolva::clientes
