// Opens the customers window over many customers carrying pictures and prints how long the
// list takes (the window's show and a reload), next to a whole-row read of the same rows.
#include "bench/support/bench_support.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/registers/TfrmClientes.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace kolva;
using bench::env;
using bench::ms;

// Takes the row count (default 50000) and the picture size in KB (default 20) from the arguments.
// It returns 2 when the database can't be created, 1 when the list doesn't hold every inserted
// customer, and 0 otherwise.
int main(int argc, char** argv) {
    // This is set before QApplication is built, because Qt picks the platform plugin when the
    // application object is constructed; offscreen lets the window show with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int pictureKb = argc > 2 ? std::atoi(argv[2]) : 20;
    const QString host = env("KOLVA_BENCH_DB_HOST", "KOLVA_TEST_DB_HOST", "127.0.0.1");
    const QString port = env("KOLVA_BENCH_DB_PORT", "KOLVA_TEST_DB_PORT", "3306");
    const QString database = QStringLiteral("pdv_bench_clientes");

    // Nothing else has been created yet, so failing here needs no cleanup.
    if (!bench::createDatabase(host, port, database.toLatin1())) return 2;

    ui::QtDialogs dialogs;
    ui::setDialogs(&dialogs);
    sys::SystemClock clock;
    QTemporaryDir dir;
    int rc = 0;
    {
        App app(dir.path(), clock);
        app.db().open({host + ":" + port, database, QStringLiteral("root"), QString(), 10});
        for (int from = 1; from <= rows; from += 2000) {
            db::Query q(app.db(),
                        "insert into clientes (NOME, PESSOA, CPF, EMAIL, LIMITECREDITO, OBS, DATANASC, "
                        "DATA_CADASTRO, FOTOCLIENTE) select concat('CLIENTE ', seq), 'FISICA', "
                        "lpad(seq, 11, '0'), concat('c', seq, '@x.test'), 100, 'OBS', '1980-01-01', "
                        "'2020-01-01', repeat(char(65 + seq % 26), :BYTES) from seq_1_to_1000000 "
                        "where seq between :A and :B");
            // B is clamped to rows, so 4500 rows ends with the batch 4001..4500. BYTES is 20 ×
            // 1024 = 20480 bytes of one letter per picture, and the letter cycles with seq % 26.
            q.bind("BYTES", pictureKb * 1024).bind("A", from).bind("B", std::min(rows, from + 1999)).exec();
        }
        auto* form = app.addForm(std::make_unique<TfrmClientes>());
        QElapsedTimer open;
        open.start();
        form->showForm();
        const double openMs = ms(open);
        // A short list only sets rc; the timings are still printed.
        if (form->lista().rowCount() != rows) rc = 1;
        QElapsedTimer reload;
        reload.start();
        // This runs the same list SQL again without the window's show, so it gives the list's own
        // share of openMs.
        form->lista().load(app.db(), clientes::ListaSql);
        const double reloadMs = ms(reload);
        QElapsedTimer whole;
        whole.start();
        // This uses the same filter and order as a whole-row read, so the output puts the list's
        // column choice beside fetching every column, pictures included.
        db::Query all(app.db(),
                      "select * from clientes where (DEL='N') AND (NOME<>'CONSUMIDOR FINAL') order by COD");
        all.exec();
        const double wholeMs = ms(whole);
        form->hide();
        std::printf(
            "clientes rows=%d picture_kb=%d list_open_ms=%.0f list_reload_ms=%.0f select_star_ms=%.0f\n",
            rows, pictureKb, openMs, reloadMs, wholeMs);
    }
    bench::dropDatabase(host, port, database.toLatin1());
    ui::setDialogs(nullptr);
    return rc;
}
