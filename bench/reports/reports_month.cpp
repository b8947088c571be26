// The report windows' readings over one month of a busy shop: 200,000 finished sales with
// 1,000,000 sale lines, 5,000 products, 124 registers. Each report runs the same functions its
// window's "Visualizar" runs; the earlier statement shapes run beside them and their rows must match.
//
//   reports_month [runs]     (default 3; the median is printed)
// REPORTS_MONTH_KEEP=1 leaves the database on the server for a look at the statements.
//
// Last line: reports month_max_ms=... <report>_ms=...
#include "bench/support/bench_support.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/connection.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/system/system.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/reports/TfrmRelCaixas.h"
#include "kolva/reports/TfrmRelCancelamentos.h"
#include "kolva/reports/TfrmRelEntradaProdutos.h"
#include "kolva/reports/TfrmRelEstoqueMinimo.h"
#include "kolva/reports/TfrmRelMovimento.h"
#include "kolva/reports/TfrmRelProdutosMaisVendidos.h"
#include "kolva/reports/TfrmRelTotalProdConsumidos.h"
#include "kolva/reports/rel_caixas.h"
#include "kolva/reports/rel_cancelamentos.h"
#include "kolva/reports/rel_estoque.h"
#include "kolva/reports/rel_movimento.h"
#include "kolva/reports/rel_produtos_consumidos.h"
#include "kolva/reports/report_rows.h"
#include "kolva/sale/caixa_totais.h"
#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kolva;
using namespace kolva::bench;

