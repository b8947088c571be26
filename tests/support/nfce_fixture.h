/*
 * Builds fiscal test data by writing rows straight into the tables: store settings, products, a
 * sale with its items and payments, and payment kinds. A sale is written first with
 * addVendaFiscal; its items and payments then refer to the id it returns, as items also do to the
 * id of addProdutoFiscal. golden reads an expected output file from the source tree.
 */
#pragma once
#include "kolva/platform/db/query.h"
#include "tests/support/testdb.h"
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariant>

// Closed sales with fiscal data, written straight to the database.
namespace kolva::test {

// Has no WHERE, so it sets these values on every row of config; only TIPOAMBIENTE varies, through
// `ambiente`.
inline void configFiscal(db::Connection& c, const QString& ambiente = QStringLiteral("1")) {
    db::Query(c, "update config set CODIBGEMUNICIPIO='3550308', FUSOHORARIO='-03:00', TIPOAMBIENTE=:A, "
                 "RAZAOSOCIAL='MERCADO BOM PRECO LTDA', EMPRESA='MERCADO BOM PRECO', IE='123456789', "
                 "CNPJ='12.345.678/0001-90', ENDERECO='RUA DAS FLORES', NUM='100', BAIRRO='CENTRO', "
                 "CIDADE='SAO PAULO', UF='SP', CEPPADRAO='01001-000', FONES='(11) 3333-4444'")
        .bind("A", ambiente)
        .exec();
}

struct ProdutoFiscal {
    QString nome;
    QString barras;
    QString csosn = QStringLiteral("102");
};

// Each product gets price 1, quantity 100, the fixed NCM and CFOP shown, and `p.nome` as both NOME
// and DESCRICAO. The returned auto-increment id is what addItemFiscal takes as `produto`.
inline int addProdutoFiscal(db::Connection& c, const ProdutoFiscal& p) {
    db::Query q(c,
                "insert into produtos (COD_BARRAS, NOME, DESCRICAO, PRECO, QUANT, UNIDADE, NCM, CFOP, CSOSN, "
                "DEL) values (:B, :N, :N, 1, 100, 'UN', '19052090', '5102', :CS, 'N')");
    q.bind("B", p.barras).bind("N", p.nome).bind("CS", p.csosn).exec();
    return static_cast<int>(q.lastInsertId());
}

struct VendaFiscal {
    // Every field starts as an empty QVariant and is bound as it stands, so a test sets only the
    // fields that it checks.
    QVariant valor = {}, desconto = {}, servico = {};
    QVariant cpf = {}, cliente = {}, endereco = {}, numNota = {}, complNota = {}, bairroNota = {};
};

// Every sale gets the same fixed date and time and type 'C'. `aberto` defaults to "N"; the
// returned id is the `venda` that items and payments take.
inline int addVendaFiscal(db::Connection& c, const VendaFiscal& v,
                          const QString& aberto = QStringLiteral("N")) {
    db::Query q(c,
                "insert into movimento (DATAHORA, ABERTO, VALOR, DESCONTO, SERVICO, CPF, CLIENTE, ENDERECO, "
                "NUMNOTA, COMPLNOTA, BAIRRONOTA, TIPO) values ('2026-03-10 09:00:00', :AB, :V, :D, :S, :CPF, "
                ":CL, :EN, :NU, :CO, :BA, 'C')");
    q.bind("AB", aberto)
        .bind("V", v.valor)
        .bind("D", v.desconto)
        .bind("S", v.servico)
        .bind("CPF", v.cpf)
        .bind("CL", v.cliente)
        .bind("EN", v.endereco)
        .bind("NU", v.numNota)
        .bind("CO", v.complNota)
        .bind("BA", v.bairroNota)
        .exec();
    return static_cast<int>(q.lastInsertId());
}

// `quant` and `total` are passed as text, so a value such as "2.50" is bound exactly as written.
// `total` goes to PRECOPROD.
inline void addItemFiscal(db::Connection& c, int venda, int produto, const QString& quant,
                          const QString& total) {
    db::Query(c, "insert into detmovimento (CODMOV, CODPROD, QUANT, PRECOPROD) values (:M, :P, :Q, :T)")
        .bind("M", venda)
        .bind("P", produto)
        .bind("Q", quant)
        .bind("T", total)
        .exec();
}

// VALOR and VALORPAGO both get `valor`.
inline void addPagamento(db::Connection& c, int venda, const QString& forma, const QString& valor) {
    db::Query(c, "insert into pagamentos (CODMOV, FORMA, VALOR, VALORPAGO) values (:M, :F, :V, :V)")
        .bind("M", venda)
        .bind("F", forma)
        .bind("V", valor)
        .exec();
}

// `cnpj`, `bandeira` and `atalho` are QVariants so a test can leave them empty. `prazo` defaults
// to 0 and EXPORTAFISCAL to "N".
inline void addTipoPagamento(db::Connection& c, const QString& nome, int ordem, int tipo,
                             const QVariant& cnpj, const QVariant& bandeira, int prazo = 0,
                             const QString& fiscal = QStringLiteral("N"), const QVariant& atalho = {}) {
    db::Query(c,
              "insert into tipospagamento (NOME, ORDEM, TIPOPAGAMENTO, CNPJ, BANDEIRA, PRAZO, EXPORTAFISCAL, "
              "ATALHO) values (:N, :O, :T, :C, :B, :P, :F, :A)")
        .bind("N", nome)
        .bind("O", ordem)
        .bind("T", tipo)
        .bind("C", cnpj)
        .bind("B", bandeira)
        .bind("P", prazo)
        .bind("F", fiscal)
        .bind("A", atalho)
        .exec();
}

// A file that cannot be opened reads as empty bytes rather than raising an error.
inline QByteArray leArquivo(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// For example, golden("venda.xml") reads KOLVA_SOURCE_DIR/tests/fixtures/nfce/venda.xml.
inline QByteArray golden(const QString& name) {
    return leArquivo(QStringLiteral(KOLVA_SOURCE_DIR "/tests/fixtures/nfce/") + name);
}

} // namespace kolva::test
