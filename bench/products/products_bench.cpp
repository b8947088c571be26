// Opens the products window over a table of many products carrying pictures and prints how
// long the list takes: the window's show (list, categories, logo) and a search in memory.
#include "bench/support/bench_support.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/registers/TfrmProdutos.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace kolva;
using bench::env;
using bench::ms;

// Takes the row count (default 100000) and the picture size in KB (default 50). It returns 2 if
// the database can't be made and 1 if the list is short or the search misses.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int pictureKb = argc > 2 ? std::atoi(argv[2]) : 50;
    const QString host = env("KOLVA_BENCH_DB_HOST", "KOLVA_TEST_DB_HOST", "127.0.0.1");
    const QString port = env("KOLVA_BENCH_DB_PORT", "KOLVA_TEST_DB_PORT", "3306");
    const QString database = QStringLiteral("pdv_bench_products");

    // Nothing has been created yet, so failing here needs no cleanup.
    if (!bench::createDatabase(host, port, database.toLatin1())) return 2;

    ui::QtDialogs dialogs;
    ui::setDialogs(&dialogs);
    sys::SystemClock clock;
    QTemporaryDir dir;
    int rc = 0;
    {
        App app(dir.path(), clock);
        app.db().open({host + ":" + port, database, QStringLiteral("root"), QString(), 10});

        QElapsedTimer fill;
        fill.start();
        // Batches of 2000 sequence numbers, clamped to rows. Each picture is 50 × 1024 = 51200
        // bytes of one letter cycling with seq % 26.
        for (int from = 1; from <= rows; from += 2000) {
            db::Query q(app.db(),
                        "insert into produtos (NOME, COD_BARRAS, CODPERS, PRECO, PRECOCOMPRA, MARGEMLUCRO, "
                        "UNIDADE, QUANT, ESTOQUEMINIMO, ICMS, IMAGE) "
                        "select concat('PRODUTO ', seq), lpad(seq, 13, '0'), seq, 10, 5, 100, 'UN', 3, 1, "
                        "18, repeat(char(65 + seq % 26), :BYTES) from seq_1_to_1000000 "
                        "where seq between :A and :B");
            q.bind("BYTES", pictureKb * 1024).bind("A", from).bind("B", std::min(rows, from + 1999)).exec();
        }
        // ms gives milliseconds, so dividing by 1000 prints seconds.
        std::fprintf(stderr, "filled %d products in %.1f s\n", rows, ms(fill) / 1000);

        auto* form = app.addForm(std::make_unique<TfrmProdutos>());
        QElapsedTimer open;
        open.start();
        form->showForm();
        const double openMs = ms(open);
        // A short list is reported and sets rc, but the timings still run.
        if (form->lista().rowCount() != rows) {
            std::fprintf(stderr, "list holds %d rows, expected %d\n", form->lista().rowCount(), rows);
            rc = 1;
        }
        // The list alone, as the filter, the sort and every write reopen it.
        QElapsedTimer reload;
        reload.start();
        // This reloads with the controller's own SQL and parameters, so it times the list without
        // the rest of the window's show.
        form->lista().load(app.db(), form->controller().listaSql(), form->controller().listaParams());
        const double reloadMs = ms(reload);
        QElapsedTimer search;
        search.start();
        const int found =
            form->lista().findPrefix(QStringLiteral("NOME"), QStringLiteral("PRODUTO %1").arg(rows));
        const double searchMs = ms(search);
        // A negative result means no row matched; that sets rc but the time is still printed.
        if (found < 0) rc = 1;
        form->hide();
        std::printf(
            "products rows=%d picture_kb=%d list_open_ms=%.0f list_reload_ms=%.0f search_last_ms=%.1f\n",
            rows, pictureKb, openMs, reloadMs, searchMs);
    }
    // The App was destroyed at the end of the block, so the database is dropped after it. The
    // dialogs are cleared while the local they point to still exists.
    bench::dropDatabase(host, port, database.toLatin1());
    ui::setDialogs(nullptr);
    return rc;
}