namespace {

// Suffixing the process id keeps concurrent runs on one server from dropping or filling each
// other's database.
const QString Base = QStringLiteral("kolva_bench_reports_%1").arg(QCoreApplication::applicationPid());
// The date pair goes to the readers and window date edits that take dates. The text pair, from Jan
// 1 00:00:00 to Jan 31 23:59:59, goes to the readers that take text and is bound into the earlier
// shapes.
const QDate Ini(2026, 1, 1), Fim(2026, 1, 31);
const QString DataIni = QStringLiteral("2026/01/01 00:00:00"),
              DataFim = QStringLiteral("2026/01/31 23:59:59");
// Each sale has five lines (1,000,000 / 200,000). With 124 registers opened every 6 hours, they
// cover 744 hours, the 31 days of January.
constexpr int Sales = 200000, Lines = 1000000, Products = 5000, Registers = 124;

// Sales every 13 s from Jan 1st 07:00, four registers a day, five lines a sale; some open sales,
// cancellations and stock entries in the month, and sales of the month before.
void populate() {
    // Starts from a freshly created schema. The SQL below empties the users, payment types and
    // clients tables, then fills every table in a single client run.
    createSchemaDatabase(Base);
    // Rows come from the seq_1_to_N sequence tables, with N filled in by the arguments: %1 sales,
    // %2 lines, %3 products, %4 registers, and %5 register entries, five per register. Sale seq
    // gets CODCAIXA 1 + (seq - 1) × 124 DIV 200000, which is 1 for the first sale and 124 for the
    // last; the last sale falls on Jan 31 at 09:13:07. The 11,000 extra sales are either open or
    // in December, so period readers must leave them out, while readers filtering only on CODCAIXA
    // still see them.
    const QByteArray sql =
        QStringLiteral(
            "SET SESSION sql_mode='';\n"
            "DELETE FROM senhas; DELETE FROM tipospagamento; DELETE FROM clientes;\n"
            "INSERT INTO senhas (COD, NOME, LOGIN, DEL) SELECT seq, CONCAT('USUARIO ', seq), "
            "CONCAT('user', seq), 'N' FROM seq_1_to_5;\n"
            "INSERT INTO clientes (COD, NOME) VALUES (1, 'CONSUMIDOR FINAL');\n"
            "INSERT INTO tipospagamento (COD, NOME, ORDEM) VALUES (1, 'DINHEIRO', 1), (2, 'CARTAO', 2), "
            "(3, 'PIX', 3);\n"
            "INSERT INTO fornecedores (COD, NOME) SELECT seq, CONCAT('FORNECEDOR ', seq) FROM seq_1_to_20;\n"
            "INSERT INTO produtos (COD, CODPERS, COD_BARRAS, NOME, DESCRICAO, CODCATEG, PRECO, PRECOCOMPRA, "
            "QUANT, ESTOQUEMINIMO, UNIDADE, DEL) SELECT seq, seq, CONCAT('789', LPAD(seq, 10, '0')), "
            "CONCAT('PRODUTO ', seq), CONCAT('PRODUTO ', seq), 1 + seq % 7, 1 + (seq % 500) / 10, "
            "(seq % 500) / 20, seq % 40, IF(seq % 3 = 0, NULL, 10), IF(seq % 10 = 0, 'KG', 'UN'), "
            "IF(seq % 97 = 0, 'S', 'N') FROM seq_1_to_%3;\n"
            "INSERT INTO produtosforncedores (CODPROD, CODFORN) SELECT seq, 1 + seq % 20 FROM seq_1_to_%3;\n"
            "INSERT INTO caixa (COD, CODUSUA, STATUS, DATAA, VALORA, NOMEMAQUINA, DATAF, VALORF) "
            "SELECT seq, 1 + seq % 5, 'F', '2026-01-01 07:00:00' + INTERVAL (seq - 1) * 6 HOUR, 100, "
            "CONCAT('CAIXA', seq % 4), '2026-01-01 12:55:00' + INTERVAL (seq - 1) * 6 HOUR, 0 "
            "FROM seq_1_to_%4;\n"
            "INSERT INTO detcaixa (CODCAIXA, CODTIPOPAG, VALOR, TIPO, MOTIVO) SELECT 1 + (seq - 1) DIV 5, "
            "IF((seq - 1) % 5 < 3, 1 + (seq - 1) % 5, NULL), 20 + seq % 30, "
            "ELT(1 + (seq - 1) % 5, 'P', 'P', 'P', 'E', 'S'), IF((seq - 1) % 5 < 3, NULL, 'TROCO') "
            "FROM seq_1_to_%5;\n"
            "INSERT INTO movimento (COD, DATAHORA, ABERTO, VALOR, VALORPAGO, DESCONTO, TROCO, USUARIO, "
            "CODCAIXA, MAQUINA, TIPO, CODCLI) SELECT seq, '2026-01-01 07:00:00' + INTERVAL (seq - 1) * 13 "
            "SECOND, 'N', 10 + seq % 90 + (seq % 7) / 4, 15 + seq % 90, seq % 3, 5 - seq % 3, 1 + seq % 5, "
            "1 + (seq - 1) * %4 DIV %1, CONCAT('CAIXA', seq % 4), 'V', 1 FROM seq_1_to_%1;\n"
            // Open sales in the month and finished ones of December, with lines of their own.
            "INSERT INTO movimento (COD, DATAHORA, ABERTO, VALOR, VALORPAGO, DESCONTO, TROCO, USUARIO, "
            "CODCAIXA, MAQUINA, TIPO, CODCLI) SELECT %1 + seq, IF(seq <= 1000, '2026-01-02 09:00:00' + "
            "INTERVAL seq * 600 SECOND, '2025-12-01 07:00:00' + INTERVAL seq * 120 SECOND), "
            "IF(seq <= 1000, 'S', 'N'), 50, 0, 0, 0, 1, 1 + seq % %4, 'CAIXA0', 'V', 1 FROM seq_1_to_11000;\n"
            "INSERT INTO detmovimento (CODMOV, ITEM, CODPROD, DESCRICAO, QUANT, PRECOPROD, PRECOCOMPRA, "
            "COD_BARRAS) SELECT 1 + (seq - 1) DIV 5, 1 + (seq - 1) MOD 5, 1 + (seq * 7919) % %3, "
            "CONCAT('PRODUTO ', 1 + (seq * 7919) % %3), IF(seq % 10 = 0, 0.275 * (1 + seq % 4), 1 + seq % "
            "3), "
            "(1 + seq % 3) * (1 + (seq % 500) / 10), (1 + seq % 3) * ((seq % 500) / 20), "
            "CONCAT('789', LPAD(1 + (seq * 7919) % %3, 10, '0')) FROM seq_1_to_%2;\n"
            "INSERT INTO detmovimento (CODMOV, ITEM, CODPROD, DESCRICAO, QUANT, PRECOPROD, PRECOCOMPRA) "
            "SELECT %1 + 1 + (seq - 1) DIV 5, 1 + (seq - 1) MOD 5, 1 + seq % %3, CONCAT('PRODUTO ', 1 + seq "
            "% "
            "%3), 1, 3, 1 FROM seq_1_to_55000;\n"
            "INSERT INTO pagamentos (CODMOV, FORMA, VALOR, VALORPAGO, TIPO, CODTIPOPAG) SELECT COD, "
            "ELT(1 + COD % 3, 'DINHEIRO', 'CARTAO', 'PIX'), VALOR - DESCONTO, VALORPAGO, 'V', 1 + COD % 3 "
            "FROM movimento WHERE ABERTO = 'N';\n"
            "INSERT INTO cancelamento (CODPROD, QUANT, VALOR, TIPO, DATA, USUARIO) SELECT 1 + seq % %3, 1, "
            "2.5, 'I', '2026-01-01 08:00:00' + INTERVAL seq * 7 MINUTE, CONCAT('user', 1 + seq % 5) "
            "FROM seq_1_to_6000;\n"
            "INSERT INTO movcancelados (CODMOVANTIGO, DATAHORA, VALOR, VALORPAGO, DESCONTO, TROCO, USUARIO, "
            "DATACANCEL, CODCAIXA, CODCLI) SELECT 300000 + seq, '2026-01-01 08:00:00' + INTERVAL seq HOUR, "
            "30, 30, 0, 0, CONCAT('user', 1 + seq % 5), '2026-01-01 08:05:00' + INTERVAL seq HOUR, "
            "1 + seq % %4, 1 FROM seq_1_to_700;\n"
            "INSERT INTO entradaprod (CODPROD, DATA, TIPO, USUARIO, CONFIRMADO, QUANT) SELECT 1 + seq % %3, "
            "'2026-01-01 09:00:00' + INTERVAL seq * 20 MINUTE, 'E', 'user1', IF(seq % 5 = 0, 'N', 'S'), "
            "IF(seq % 5 = 0, NULL, 12) FROM seq_1_to_2000;\n"
            "ANALYZE TABLE produtos, movimento, detmovimento, pagamentos, caixa, detcaixa, cancelamento, "
            "movcancelados, entradaprod, produtosforncedores;\n")
            .arg(Sales)
            .arg(Lines)
            .arg(Products)
            .arg(Registers)
            .arg(Registers * 5)
            .toUtf8();
    // The whole script goes through one mariadb client run, and any failing statement stops the
    // program with the client's error text.
    sqlAsRoot(Base, sql);
}

using Rows = std::vector<QVariantList>;

// A row as text; amounts through moneyOf so that 2.5000 and 2.5 compare equal.
QString rowText(const QVariantList& row) {
    QStringList cells;
    // A cell counts as a number only when its text parses as a double, so dates and names stay
    // text and a null cell becomes an empty field. The cells are joined with '|' into one
    // comparable string.
    for (const QVariant& v : row) {
        bool isNumber = false;
        (void)v.toString().toDouble(&isNumber);
        cells << (isNumber ? QString::number(sale::moneyOf(v).raw()) : v.toString());
    }
    return cells.join(QLatin1Char('|'));
}

// Turns rows into text lines. Sorting is used where a query leaves the order of tied rows open, so
// that only the set of rows is compared.
QStringList rowsOf(const Rows& rows, bool sorted) {
    QStringList out;
    for (const QVariantList& r : rows)
        out << rowText(r);
    if (sorted) out.sort();
    return out;
}

// Copies only the first columns cells of each row, so any further columns of the new table stay
// out of the comparison.
Rows rowsOf(const report::TableData& t, int columns) {
    Rows out;
    for (int r = 0; r < t.rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < columns; ++c)
            row << t.value(r, c);
        out.push_back(row);
    }
    return out;
}

