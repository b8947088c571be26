// The product lookup as typed: one search per keystroke, by name and by own code, against a
// catalogue of 100,000 products, over 1,000 typed prefixes each.
//
//   price_lookup [prefixes] [products]     (defaults 1000 100000)
//
// Last line: price_lookup name_median_ms=... name_p99_ms=... code_median_ms=... code_p99_ms=...
#include "bench/support/bench_support.h"
#include "kolva/platform/db/connection.h"
#include "kolva/sale/consulta_preco.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kolva;
using namespace kolva::bench;

namespace {

// The process id in the name keeps concurrent runs apart.
const QString Base = QStringLiteral("kolva_bench_price_lookup_%1").arg(QCoreApplication::applicationPid());

// Names take their two words from this list at seq % 20 and (seq DIV 20) % 20. The main loop
// indexes it the same way, so its prefixes match real names.
const char* const Palavras[] = {"AGUA",         "ARROZ",   "FEIJAO",     "CAFE",     "ACUCAR",
                                "LEITE",        "QUEIJO",  "PAO",        "BISCOITO", "SUCO",
                                "REFRIGERANTE", "SABAO",   "DETERGENTE", "MACARRAO", "OLEO",
                                "SAL",          "FARINHA", "MANTEIGA",   "IOGURTE",  "CHOCOLATE"};

// Product 25 gets ELT(6) = LEITE and ELT(2) = ARROZ, giving the name "LEITE ARROZ 25". ELT counts
// from 1, so it matches Palavras[5] and Palavras[1] in the loop.
void populate(int products) {
    createSchemaDatabase(Base);
    QStringList palavras;
    for (const char* p : Palavras)
        palavras << QStringLiteral("'%1'").arg(QString::fromLatin1(p));
    // Names: a word, a second word and the number, so prefixes narrow as they grow.
    sqlAsRoot(Base,
              QStringLiteral("INSERT INTO produtos (COD, CODPERS, COD_BARRAS, NOME, DESCRICAO, PRECO, "
                             "PRECOATACADO, QUANT, UNIDADE, DEL, TIPO) SELECT seq, seq, "
                             "CONCAT('789', LPAD(seq, 10, '0')), CONCAT(ELT(1 + seq % 20, %1), ' ', "
                             "ELT(1 + (seq DIV 20) % 20, %1), ' ', seq), 'X', 1 + (seq % 500) / 10, 0, 100, "
                             "'UN', 'N', 'P' FROM seq_1_to_%2;\nANALYZE TABLE produtos;\n")
                  .arg(palavras.join(','))
                  .arg(products)
                  .toUtf8());
}

// This prints the access type and key for each table EXPLAIN reports, skipping the 8 characters of
// "EXPLAIN ". A statement that fails prints nothing.
void explain(db::Connection& c, const char* sql) {
    QSqlQuery q(QSqlDatabase::database(c.name(), false));
    if (!q.exec(QString::fromLatin1(sql))) return;
    while (q.next())
        std::fprintf(stderr, "%-70.70s type=%s key=%s\n", sql + 8, qPrintable(q.value("type").toString()),
                     qPrintable(q.value("key").toString()));
}

} // namespace

int main(int argc, char** argv) {
    // No widgets are used here, so a core application is enough.
    QCoreApplication qapp(argc, argv);
    const int prefixes = argc > 1 ? atoi(argv[1]) : 1000;
    const int products = argc > 2 ? atoi(argv[2]) : 100000;
    populate(products);

    db::Connection c(QStringLiteral("bench"));
    c.open({testHost() + ":" + testPort(), Base, QStringLiteral("root"), QString(), 3});
    explain(c, "EXPLAIN select COD from produtos where (NOME like 'AGUA S%') and (TIPO='P') and (DEL='N') "
               "order by NOME");
    explain(c, "EXPLAIN select COD from produtos where ((CODPERS=123) or (CODPERS between 1230 and 1239) or "
               "(CODPERS between 12300 and 12399)) and (TIPO='P') and (DEL='N') order by COD");

    // Each typed text is a product's name or code cut after 3 to 10 characters: the keystrokes.
    QRandomGenerator rng(20260310);
    std::vector<double> nome, codigo;
    qint64 linhas = 0;
    QElapsedTimer t;
    for (int i = 0; i < prefixes; ++i) {
        // n is a product number in 1..products, so each name typed belongs to an existing product.
        const int n = 1 + int(rng.bounded(products));
        const QString palavra1 = QString::fromLatin1(Palavras[n % 20]);
        const QString palavra2 = QString::fromLatin1(Palavras[(n / 20) % 20]);
        const QString texto =
            (palavra1 + u' ' + palavra2 + u' ' + QString::number(n)).left(3 + int(rng.bounded(8)));
        t.start();
        linhas += sale::consultaProdutos(c, sale::ModoConsulta::Nome, texto).size();
        nome.push_back(t.nsecsElapsed() / 1e6);
        // This keeps 2 to 5 digits, or the whole number when it is shorter, so 25 cut at 4 stays
        // "25".
        const QString cod = QString::number(n).left(2 + int(rng.bounded(4)));
        t.start();
        // linhas only sums the rows returned, for the stderr line. Results are not checked against
        // the catalogue.
        linhas += sale::consultaProdutos(c, sale::ModoConsulta::Codigo, cod).size();
        codigo.push_back(t.nsecsElapsed() / 1e6);
    }
    // The connection is closed before its database is dropped.
    c.close();
    sqlAsRoot({}, "DROP DATABASE IF EXISTS `" + Base.toUtf8() + "`;");
    std::fprintf(stderr, "%d prefixes each, %lld rows returned in all\n", prefixes, linhas);
    std::printf("price_lookup name_median_ms=%.3f name_p99_ms=%.3f code_median_ms=%.3f code_p99_ms=%.3f\n",
                percentile(nome, 0.5), percentile(nome, 0.99), percentile(codigo, 0.5),
                percentile(codigo, 0.99));
    return 0;
}
