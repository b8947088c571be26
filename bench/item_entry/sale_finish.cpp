// A whole sale on the sale screen (offscreen): ten scanned items, F4, two payments (card for part,
// cash for the rest), F12 closing the sale with its NFC-e number and writing the NFC-e file,
// against a database of many products and past sales.
//
//   sale_finish [sales] [products] [past sales] [lines]     (defaults 300 100000 100000 1000000)
//
// Last line: sale_finish median_ms=... p99_ms=... finish_median_ms=... finish_p99_ms=...
#include "bench/support/bench_support.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/print/print_sink.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/sale/TfrmPDV.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kolva;
using namespace kolva::bench;

namespace {

// The process id in the name keeps concurrent runs on one server apart.
const QString Base = QStringLiteral("kolva_bench_sale_finish_%1").arg(QCoreApplication::applicationPid());

QString barcode(int n) {
    // Same mapping as populate's barcodes: "789" then n padded to 10 digits, one product per n.
    return QStringLiteral("789%1").arg(n, 10, 10, QLatin1Char('0'));
}

void populate(int products, int sales, int lines) {
    createSchemaDatabase(Base);
    const QByteArray sql =
        QStringLiteral(
            "SET SESSION sql_mode='';\n"
            "INSERT INTO produtos (COD, CODPERS, COD_BARRAS, NOME, DESCRICAO, PRECO, PRECOCOMPRA, "
            "PRECOATACADO, "
            "QUANT, UNIDADE, NCM, CFOP, CSOSN, DEL) SELECT seq, seq, CONCAT('789', LPAD(seq, 10, '0')), "
            "CONCAT('PRODUTO ', seq), CONCAT('PRODUTO ', seq), 1 + (seq % 500) / 10, (seq % 500) / 20, 0, "
            "1000000, 'UN', '19052090', '5102', ELT(1 + seq % 4, '102', '101', '500', '900'), 'N' "
            "FROM seq_1_to_%1;\n"
            "INSERT INTO caixa (COD, CODUSUA, STATUS, NOMEMAQUINA) VALUES (1, 1, 'F', 'OUTRO');\n"
            "INSERT INTO movimento (COD, DATAHORA, ABERTO, USUARIO, CODCAIXA, MAQUINA, TIPO, CODCLI) "
            "SELECT seq, '2026-01-01 08:00:00' + INTERVAL seq MINUTE, 'N', 1, 1, 'OUTRO', 'V', 1 "
            "FROM seq_1_to_%2;\n"
            "INSERT INTO detmovimento (CODMOV, ITEM, CODPROD, DESCRICAO, QUANT, PRECOPROD, PRECOCOMPRA, "
            "COD_BARRAS) SELECT 1 + (seq - 1) DIV %4, 1 + (seq - 1) MOD %4, 1 + (seq * 7919) % %1, "
            "'PRODUTO', "
            "1, 2.5, 1, CONCAT('789', LPAD(1 + (seq * 7919) % %1, 10, '0')) FROM seq_1_to_%3;\n"
            "INSERT INTO pagamentos (CODMOV, FORMA, VALOR, VALORPAGO, CODTIPOPAG) "
            "SELECT seq, 'Dinheiro', 25, 25, 1 FROM seq_1_to_%2;\n"
            "INSERT INTO clientes (COD, NOME) VALUES (1, 'CONSUMIDOR FINAL');\n"
            "INSERT INTO caixa (COD, CODUSUA, STATUS, NOMEMAQUINA) VALUES (2, 1, 'A', 'BENCH');\n"
            "INSERT INTO tipospagamento (NOME, ORDEM, PRAZO, TIPOPAGAMENTO, CNPJ, BANDEIRA, ATALHO) "
            "VALUES ('Cartao', 0, 30, 3, '11.222.333/0001-44', '01', 112);\n"
            "UPDATE config SET CODIBGEMUNICIPIO='3550308', FUSOHORARIO='-03:00', TIPOAMBIENTE='2', "
            "RAZAOSOCIAL='MERCADO', EMPRESA='MERCADO', CNPJ='12.345.678/0001-90', UF='SP';\n"
            "ANALYZE TABLE produtos, movimento, detmovimento, pagamentos, caixa;\n")
            .arg(products)
            .arg(sales)
            .arg(lines)
            .arg(qMax(1, lines / qMax(1, sales)))
            .toUtf8();
    sqlAsRoot(Base, sql);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // The arguments are runs, products, past sales and lines, with atoi giving 0 for a non-numeric
    // argument.
    const int runs = argc > 1 ? atoi(argv[1]) : 300;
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
    logIn(app);
    app.settings().write("ATIVARIMPRESSORA", "N");
    app.settings().write("RETRAIRIMPRESSORA", "0");
    app.settings().write("LINHASRODAPEIMPRESSORA", "0");
    app.settings().write("LIMITARDIGITOSPEDIDO", "0");
    const QString emissor = QDir(dir.path()).filePath("emissor/");
    // The fiscal model, path and type are set before the sale form is created.
    app.startup().IniModeloFiscal = QStringLiteral("NFCE");
    app.startup().IniCaminhoCupomFiscal = emissor;
    app.startup().IniTipoF = QStringLiteral("1");

    TfrmPDV* pdv = app.addForm(std::make_unique<TfrmPDV>());
    pdv->venda().ModoPDV = QStringLiteral("C");
    pdv->resize(1366, 768);
    pdv->show();
    QCoreApplication::processEvents();

    // The fixed seed makes each run scan the same products.
    QRandomGenerator rng(20260310);
    std::vector<double> venda, fecha;
    QElapsedTimer t, f;
    for (int s = 0; s < runs; ++s) {
        t.start();
        for (int i = 0; i < 10; ++i) {
            QTest::keyClicks(pdv, barcode(1 + int(rng.bounded(products))));
            QTest::keyClick(pdv, Qt::Key_Return);
            // Events are flushed after each item, so every scan is handled before the next is
            // typed.
            QCoreApplication::processEvents();
        }
        QTest::keyClick(pdv, Qt::Key_F4);
        QTest::keyClick(pdv, Qt::Key_F1); // card, part of the total
        // KeypadModifier sends the 5 as a numeric-keypad key.
        QTest::keyClick(pdv, Qt::Key_5, Qt::KeypadModifier);
        QTest::keyClick(pdv, Qt::Key_Return);
        QTest::keyClick(pdv, Qt::Key_F2); // cash, the rest
        QTest::keyClick(pdv, Qt::Key_Return);
        // Payment events are flushed before f starts, so the finish time holds only F12.
        QCoreApplication::processEvents();
        f.start();
        QTest::keyClick(pdv, Qt::Key_F12);
        QCoreApplication::processEvents();
        fecha.push_back(f.nsecsElapsed() / 1e6);
        // venda is read after fecha, so each sale's total always includes its finish time.
        venda.push_back(t.nsecsElapsed() / 1e6);
        // VendaAtual still nonzero after F12 is taken as a sale left open, and the run aborts.
        if (pdv->venda().VendaAtual != 0) qFatal("sale %d was not finished", s);
    }
    // Each finished sale must leave exactly one file and one closed sale with an NFC-e number. The
    // run also aborts if any dialog was shown.
    const int files = static_cast<int>(QDir(emissor).entryList(QDir::Files).size());
    const qint64 closed = [&] {
        db::Query q(app.db(), "select count(*) as N from movimento where ABERTO='N' and CODNFCE is not null");
        q.exec();
        return q.toInt64("N");
    }();
    if (files != runs || closed != runs || dialogs.count != 0)
        qFatal("%d files, %lld closed with a number (expected %d), %d dialogs", files, closed, runs,
               dialogs.count);

    // The form belongs to the App, so only the pointer is dropped. The connection is closed before
    // the database is dropped.
    pdv = nullptr;
    app.db().close();
    sqlAsRoot({}, "DROP DATABASE IF EXISTS `" + Base.toUtf8() + "`;");
    std::printf("sale_finish median_ms=%.3f p99_ms=%.3f finish_median_ms=%.3f finish_p99_ms=%.3f\n",
                percentile(venda, 0.5), percentile(venda, 0.99), percentile(fecha, 0.5),
                percentile(fecha, 0.99));
    return 0;
}
