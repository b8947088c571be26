// Fills `contas` with many accounts (most of them settled, as in a shop after some years) and
// prints how long the due list takes for 10 days ahead and for the overdue payables, with the
// (PAGO, TIPO, DATA) key and without it.
#include "bench/support/bench_support.h"
#include "kolva/platform/db/connection.h"
#include "kolva/platform/db/query.h"
#include "kolva/shell/contas_vencer.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace kolva;
using bench::env;
using bench::ms;

namespace {

// The best of five runs, in milliseconds; `rows` gets the list's size.
double due(db::Connection& c, const QDate& hoje, int dias, int& rows) {
    double best = 1e12;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        rows = static_cast<int>(contas::contasVencer(c, hoje, dias).size());
        best = std::min(best, static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 500000;
    const QString host = env("KOLVA_BENCH_DB_HOST", "KOLVA_TEST_DB_HOST", "127.0.0.1");
    const QString port = env("KOLVA_BENCH_DB_PORT", "KOLVA_TEST_DB_PORT", "3306");
    const QByteArray database = "pdv_bench_contas";

    if (!bench::createDatabase(host, port, database)) return 2;
    int rc = 0;
    {
        db::Connection c(QStringLiteral("bench"));
        c.open({host + ":" + port, QString::fromLatin1(database), QStringLiteral("root"), QString(), 10});
        c.execute("insert into favorecidos (NOME, PESSOA, TIPO) select concat('FONTE ', seq), 'PJ',"
                  " if(seq % 2, 'F', 'P') from seq_1_to_200");
        const QDate hoje(2026, 3, 10);
        // Due dates spread over seven years up to a year ahead; one account in 200 is still open.
        for (int from = 1; from <= rows; from += 50000) {
            db::Query q(c, "insert into contas (TIPO, DATA, NDOCUMENTO, VALOR, CODFONTE, PAGO)"
                           " select if(seq % 3, 'P', 'R'), date_sub(:FIM, interval seq % 2555 day),"
                           " concat('NF', seq), 10 + seq % 1000, 1 + seq % 200, if(seq % 200 = 0, 'N', 'S')"
                           " from seq_1_to_10000000 where seq between :A and :B");
            q.bind("FIM", hoje.addDays(365))
                .bind("N", rows)
                .bind("A", from)
                .bind("B", std::min(rows, from + 49999));
            q.exec();
        }
        c.execute("analyze table contas");
        int listed = 0, overdue = 0;
        const double withKey = due(c, hoje, 10, listed);
        const double withKeyOverdue = due(c, hoje, -1, overdue);
        c.execute("alter table contas drop key ix_contas_pago_tipo_data");
        int listed2 = 0, overdue2 = 0;
        const double noKey = due(c, hoje, 10, listed2);
        const double noKeyOverdue = due(c, hoje, -1, overdue2);
        if (listed != listed2 || overdue != overdue2) rc = 1;
        std::printf(
            "contas rows=%d listed=%d due_ms=%.1f overdue_ms=%.1f due_nokey_ms=%.1f overdue_nokey_ms=%.1f\n",
            rows, listed, withKey, withKeyOverdue, noKey, noKeyOverdue);
    }
    bench::dropDatabase(host, port, database);
    return rc;
}
