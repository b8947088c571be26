/*
 * Holds the product register's rules and storage. validaCampos checks the typed fields without the
 * database. verificaDuplicados looks for another live product with the same name or barcode.
 * incluiProduto and alteraProduto repeat that check under the TravaNomeBarras named lock, so the
 * check and the write happen inside one lock. Typed amounts use dot thousands and comma decimals;
 * they go through valor and are bound as dot-decimal strings with four places. An empty optional
 * number is bound as a typed null.
 */
#include "kolva/registers/produtos.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/shell/helpers.h"
#include <cmath>

namespace kolva::produtos {

namespace {
const QString Cadastro = QStringLiteral("Cadastro");

// Removes every dot before parsing, so "1.100,00" becomes "1100,00" and "10.5" becomes "105".
std::optional<text::Currency> valor(const QString& texto) {
    QString t = texto.trimmed();
    t.remove(QLatin1Char('.'));
    return text::parseAmount(t);
}

// DECIMAL(15,4) holds eleven whole digits.
bool cabeNoDecimal(text::Currency v) {
    // The amount is compared in raw units scaled by Currency::Scale. So 99999999999,99 fits, while
    // 100000000000 fails.
    return std::llabs(v.raw()) < 100000000000LL * text::Currency::Scale;
}

// An empty value is accepted because inteiro binds it as null. The first-character test rejects
// "+5", which toLongLong would accept. The range test rejects "3000000000", which does not fit an
// int.
bool inteiroValido(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return true;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    return ok && (t.at(0).isDigit() || t.at(0) == QLatin1Char('-')) && v >= INT_MIN && v <= INT_MAX;
}

QVariant inteiro(const QString& texto) {
    const QString t = texto.trimmed();
    // Relies on validaCampos having already checked the text, since toInt gives 0 on bad input.
    return t.isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(t.toInt());
}

QVariant numero(const QString& texto) {
    const auto v = valor(texto);
    // Example: "1.100,5" parses to 1100.5, is formatted as "1100,5000" and is bound as
    // "1100.5000". Empty or unparseable text becomes a null QString.
    if (!v || texto.trimmed().isEmpty()) return QVariant(QMetaType(QMetaType::QString));
    return text::formatFloat(QStringLiteral("0.0000"), *v).replace(QLatin1Char(','), QLatin1Char('.'));
}

// An empty caption makes Mensagem::aviso false, so the form shows a plain message.
Mensagem simples(const char* texto) {
    return {QString(), QString::fromUtf8(texto)};
}

bool existeVivo(db::Connection& banco, bool barras, const QString& valor, int cod) {
    db::Query q(
        banco,
        barras ? db::Sql("select COD from produtos where (COD_BARRAS=:VALOR) and (DEL='N') and (COD<>:COD)")
               : db::Sql("select COD from produtos where (NOME=:VALOR) and (DEL='N') and (COD<>:COD)"));
    q.bind(QStringLiteral("VALOR"), valor).bind(QStringLiteral("COD"), cod).exec();
    return !q.isEmpty();
}

// Shared by the insert and the update, so every name here must appear in both statements. IMAGE
// and COD are bound by the callers. A negative codCateg binds a null CODCATEG.
void bindCampos(db::Query& q, const DadosProduto& d) {
    q.bind(QStringLiteral("NOME"), d.nome)
        .bind(QStringLiteral("DESCRICAO"), d.descricao)
        .bind(QStringLiteral("UNIDADE"), d.unidade)
        .bind(QStringLiteral("COD_BARRAS"), d.codBarras)
        .bind(QStringLiteral("CODPERS"), inteiro(d.codPers))
        .bind(QStringLiteral("PRECOCOMPRA"), numero(d.precoCompra))
        .bind(QStringLiteral("PRECO"), numero(d.preco))
        .bind(QStringLiteral("PRECOATACADO"), numero(d.precoAtacado))
        .bind(QStringLiteral("ESTOQUEMINIMO"), inteiro(d.estoqueMinimo))
        .bind(QStringLiteral("QUANTMINATACADO"), numero(d.quantMinAtacado))
        .bind(QStringLiteral("MARGEMLUCRO"), numero(d.margem))
        .bind(QStringLiteral("CODCATEG"),
              d.codCateg < 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(d.codCateg))
        .bind(QStringLiteral("ICMS"), numero(d.icms))
        .bind(QStringLiteral("NCM"), d.ncm)
        .bind(QStringLiteral("CODDESCRICAONCM"), inteiro(d.codDescricaoNcm))
        .bind(QStringLiteral("STB"), d.stb)
        .bind(QStringLiteral("CFOP"), d.cfop)
        .bind(QStringLiteral("CSOSN"), d.csosn)
        .bind(QStringLiteral("CEST"), d.cest);
}
} // namespace

// Returns the first failure only, so the order of the checks decides which message the user sees.
std::optional<Mensagem> validaCampos(const DadosProduto& d) {
    for (const QString* s : {&d.nome, &d.unidade, &d.precoCompra, &d.preco, &d.estoqueMinimo})
        if (s->trimmed().isEmpty()) return Mensagem{Cadastro, QStringLiteral("Preencher todos os campos!")};
    if (!d.codBarras.isEmpty()) {
        // Text that is not a number gets a plain message. Only a numeric code reaches
        // ValidaCodBar, whose refusal carries a caption and focoCodBarras set.
        if (!valor(d.codBarras)) return simples("Código de Barras Inválido");
        if (!shell::ValidaCodBar(d.codBarras))
            return Mensagem{QStringLiteral("Cadastro Produto"), QStringLiteral("Código de barras inválido!"),
                            true};
    }
    struct Valor {
        const QString* texto;
        const char* mensagem;
        bool vazioPermitido;
    };
    for (const Valor v :
         {Valor{&d.precoCompra, "Preço Compra Inválido", false},
          Valor{&d.margem, "Margem de Lucro Inválida", false}, Valor{&d.preco, "Preço Venda Inválido", false},
          Valor{&d.icms, "ICMS Inválido", false}, Valor{&d.precoAtacado, "Preço Atacado Inválido", true},
          Valor{&d.quantMinAtacado, "Quant. Min. Atacado Inválida", true}}) {
        // The two wholesale fields may be empty. Each of the other four must parse and also fit
        // the DECIMAL column.
        if (v.vazioPermitido && v.texto->trimmed().isEmpty()) continue;
        const auto n = valor(*v.texto);
        if (!n || !cabeNoDecimal(*n)) return simples(v.mensagem);
    }
    if (!inteiroValido(d.codPers)) return simples("Cód. Personal. Inválido");
    if (!inteiroValido(d.estoqueMinimo)) return simples("Quant. Min. Estoque Inválida");
    if (!inteiroValido(d.codDescricaoNcm)) return simples("Código da descrição NCM inválido");
    return std::nullopt;
}

std::optional<Mensagem> verificaDuplicados(db::Connection& banco, const DadosProduto& d, int cod,
                                           const QString& nomeAnterior, const QString& barrasAnterior) {
    const QString titulo = cod == 0 ? Cadastro : QStringLiteral("Alteração de Cadastro");
    // An edit that keeps the loaded name skips this query, so a duplicate that already existed is
    // not held against it.
    if ((cod == 0 || d.nome != nomeAnterior) && existeVivo(banco, false, d.nome, cod))
        return Mensagem{titulo, QStringLiteral("NOME existente no banco de dados!")};
    // An empty barcode is never tested, so any number of products may have none.
    if (!d.codBarras.isEmpty() && (cod == 0 || d.codBarras != barrasAnterior) &&
        existeVivo(banco, true, d.codBarras, cod))
        return Mensagem{titulo, QStringLiteral("Cód. de Barras existente no banco de dados!")};
    return std::nullopt;
}

Gravacao incluiProduto(db::Connection& banco, const DadosProduto& dados, const QByteArray& imagem) {
    // The lock lives until the function returns, covering both the duplicate check and the insert.
    db::NamedLock trava(banco, TravaNomeBarras);
    if (auto recusa = verificaDuplicados(banco, dados, 0, QString(), QString())) return {0, recusa};
    db::Query ins(banco,
                  "insert into produtos (NOME, DESCRICAO, UNIDADE, COD_BARRAS, CODPERS, PRECOCOMPRA, "
                  "PRECO, PRECOATACADO, ESTOQUEMINIMO, QUANTMINATACADO, QUANT, MARGEMLUCRO, CODCATEG, "
                  "ICMS, NCM, CODDESCRICAONCM, STB, CFOP, CSOSN, CEST, IMAGE) values (:NOME, :DESCRICAO, "
                  ":UNIDADE, :COD_BARRAS, :CODPERS, :PRECOCOMPRA, :PRECO, :PRECOATACADO, :ESTOQUEMINIMO, "
                  ":QUANTMINATACADO, 0, :MARGEMLUCRO, :CODCATEG, :ICMS, :NCM, :CODDESCRICAONCM, :STB, "
                  ":CFOP, :CSOSN, :CEST, :IMAGE)");
    bindCampos(ins, dados);
    // QUANT is written as 0 in the statement. An empty picture stores the shop logo instead.
    ins.bind(QStringLiteral("IMAGE"), imagem.isEmpty() ? logotipo(banco) : imagem).exec();
    return {static_cast<int>(ins.lastInsertId()), std::nullopt};
}

std::optional<Mensagem> alteraProduto(db::Connection& banco, int cod, const DadosProduto& dados,
                                      const QString& nomeAnterior, const QString& barrasAnterior,
                                      const std::optional<QByteArray>& imagem) {
    // The named lock is taken before the transaction, and the row lock from the select below adds
    // to it.
    db::NamedLock trava(banco, TravaNomeBarras);
    db::Transaction t(banco);
    // The row stays locked until the commit: a deletion from another station waits for it.
    db::Query vivo(banco, "select COD from produtos where (COD=:COD) and (DEL='N') for update");
    // This returns before commit and carries produtoExcluido so the form drops the product.
    if (vivo.bind(QStringLiteral("COD"), cod).exec().isEmpty())
        return Mensagem{QStringLiteral("Alteração de Cadastro"),
                        QStringLiteral("Este produto foi excluído em outra estação. Nada foi gravado."), false,
                        true};
    if (auto recusa = verificaDuplicados(banco, dados, cod, nomeAnterior, barrasAnterior)) return recusa;
    const db::Sql campos =
        "update produtos set NOME=:NOME, DESCRICAO=:DESCRICAO, UNIDADE=:UNIDADE, ICMS=:ICMS, "
        "COD_BARRAS=:COD_BARRAS, CODPERS=:CODPERS, PRECOCOMPRA=:PRECOCOMPRA, PRECO=:PRECO, "
        "PRECOATACADO=:PRECOATACADO, ESTOQUEMINIMO=:ESTOQUEMINIMO, "
        "QUANTMINATACADO=:QUANTMINATACADO, CODCATEG=:CODCATEG, MARGEMLUCRO=:MARGEMLUCRO, "
        "NCM=:NCM, CODDESCRICAONCM=:CODDESCRICAONCM, STB=:STB, CFOP=:CFOP, CSOSN=:CSOSN, "
        "CEST=:CEST";
    // IMAGE is set only when a picture is given, so an edit without one keeps the stored picture.
    // grava never passes empty bytes here.
    db::Query up(banco, imagem ? campos + ", IMAGE=:IMAGE where COD=:COD" : campos + " where COD=:COD");
    bindCampos(up, dados);
    if (imagem) up.bind(QStringLiteral("IMAGE"), *imagem);
    up.bind(QStringLiteral("COD"), cod).exec();
    // The commit writes the update and releases the row lock taken by the select.
    t.commit();
    return std::nullopt;
}

void excluiProduto(db::Connection& banco, int cod) {
    db::Query q(banco, "update produtos set DEL='S' where COD=:COD");
    // execOne makes an unknown cod fail. The row keeps every field and only DEL changes.
    q.bind(QStringLiteral("COD"), cod).execOne();
}

ProdutoCarregado leProduto(db::Connection& banco, int cod) {
    db::Query q(banco, "select COD, CODCATEG, NOME, DESCRICAO, UNIDADE, COD_BARRAS, CODPERS, PRECOCOMPRA, "
                       "MARGEMLUCRO, PRECO, PRECOATACADO, ESTOQUEMINIMO, QUANTMINATACADO, ICMS, NCM, "
                       "CODDESCRICAONCM, STB, CFOP, CSOSN, CEST, IMAGE from produtos where COD=:COD");
    q.bind(QStringLiteral("COD"), cod).exec();
    ProdutoCarregado p;
    // A missing product returns the default value, whose cod is 0. Callers test cod to tell this
    // case apart.
    if (q.isEmpty()) return p;
    p.cod = q.toInt(QStringLiteral("COD"));
    const auto v = [&q](const char* f) { return q.value(QString::fromLatin1(f)); };
    p.codCateg = v("CODCATEG");
    p.nome = v("NOME");
    p.descricao = v("DESCRICAO");
    p.unidade = v("UNIDADE");
    p.codBarras = v("COD_BARRAS");
    p.codPers = v("CODPERS");
    p.precoCompra = v("PRECOCOMPRA");
    p.margem = v("MARGEMLUCRO");
    p.preco = v("PRECO");
    p.precoAtacado = v("PRECOATACADO");
    p.estoqueMinimo = v("ESTOQUEMINIMO");
    p.quantMinAtacado = v("QUANTMINATACADO");
    p.icms = v("ICMS");
    p.ncm = v("NCM");
    p.codDescricaoNcm = v("CODDESCRICAONCM");
    p.stb = v("STB");
    p.cfop = v("CFOP");
    p.csosn = v("CSOSN");
    p.cest = v("CEST");
    p.image = q.bytes(QStringLiteral("IMAGE"));
    return p;
}

bool temImagem(db::Connection& banco, int cod) {
    // Both NULL and a zero-length IMAGE give false.
    db::Query q(banco, "select COD from produtos where (COD=:COD) and (length(IMAGE) > 0)");
    return !q.bind(QStringLiteral("COD"), cod).exec().isEmpty();
}

QByteArray logotipo(db::Connection& banco) {
    db::Query q(banco, "select LOGOTIPO from config");
    q.exec();
    // Reads the first config row, and gives empty bytes when config has none.
    return q.isEmpty() ? QByteArray() : q.bytes(QStringLiteral("LOGOTIPO"));
}

std::optional<QString> precoComMargem(const QString& precoCompra, const QString& margem) {
    const auto p = valor(precoCompra);
    const auto m = valor(margem);
    // A margin of 0 gives nullopt, so the caller leaves the sale price as typed.
    if (!p || !m || m->isZero()) return std::nullopt;
    const double compra = p->toDouble();
    // Example: a purchase of 100 with margin 25 gives 100 + 100/100*25 = 125, formatted with the
    // mask.
    return text::formatFloat(QStringLiteral("##,###,##0.00"), compra + compra / 100 * m->toDouble());
}

qint64 proximoCod(db::Connection& banco) {
    db::Query q(banco, "SHOW TABLE STATUS LIKE 'produtos'");
    q.exec();
    // Reads the server's Auto_increment for the table, or 1 when no status row comes back. A
    // concurrent insert can take this value first.
    return q.isEmpty() ? 1 : q.toInt64(QStringLiteral("Auto_increment"));
}

QString GeraCodBarras(const QString& prefixo, qint64 numero) {
    // Example: prefix "789" and number 42 give "789000000042", then the check digit is appended.
    // The result has 13 digits only when the prefix has three characters.
    const QString corpo = prefixo + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0'));
    return corpo + shell::EAN13(corpo);
}

std::optional<QString> completaCodBarras(const QString& texto) {
    const auto v = valor(texto);
    // Negative amounts are refused. "123" becomes "0000000000123", and a fraction is rounded to
    // whole units before dividing out the scale.
    if (!v || v->raw() < 0) return std::nullopt;
    const qint64 inteiro = v->roundTo(0).raw() / text::Currency::Scale;
    return QStringLiteral("%1").arg(inteiro, 13, 10, QLatin1Char('0'));
}

QString numeroSql(double value) {
    // Uses the same format and dot replacement as numero, but takes a double that has already been
    // computed.
    return text::formatFloat(QStringLiteral("0.0000"), value).replace(QLatin1Char(','), QLatin1Char('.'));
}

} // namespace kolva::produtos