// An earlier shape, run as it was.
Rows run(db::Connection& c, const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds) {
    // Takes the Qt database registered under the connection's name without opening it, so c must
    // already be open.
    QSqlQuery q(QSqlDatabase::database(c.name(), false));
    // Forward-only lets the driver drop rows already read instead of keeping them for backward
    // seeks.
    q.setForwardOnly(true);
    // Any prepare or exec failure ends the run, because no timing or comparison is made on a
    // failed statement.
    if (!q.prepare(sql)) qFatal("prepare: %s", qPrintable(q.lastError().text()));
    // Each key becomes a named placeholder, so DataIni binds :DataIni. The IN-list shapes get no
    // binds, because their codes are pasted into the text.
    for (const auto& [k, v] : binds)
        q.bindValue(QLatin1Char(':') + k, v);
    if (!q.exec()) qFatal("exec: %s", qPrintable(q.lastError().text()));
    Rows out;
    // The column count is taken once after exec and applies to every row read.
    const int n = q.record().count();
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        out.push_back(row);
    }
    return out;
}

// Counts failed checks, both comparisons and the date-order test. A non-zero count is printed at
// the end and turns the exit status into 1.
int mismatches = 0;

void compare(const char* name, const QStringList& oldRows, const QStringList& newRows) {
    // The lists compare element by element, so order matters unless the caller sorted both.
    const bool same = oldRows == newRows;
    std::printf("%-24s rows=%lld %s\n", name, static_cast<long long>(newRows.size()),
                same ? "same as the earlier shape" : "DIFFERS from the earlier shape");
    if (!same) {
        ++mismatches;
        // Shows at most the first five row pairs. value(i) gives an empty string past a list's
        // end, so with 3 old rows and 10 new ones the last two old lines print blank.
        for (int i = 0; i < std::min<qsizetype>(5, std::max(oldRows.size(), newRows.size())); ++i)
            std::printf("  old: %s\n  new: %s\n", qPrintable(oldRows.value(i)), qPrintable(newRows.value(i)));
    }
}

