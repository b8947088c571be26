// Times the statements that touch the whole products table: the labels window's reset and
// the re-marking confirm and cancel (narrowed to the rows that carry a value), next to the
// blanket updates they replace, and the labels list.
#include "bench/support/bench_support.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/print/print_sink.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/registers/TfrmImpressaoEtiquetas.h"
#include "kolva/registers/etiquetas.h"
#include "kolva/registers/remarcacao.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace kolva;
using bench::env;
using bench::ms;

// Takes the row count (default 100000) and the picture size in KB (default 10). It returns 2 if
// the database can't be made and 1 if the list, the batch result or the captured print jobs differ
// from what is expected.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int pictureKb = argc > 2 ? std::atoi(argv[2]) : 10;
    const QString host = env("KOLVA_BENCH_DB_HOST", "KOLVA_TEST_DB_HOST", "127.0.0.1");
    const QString port = env("KOLVA_BENCH_DB_PORT", "KOLVA_TEST_DB_PORT", "3306");
    const QString database = QStringLiteral("pdv_bench_labels");

    if (!bench::createDatabase(host, port, database.toLatin1())) return 2;

    ui::QtDialogs dialogs;
    ui::setDialogs(&dialogs);
    print::CaptureSink capture;
    sys::SystemClock clock;
    QTemporaryDir dir;
    int rc = 0;
    {
        App app(dir.path(), clock);
        db::Connection& c = app.db();
        c.open({host + ":" + port, database, QStringLiteral("root"), QString(), 10});
        // Batches of 2000 rows, clamped to rows, with 10 × 1024 bytes of one letter as each
        // picture.
        for (int from = 1; from <= rows; from += 2000) {
            db::Query q(
                c, "insert into produtos (NOME, COD_BARRAS, CODPERS, PRECO, PRECOCOMPRA, UNIDADE, QUANT, "
                   "IMAGE) select concat('PRODUTO ', seq), lpad(seq, 13, '0'), seq, 10, 5, 'UN', 3, "
                   "repeat(char(65 + seq % 26), :BYTES) from seq_1_to_1000000 where seq between :A and :B");
            q.bind("BYTES", pictureKb * 1024).bind("A", from).bind("B", std::min(rows, from + 1999)).exec();
        }
        // Three products spread over the table ticked for labels, three others staged for re-marking.
        const auto marca = [&c, rows] {
            db::Query(c, "update produtos set SEL='S', QUANTIMPR=4 where COD in (:A, :B, :C)")
                .bind("A", 11)
                .bind("B", rows / 2)
                .bind("C", rows * 7 / 10)
                .exec();
            db::Query(c, "update produtos set REMARCAR=12.5 where COD in (:A, :B, :C)")
                .bind("A", 12)
                .bind("B", rows * 6 / 10)
                .bind("C", rows * 8 / 10)
                .exec();
        };

        // Each timed statement is preceded by marca, so every one starts from the same six marked
        // rows.
        marca();
        const double reset = ms([&] { etiquetas::limpaSelecao(c); });
        marca();
        // The blanket reset leaves REMARCAR alone, so confirm below still finds the three staged
        // rows without a fresh marca.
        const double resetBlanket = ms([&] { c.execute("update produtos set SEL=NULL, QUANTIMPR=0"); });
        const double confirm = ms([&] { remarcacao::confirma(c); });
        marca();
        const double cancel = ms([&] { remarcacao::cancela(c); });
        // The cancel cleared the staged prices, so they are staged again before the blanket
        // re-marking update.
        marca();
        const double remarcarBlanket =
            ms([&] { c.execute("update produtos set REMARCAR=0 where (DEL='N')"); });

        auto* form = app.addForm(std::make_unique<TfrmImpressaoEtiquetas>());
        // The window opens after the blanket updates, so its list has no marks.
        const double open = ms([&] { form->showForm(); });
        // The labels are ticked again so the batch has its three products to print.
        marca();
        etiquetas::ResultadoLote lote;
        const double batch = ms([&] { lote = etiquetas::imprimeLote(c, etiquetas::lojaDaConfig(c)); });
        // The list must hold every product, and the batch must report 4 lines sent and leave 4
        // captured jobs.
        if (form->lista().rowCount() != rows || lote.linhasEnviadas != 4 || capture.jobs().size() != 4)
            rc = 1;
        form->hide();
        std::printf(
            "labels rows=%d picture_kb=%d reset_ms=%.1f reset_blanket_ms=%.0f remarcar_confirm_ms=%.1f "
            "remarcar_cancel_ms=%.1f remarcar_blanket_ms=%.0f labels_open_ms=%.0f batch_12_ms=%.1f\n",
            rows, pictureKb, reset, resetBlanket, confirm, cancel, remarcarBlanket, open, batch);
    }
    // The App was destroyed at the end of the block, before the database is dropped.
    bench::dropDatabase(host, port, database.toLatin1());
    ui::setDialogs(nullptr);
    return rc;
}
