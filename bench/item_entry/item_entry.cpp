// Item entry: from Enter on a scanned barcode to the item committed and shown on the sale
// screen (offscreen), against a database of 100,000 products and 1,000,000 sale lines. The floor
// is one bare transaction with the barcode lookup, the item insert and the stock update.
//
//   item_entry [items] [products] [sales] [lines]     (defaults 2000 100000 100000 1000000)
//
// Last line: item_entry median_ms=... p99_ms=... floor_ms=... ratio=...
#include "bench/support/bench_support.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/print/print_sink.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/sale/TfrmPDV.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kolva;
using namespace kolva::bench;

namespace {

// The process id in the name keeps two runs on one server from sharing or dropping each other's
// database.
const QString Base = QStringLiteral("kolva_bench_item_entry_%1").arg(QCoreApplication::applicationPid());

QString barcode(int n) {
    // The number is zero-padded to 10 digits after "789", so 17 gives "7890000000017". That is the
    // same text populate writes with CONCAT('789', LPAD(seq, 10, '0')), so every n in 1..products
    // finds exactly one product.
    return QStringLiteral("789%1").arg(n, 10, 10, QLatin1Char('0'));
}

void populate(int products, int sales, int lines) {
    createSchemaDatabase(Base);
    const QByteArray sql =
        QStringLiteral(
            "SET SESSION sql_mode='';\n"
            "INSERT INTO produtos (COD, CODPERS, COD_BARRAS, NOME, DESCRICAO, PRECO, PRECOCOMPRA, "
            "PRECOATACADO, "
            "QUANT, UNIDADE, DEL) SELECT seq, seq, CONCAT('789', LPAD(seq, 10, '0')), CONCAT('PRODUTO ', "
            "seq), "
            "CONCAT('PRODUTO ', seq), 1 + (seq % 500) / 10, (seq % 500) / 20, 0, 1000000, 'UN', 'N' "
            "FROM seq_1_to_%1;\n"
            "INSERT INTO caixa (COD, CODUSUA, STATUS, NOMEMAQUINA) VALUES (1, 1, 'F', 'OUTRO');\n"
            "INSERT INTO movimento (COD, DATAHORA, ABERTO, USUARIO, CODCAIXA, MAQUINA, TIPO, CODCLI) "
            "SELECT seq, '2026-01-01 08:00:00' + INTERVAL seq MINUTE, 'N', 1, 1, 'OUTRO', 'V', 1 "
            "FROM seq_1_to_%2;\n"
            "INSERT INTO detmovimento (CODMOV, ITEM, CODPROD, DESCRICAO, QUANT, PRECOPROD, PRECOCOMPRA, "
            "COD_BARRAS) "
            "SELECT 1 + (seq - 1) DIV %4, 1 + (seq - 1) MOD %4, 1 + (seq * 7919) % %1, 'PRODUTO', 1, 2.5, 1, "
            "CONCAT('789', LPAD(1 + (seq * 7919) % %1, 10, '0')) FROM seq_1_to_%3;\n"
            "INSERT INTO clientes (COD, NOME) VALUES (1, 'CONSUMIDOR FINAL');\n"
            "INSERT INTO caixa (COD, CODUSUA, STATUS, NOMEMAQUINA) VALUES (2, 1, 'A', 'BENCH');\n"
            "ANALYZE TABLE produtos, movimento, detmovimento, caixa;\n")
            .arg(products)
            .arg(sales)
            .arg(lines)
            .arg(qMax(1, lines / qMax(1, sales)))
            .toUtf8();
    sqlAsRoot(Base, sql);
}

// The keys each statement of the item entry uses, from EXPLAIN.
void explain(db::Connection& c) {
    // The statements carry literal values so EXPLAIN can plan them without binding.
    const char* const statements[] = {
        "EXPLAIN select COD from caixa where (CODUSUA=1) and (STATUS='A')",
        "EXPLAIN select * from produtos where (COD_BARRAS='7890000000017') and (DEL='N')",
        "EXPLAIN select * from produtos where (CODPERS='17') and (DEL='N')",
        "EXPLAIN select MAX(ITEM) As ITEM from detmovimento where CODMOV=5",
        "EXPLAIN select * from movimento where (ABERTO='S') and (CODCAIXA=2) and (MAQUINA='BENCH') and "
        "(TIPO='V') "
        "order by COD",
    };
    for (const char* s : statements) {
        // Passing false fetches the named connection without trying to open it again.
        QSqlQuery q(QSqlDatabase::database(c.name(), false));
        // A statement EXPLAIN rejects is skipped, so this printout never stops the run.
        if (!q.exec(QString::fromLatin1(s))) continue;
        // s + 8 skips "EXPLAIN ", and the statement is cut to 60 characters. There is one line per
        // table EXPLAIN reports.
        while (q.next())
            std::fprintf(stderr, "%-60.60s key=%s extra=%s\n", s + 8, qPrintable(q.value("key").toString()),
                         qPrintable(q.value("Extra").toString()));
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // The arguments are items, products, past sales and lines. atoi gives 0 for a non-numeric
    // argument.
    const int items = argc > 1 ? atoi(argv[1]) : 2000;
    const int products = argc > 2 ? atoi(argv[2]) : 100000;
    const int sales = argc > 3 ? atoi(argv[3]) : 100000;
    const int lines = argc > 4 ? atoi(argv[4]) : 1000000;

    QElapsedTimer setup;
    setup.start();
    populate(products, sales, lines);
    std::fprintf(stderr, "database: %d products, %d sales, %d lines in %.1f s\n", products, sales, lines,
                 setup.elapsed() / 1000.0);

    QTemporaryDir dir;
    sys::SystemClock clock;
    CountingDialogs dialogs;
    ui::setDialogs(&dialogs);
    print::CaptureSink sink;
    App app(dir.path(), clock);
    app.db().open({testHost() + ":" + testPort(), Base, QStringLiteral("root"), QString(), 3});
    explain(app.db());
    logIn(app);
    app.settings().write("ATIVARIMPRESSORA", "N");
    app.settings().write("RETRAIRIMPRESSORA", "0");
    app.settings().write("LINHASRODAPEIMPRESSORA", "0");

    TfrmPDV* pdv = app.addForm(std::make_unique<TfrmPDV>());
    pdv->venda().ModoPDV = QStringLiteral("C");
    pdv->resize(1366, 768);
    pdv->show();
    // This handles the show and its pending events before the first timed entry.
    QCoreApplication::processEvents();

    // The fixed seed makes every run type the same barcodes in the same order.
    QRandomGenerator rng(20260310);
    std::vector<double> entry, floor, handler;
    // Reserving all three up front matters because t keeps running across handler.push_back until
    // entry is read. A reallocation there would be counted in the entry time.
    handler.reserve(items);
    entry.reserve(items);
    floor.reserve(items);
    QElapsedTimer t;
    // The floor: the entry's statements, bare, in one transaction; run between the entries so that
    // both see the same load. Its lines go to a closed sale of their own.
    auto bare = [&](int i) {
        // The barcode is drawn before t.start, so the random draw stays out of the floor time.
        const QString code = barcode(1 + int(rng.bounded(products)));
        t.start();
        db::Transaction tr(app.db());
        db::Query p(app.db(),
                    "select COD,CODPERS,COD_BARRAS,NOME,DESCRICAO,PRECO,PRECOATACADO,PRECOCOMPRA,"
                    "IMAGE,UNIDADE,QUANT,QUANTMINATACADO from produtos where (COD_BARRAS=:V) and (DEL='N');");
        p.bind("V", code).exec();
        db::Query ins(app.db(),
                      "insert into detmovimento (CODMOV, COD_BARRAS, ITEM, CODPROD, DESCRICAO, QUANT, "
                      "PRECOCOMPRA, PRECOPROD) values (:CODMOV, :COD_BARRAS, :ITEM, :CODPROD, :DESCRICAO, "
                      ":QUANT, :PRECOCOMPRA, :PRECOPROD)");
        // Sale 1 is one of populate's closed sales. ITEM 1000 + i gives each floor line its own
        // number there, above the 1..10 items populate gives sale 1 at the default sizes.
        ins.bind("CODMOV", 1)
            .bind("COD_BARRAS", code)
            .bind("ITEM", 1000 + i)
            .bind("CODPROD", p.toInt("COD"))
            .bind("DESCRICAO", p.str("NOME"))
            .bind("QUANT", QStringLiteral("1.0000"))
            .bind("PRECOCOMPRA", QStringLiteral("1.0000"))
            .bind("PRECOPROD", QStringLiteral("2.5000"))
            .exec();
        // The same product is decremented by 1, mirroring the stock update the entry itself does.
        db::Query(app.db(), "update produtos set QUANT=QUANT - :Q where COD=:C;")
            .bind("Q", QStringLiteral("1.0000"))
            .bind("C", p.toInt("COD"))
            .exec();
        tr.commit();
        // The time runs from before the transaction opens to after the commit.
        floor.push_back(t.nsecsElapsed() / 1e6);
    };
    const bool trace = qEnvironmentVariableIsSet("KOLVA_BENCH_TRACE");
    for (int i = 0; i < items; ++i) {
        // Items 0..19 form the first sale, then i = 20, 40, … close the current sale directly in
        // the table and let PreparaPDV start the next.
        if (i > 0 && i % 20 == 0) { // a sale of 20 items, then the next
            db::Query(app.db(), "update movimento set ABERTO='N' where COD=:C")
                .bind("C", pdv->venda().VendaAtual)
                .exec();
            pdv->PreparaPDV();
        }
        // Typing the barcode and flushing its events happen before t.start, so only Enter is
        // timed.
        QTest::keyClicks(pdv, barcode(1 + int(rng.bounded(products))));
        QCoreApplication::processEvents();
        t.start();
        // QTest::keyClick delivers the key synchronously, so when it returns the Enter handler has
        // finished.
        QTest::keyClick(pdv, Qt::Key_Return);
        handler.push_back(t.nsecsElapsed() / 1e6); // committed, the widgets hold the new state
        QCoreApplication::processEvents();         // the screen repaints what changed
        // entry runs from Enter through the repaint, so it is always at least the handler time.
        entry.push_back(t.nsecsElapsed() / 1e6);
        // The bare run comes right after each entry, so both see the same database load.
        bare(i);
        if (trace)
            std::fprintf(stderr, "entry %.3f (handler %.3f) floor %.3f\n", entry.back(), handler.back(),
                         floor.back());
    }
    const qint64 written = [&] {
        db::Query q(app.db(), "select count(*) as N from detmovimento");
        q.exec();
        return q.toInt64("N");
    }();
    // Each iteration writes one line through the screen and one bare line. With the defaults that
    // is 1,000,000 + 2 × 2000 = 1,004,000. Any dialog shown also aborts the run.
    if (written != lines + 2 * items || dialogs.count != 0)
        qFatal("wrote %lld lines (expected %d), %d dialogs", written, lines + 2 * items, dialogs.count);

    const double median = percentile(entry, 0.5);
    const double p99 = percentile(entry, 0.99);
    const double floorMedian = percentile(floor, 0.5);
    // The form was handed to the App by addForm, so only the raw pointer is dropped here. The
    // connection is closed before its database is dropped.
    pdv = nullptr;
    app.db().close();
    sqlAsRoot({}, "DROP DATABASE IF EXISTS `" + Base.toUtf8() + "`;");
    // handler_ms: Enter to the item committed and set on the widgets, before the repaint.
    std::printf("item_entry median_ms=%.3f p99_ms=%.3f floor_ms=%.3f ratio=%.2f handler_ms=%.3f\n", median,
                p99, floorMedian, median / floorMedian, percentile(handler, 0.5));
    // For example, a median of 3.0 ms over a floor of 1.5 ms prints ratio=2.00.
    return 0;
}