// Sorts its own copy and, for an even count, returns the upper of the two middle values: {4, 9, 7,
// 1} sorts to 1, 4, 7, 9 and gives 7. main keeps runs at least 1, so v is never empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Calls f runs times, timing each call alone with nanosecond resolution, and returns the median in
// milliseconds, so runs of 10, 12 and 30 ms give 12.
double timeIt(int runs, const std::function<void()>& f) {
    std::vector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        t.start();
        f();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

// The statement shapes the reports had before they pre-aggregated per product.
const char* const OldProdutosConsumidos =
    "SELECT DISTINCT produtos.NOME, SUM(detmovimento.PRECOCOMPRA) PRECOCOMPRA, SUM(detmovimento.PRECOPROD) "
    "PRECO, SUM(detmovimento.QUANT) TOTALQUANT FROM detmovimento LEFT JOIN produtos ON (detmovimento.CODPROD "
    "= produtos.COD) INNER JOIN movimento ON (detmovimento.CODMOV = movimento.COD) WHERE (movimento.DATAHORA "
    "BETWEEN :DataIni AND :DataFim) AND (movimento.ABERTO='N') GROUP BY produtos.NOME ORDER BY produtos.NOME";
// Ordered only by the summed quantity, so products with equal totals may come in any order; the
// comparison sorts both sides.
const char* const OldMaisVendidos =
    "SELECT detmovimento.descricao, sum(detmovimento.QUANT) AS TOTALQUANT FROM detmovimento INNER JOIN "
    "movimento ON detmovimento.CODMOV = movimento.COD INNER JOIN produtos ON detmovimento.CODPROD = "
    "produtos.COD where (movimento.DATAHORA BETWEEN :DataIni AND :DataFim) and (produtos.UNIDADE=:Unidade) "
    "group by detmovimento.descricao order by sum(detmovimento.QUANT)  DESC";
// %1 takes the comma-separated register codes. There is no date or ABERTO filter, so the query
// covers every sale of the listed registers.
const char* const OldCaixaProdutos =
    "SELECT produtos.NOME, sum(detmovimento.QUANT) AS SomaQuant, sum(detmovimento.PRECOPROD) AS SomaPreco "
    "FROM detmovimento INNER JOIN movimento ON detmovimento.CODMOV = movimento.COD INNER JOIN produtos ON "
    "produtos.COD = detmovimento.CODPROD where movimento.CODCAIXA in (%1) GROUP BY produtos.NOME ORDER BY "
    "produtos.NOME;";

// Ordered by date and then by code, so rows sharing a second still come in a fixed order in this
// shape.
const char* const OldMovimentoLista =
    "SELECT movimento.COD, movimento.DATAHORA,movimento.VALOR,movimento.DESCONTO, movimento.VALORPAGO,"
    "movimento.TROCO,senhas.NOME, clientes.NOME as NOMECLI from movimento LEFT JOIN senhas ON "
    "movimento.USUARIO=senhas.COD INNER JOIN clientes ON movimento.CODCLI=clientes.COD WHERE "
    "(movimento.DATAHORA BETWEEN :DataIni AND :DataFim) and (movimento.ABERTO='N') order by "
    "movimento.DATAHORA, movimento.COD";
// Sums payments per FORMA for the listed registers, with %1 taking their codes and no date filter.
const char* const OldCaixaPagamentos =
    "SELECT pagamentos.FORMA, sum(pagamentos.VALOR) AS SomaValor FROM pagamentos INNER JOIN movimento ON "
    "pagamentos.CODMOV = movimento.COD where movimento.CODCAIXA in (%1) GROUP BY pagamentos.FORMA";

// EXPLAIN runs here without prepared binds, so the named placeholders are swapped for quoted
// literals first: :DataIni becomes '2026/01/01 00:00:00' and :Unidade becomes 'UN'. A statement
// the server rejects is skipped silently.
void explain(db::Connection& c, const char* name, const QString& sql) {
    QString s = sql;
    s.replace(QLatin1String(":DataIni"), QLatin1String("'") + DataIni + QLatin1String("'"))
        .replace(QLatin1String(":DataFim"), QLatin1String("'") + DataFim + QLatin1String("'"))
        .replace(QLatin1String(":Unidade"), QLatin1String("'UN'"));
    QSqlQuery q(QSqlDatabase::database(c.name(), false));
    if (!q.exec(QStringLiteral("EXPLAIN ") + s)) return;
    // Prints one line per table in the plan, with the chosen index (key), the estimated row count
    // and the Extra notes.
    while (q.next())
        std::printf("  explain %-18s %-12s key=%-28s rows=%-8s %s\n", name,
                    qPrintable(q.value("table").toString()), qPrintable(q.value("key").toString()),
                    qPrintable(q.value("rows").toString()), qPrintable(q.value("Extra").toString()));
}

} // namespace

