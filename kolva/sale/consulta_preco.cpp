/*
 * Runs the product lookups of the sale station: by name prefix through a LIKE pattern, by the
 * prefix of the product's own code turned into numeric ranges, and by exact barcode, plus a single
 * price check by barcode. consultaProdutos picks the SQL and its named parameters by mode, binds
 * every parameter, then copies each row into a ProdutoConsulta, turning null money columns into
 * zero.
 */
#include "kolva/sale/consulta_preco.h"
#include "kolva/platform/db/query.h"

namespace kolva::sale {

namespace {

// A null column gives the default Currency, zero, rather than whatever a null converts to.
text::Currency cur(const QVariant& v) {
    return v.isNull() ? text::Currency() : text::Currency(v.toDouble());
}

db::Sql campos() {
    return "select COD,CODPERS,NOME,PRECO,PRECOATACADO,COD_BARRAS,UNIDADE,QUANT from produtos ";
}

// CODPERS is a number: "its text begins with the digits" as ranges of the index, one per length.
db::Sql codigoComeca(const QString& digitos, QVariantMap& params) {
    // One fixed clause per count of extra digits, so the SQL text never carries the typed digits;
    // only the bound values change.
    static const db::Sql faixas[] = {
        " or (CODPERS between :l1 and :h1)", " or (CODPERS between :l2 and :h2)",
        " or (CODPERS between :l3 and :h3)", " or (CODPERS between :l4 and :h4)",
        " or (CODPERS between :l5 and :h5)", " or (CODPERS between :l6 and :h6)",
        " or (CODPERS between :l7 and :h7)", " or (CODPERS between :l8 and :h8)",
        " or (CODPERS between :l9 and :h9)",
    };
    // A range whose start passes the largest signed 32-bit value cannot hold any stored code, so
    // the loop stops there.
    constexpr qint64 maximo = 2147483647LL; // INT
    db::Sql sql = campos() + db::Sql("where ((CODPERS=:c0)");
    // The caller has already checked for 1 to 10 digits with no leading zero. For "12": c0=12,
    // then 120..129, 1200..1299, up to 1200000000..1299999999; at nine extra digits the base is
    // 12000000000, so the loop breaks.
    qint64 base = digitos.toLongLong();
    params.insert(QStringLiteral("c0"), base);
    qint64 span = 1;
    for (int extra = 1; extra <= 9; ++extra) {
        base *= 10;
        span *= 10;
        if (base > maximo) break;
        sql += faixas[extra - 1];
        params.insert(QStringLiteral("l%1").arg(extra), base);
        // Only the last range is clipped. For "2" with nine extra digits: 2000000000..2999999999
        // becomes 2000000000..2147483647.
        params.insert(QStringLiteral("h%1").arg(extra), qMin(base + span - 1, maximo));
    }
    return sql + db::Sql(") and (TIPO='P') and (DEL='N') order by COD;");
}

} // namespace

// The backslash escapes each wildcard and itself, so "50%_x" becomes "50\%\_x%" and matches only
// names that begin with those exact characters.
QString prefixoLike(const QString& texto) {
    QString r;
    r.reserve(texto.size() + 2);
    for (QChar c : texto) {
        if (c == u'\\' || c == u'%' || c == u'_') r += u'\\';
        r += c;
    }
    return r + u'%';
}

QVector<ProdutoConsulta> consultaProdutos(db::Connection& banco, ModoConsulta modo, const QString& texto) {
    QVector<ProdutoConsulta> r;
    if (texto.isEmpty()) return r;
    QVariantMap params;
    std::optional<db::Sql> sql;
    switch (modo) {
    case ModoConsulta::Nome:
        sql = campos() + db::Sql("where (NOME like :T) and (TIPO='P') and (DEL='N') order by NOME;");
        params.insert(QStringLiteral("T"), prefixoLike(texto));
        break;
    case ModoConsulta::Codigo: {
        // Only digits can begin a number; a leading zero begins none.
        bool digitos = !texto.isEmpty() && texto.size() <= 10 && texto[0] != u'0';
        for (QChar c : texto)
            digitos = digitos && c >= u'0' && c <= u'9';
        if (!digitos) return r;
        sql = codigoComeca(texto, params);
        break;
    }
    case ModoConsulta::Barras:
        sql = campos() + db::Sql("where (COD_BARRAS=:T) and (TIPO='P') and (DEL='N') order by COD;");
        params.insert(QStringLiteral("T"), texto.trimmed());
        break;
    }
    // Each case either sets sql or returns, so it always holds a value here.
    db::Query q(banco, *sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    r.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next())
        r.append({q.toInt("COD"), q.str("CODPERS"), q.str("NOME"), q.str("COD_BARRAS"), q.str("UNIDADE"),
                  cur(q.value("PRECO")), cur(q.value("PRECOATACADO")), cur(q.value("QUANT"))});
    return r;
}

// Unlike the Barras mode, the code is not trimmed and neither TIPO nor DEL is filtered.
std::optional<PrecoConsulta> precoPorBarras(db::Connection& banco, const QString& codigo) {
    db::Query q(banco, "select NOME,PRECO from produtos where COD_BARRAS=:C;");
    q.bind("C", codigo).exec();
    if (q.isEmpty()) return std::nullopt;
    return PrecoConsulta{q.str("NOME"), cur(q.value("PRECO"))};
}

} // namespace kolva::sale