int main(int argc, char** argv) {
    sys::keepLocalTimeZone(); // as the program does at start
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // The optional first argument sets the run count. Anything below 1 or not a number (atoi then
    // gives 0) becomes 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    QElapsedTimer setup;
    setup.start();
    // Filling the database is timed on its own and printed before any reading, so setup time stays
    // out of the report figures.
    populate();
    std::printf("database: %d sales, %d lines, %d products, %d registers in %.1f s\n", Sales, Lines, Products,
                Registers, double(setup.elapsed()) / 1000.0);
    // Flushing shows the setup line at once, even when stdout is a pipe and the long readings
    // follow.
    std::fflush(stdout);

    db::Connection c(QStringLiteral("bench"));
    c.open({testHost() + ":" + testPort(), Base, QStringLiteral("root"), QString(), 3, 600});

    // These are all 124 registers, as the register reports receive them; inList holds the same
    // codes as text for the %1 of the old shapes.
    QList<int> caixas;
    for (int i = 1; i <= Registers; ++i)
        caixas << i;
    QStringList inList;
    for (int i : caixas)
        inList << QString::number(i);
    // These are the binds for the old shapes; periodUn adds the unit that OldMaisVendidos filters
    // on.
    const std::vector<std::pair<QString, QVariant>> period = {{"DataIni", DataIni}, {"DataFim", DataFim}};
    const std::vector<std::pair<QString, QVariant>> periodUn = {
        {"DataIni", DataIni}, {"DataFim", DataFim}, {"Unidade", QStringLiteral("UN")}};

    // Same rows as the earlier shapes.
    {
        // Each line's fields go in the old SELECT's column order (name, cost, price, quantity) and
        // as doubles, so rowText treats them like the old query's numbers. Both sides stay
        // unsorted, so the check also requires the old shape's order by name.
        const reports::ProdutosConsumidos d = reports::ProdutosConsumidos::ler(c, DataIni, DataFim);
        const QStringList o = rowsOf(run(c, QString::fromLatin1(OldProdutosConsumidos), period), false);
        QStringList n;
        for (const auto& p : d.linhas)
            n << rowText({p.nome, p.precoCompra.toDouble(), p.preco.toDouble(), p.quant.toDouble()});
        compare("produtos_consumidos", o, n);
    }
    {
        // Both sides are sorted because the old shape orders only by the summed quantity. Only the
        // first two columns of the new table take part.
        auto n = reports::lerMaisVendidos(c, Ini, Fim, QStringLiteral("UN"));
        auto o = run(c, QString::fromLatin1(OldMaisVendidos), periodUn);
        compare("mais_vendidos", rowsOf(o, true), rowsOf(rowsOf(*n, 2), true));
    }
    {
        // The register reading is compared unsorted on three columns against the old per-product
        // shape over all 124 registers.
        const reports::CaixaDados d = reports::CaixaDados::ler(c, caixas);
        auto o = run(c, QString::fromLatin1(OldCaixaProdutos).arg(inList.join(',')), {});
        compare("caixa_produtos", rowsOf(o, false), rowsOf(rowsOf(*d.produtos, 3), false));
    }

    {
        // Sales of the same second may come in any order: the old shape orders them by code too.
        const reports::MovimentoDados d = reports::MovimentoDados::ler(c, DataIni, DataFim);
        // Comparing sorted rows leaves out the order of same-second sales; the loop below checks
        // separately that dates never go backwards.
        const Rows n = rowsOf(*d.lista, 8);
        const Rows o = run(c, QString::fromLatin1(OldMovimentoLista), period);
        compare("movimento_lista", rowsOf(o, true), rowsOf(n, true));
        bool ordered = true;
        // Column 1 holds DATAHORA. A single pair out of order fails the test, and the failure
        // counts as a mismatch.
        for (std::size_t i = 1; i < n.size(); ++i)
            ordered = ordered && n[i - 1][1].toDateTime() <= n[i][1].toDateTime();
        if (!ordered) {
            ++mismatches;
            std::printf("movimento_lista          NOT in date order\n");
        }
        // The four period totals, summed by the server over the same finished sales in the period,
        // must equal the reader's somas.
        const auto somas = run(c,
                               QStringLiteral("SELECT SUM(VALOR), SUM(VALORPAGO), SUM(DESCONTO), SUM(TROCO) "
                                              "FROM movimento WHERE (ABERTO='N') AND (DATAHORA BETWEEN "
                                              ":DataIni AND :DataFim)"),
                               period);
        compare("movimento_somas", rowsOf(somas, false),
                rowsOf(Rows{{d.somas.valor.toDouble(), d.somas.pago.toDouble(), d.somas.desconto.toDouble(),
                             d.somas.troco.toDouble()}},
                       false));
    }
    {
        // Payment sums are compared unsorted on two columns. The totals carried by the register
        // reading must equal those from sale::CaixaTotais::ler for the same registers.
        const reports::CaixaDados d = reports::CaixaDados::ler(c, caixas);
        auto o = run(c, QString::fromLatin1(OldCaixaPagamentos).arg(inList.join(',')), {});
        compare("caixa_pagamentos", rowsOf(o, false), rowsOf(rowsOf(*d.pagamentos, 2), false));
        const sale::CaixaTotais t = sale::CaixaTotais::ler(c, caixas);
        // Puts the five totals in one row in a fixed order, so both readers go through the same
        // text form.
        auto totais = [](const sale::CaixaTotais& x) {
            return Rows{{x.abertura.toDouble(), x.produtos.toDouble(), x.pagamentos.toDouble(),
                         x.entradas.toDouble(), x.saidas.toDouble()}};
        };
        compare("caixa_totais", rowsOf(totais(t), false), rowsOf(totais(d.totais), false));
    }

    // Prints plans for the old shapes and for the summing statements, showing the index each table
    // uses and the rows the server expects to read.
    explain(c, "consumidos_old", QString::fromLatin1(OldProdutosConsumidos));
    explain(c, "mais_vendidos_old", QString::fromLatin1(OldMaisVendidos));
    explain(c, "caixa_produtos_old", QString::fromLatin1(OldCaixaProdutos).arg(inList.join(',')));
    explain(
        c, "movimento_somas",
        QStringLiteral("SELECT SUM(VALOR), SUM(VALORPAGO), SUM(DESCONTO), SUM(TROCO) FROM movimento WHERE "
                       "(ABERTO='N') AND (DATAHORA BETWEEN :DataIni AND :DataFim)"));
    explain(c, "caixa_pagamentos",
            QStringLiteral("SELECT sum(pagamentos.VALOR) FROM pagamentos INNER JOIN movimento ON "
                           "pagamentos.CODMOV = movimento.COD where movimento.CODCAIXA in (%1)")
                .arg(inList.join(',')));

    // Each report's "Visualizar" for the month.
    struct Report {
        const char* name;
        std::function<void()> read;
    };
    // Each entry runs what its window's Visualizar reads, with the result discarded. The
    // cancelamentos entry reads both kinds, sales and items, in one timed call, so its figure is
    // their sum.
    std::vector<Report> reportsList = {
        {"caixas", [&] { (void)reports::CaixaDados::ler(c, caixas); }},
        {"movimento", [&] { (void)reports::MovimentoDados::ler(c, DataIni, DataFim); }},
        {"produtos_consumidos", [&] { (void)reports::ProdutosConsumidos::ler(c, DataIni, DataFim); }},
        {"mais_vendidos", [&] { (void)reports::lerMaisVendidos(c, Ini, Fim, QStringLiteral("UN")); }},
        {"cancelamentos",
         [&] {
             (void)reports::Cancelamentos::ler(c, reports::TipoCancelamento::Movimentos, DataIni, DataFim, {},
                                               false);
             (void)reports::Cancelamentos::ler(c, reports::TipoCancelamento::Itens, DataIni, DataFim, {},
                                               false);
         }},
        {"estoque_minimo", [&] { (void)reports::lerEstoqueMinimo(c, false, QVariant(), QVariant()); }},
        {"entrada_produtos", [&] { (void)reports::lerEntradaProdutos(c, Ini, Fim); }},
    };
    // Pieces, to see where a report's time goes.
    std::printf("%-24s %8.1f ms\n", "caixa_totais",
                timeIt(runs, [&] { (void)sale::CaixaTotais::ler(c, caixas); }));
    // The old shapes are timed with the same run count, so their medians sit beside the new
    // readings in the output.
    std::printf("%-24s %8.1f ms\n", "consumidos_old_shape",
                timeIt(runs, [&] { (void)run(c, QString::fromLatin1(OldProdutosConsumidos), period); }));
    std::printf("%-24s %8.1f ms\n", "mais_vendidos_old_shape",
                timeIt(runs, [&] { (void)run(c, QString::fromLatin1(OldMaisVendidos), periodUn); }));
    std::printf("%-24s %8.1f ms\n", "caixa_produtos_old_shape", timeIt(runs, [&] {
                    (void)run(c, QString::fromLatin1(OldCaixaProdutos).arg(inList.join(',')), {});
                }));

    // %1 is filled with the worst median only after every reading and window has run.
    QString last = QStringLiteral("reports month_max_ms=%1");
    QString each;
    double worst = 0;
    // worst keeps the largest median over both readings and windows. each gains " name_ms=N", with
    // N rounded to whole milliseconds.
    for (const Report& r : reportsList) {
        const double ms = timeIt(runs, r.read);
        worst = std::max(worst, ms);
        std::printf("%-24s %8.1f ms\n", r.name, ms);
        each += QStringLiteral(" %1_ms=%2").arg(QString::fromLatin1(r.name)).arg(qRound(ms));
    }
    std::fflush(stdout);

    // Each window's "Visualizar" as a click: the readings and the list shown, painted.
    {
        // The windows need a full App with a temporary directory and a system clock. A counting
        // dialogs object is registered before the App is built, so any message box is printed and
        // counted instead of waiting for a user.
        QTemporaryDir dir;
        sys::SystemClock clock;
        CountingDialogs dialogs;
        ui::setDialogs(&dialogs);
        App app(dir.path(), clock);
        // The App's own connection opens on the same database, and logIn loads user 1 into its
        // session.
        app.db().open({testHost() + ":" + testPort(), Base, QStringLiteral("root"), QString(), 3, 600});
        logIn(app);
        struct Window {
            const char* name;
            reports::ReportFrame* form;
        };
        const std::vector<Window> windows = {
            {"win_caixas", app.addForm(std::make_unique<TfrmRelCaixas>())},
            {"win_movimento", app.addForm(std::make_unique<TfrmRelMovimento>())},
            {"win_produtos_consumidos", app.addForm(std::make_unique<TfrmRelTotalProdConsumidos>())},
            {"win_mais_vendidos", app.addForm(std::make_unique<TfrmRelProdutosMaisVendidos>())},
            {"win_cancelamentos", app.addForm(std::make_unique<TfrmRelCancelamentos>())},
            {"win_estoque_minimo", app.addForm(std::make_unique<TfrmRelEstoqueMinimo>())},
            {"win_entrada_produtos", app.addForm(std::make_unique<TfrmRelEntradaProdutos>())},
        };
        for (const Window& w : windows) {
            // Each window is shown at 1366×768 with the month's dates. Pending events are
            // processed before timing, so the show and the date changes stay out of the first run.
            w.form->resize(1366, 768);
            w.form->show();
            w.form->cboDataIni->setDate(Ini);
            w.form->cboDataFim->setDate(Fim);
            QCoreApplication::processEvents();
            // Processing events inside the timed span makes each run include the work the click
            // queues, such as painting.
            const double ms = timeIt(runs, [&] {
                w.form->btVisualizar->click();
                QCoreApplication::processEvents();
            });
            worst = std::max(worst, ms);
            std::printf("%-24s %8.1f ms\n", w.name, ms);
            each += QStringLiteral(" %1_ms=%2").arg(QString::fromLatin1(w.name)).arg(qRound(ms));
            // Hiding the window again leaves only one window shown at a time.
            w.form->hide();
        }
        // Each message was already printed to stderr; this line adds their count.
        if (dialogs.count) std::printf("the windows showed %d message(s)\n", dialogs.count);
    }
    std::fflush(stdout);
    // Any non-empty REPORTS_MONTH_KEEP keeps the database, not only the value 1.
    if (qEnvironmentVariableIsEmpty("REPORTS_MONTH_KEEP"))
        sqlAsRoot({}, "DROP DATABASE IF EXISTS `" + Base.toUtf8() + "`;");
    if (mismatches) std::printf("results differ in %d report(s)\n", mismatches);
    std::printf("%s%s\n", qPrintable(last.arg(qRound(worst))), qPrintable(each));
    // Timings are printed whatever the checks gave, but a run whose rows differ ends with status
    // 1.
    return mismatches ? 1 : 0;
}
