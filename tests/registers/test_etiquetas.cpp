// Shelf labels: the EPL2 bytes of one row from the products window, and the labels window's
// batch walk (three to a row, one job per row) with its selection kept or cleared.
#include "kolva/platform/print/print_sink.h"
#include "kolva/registers/TfrmImpressaoEtiquetas.h"
#include "kolva/registers/etiquetas.h"
#include "tests/registers/produtos_fixture.h"
#include <QMenu>
#include <QRegularExpression>

using namespace kolva;
using kolva::test::scalar;
using kolva::test::testDb;
using kolva::ui::DialogKind;

namespace {

// Writes the store name and CNPJ that every label prints. The expected bytes in rotulo carry the
// name in Latin-1, with Ã as the single byte \xC3.
void lojaPadrao() {
    db::Query(testDb(), "update config set EMPRESA=:E, CNPJ=:C")
        .bind("E", QStringLiteral("MERCADÃO BOA VISTA"))
        .bind("C", QStringLiteral("12345678000190"))
        .exec();
}

// Inserts a product straight into the table and returns its COD from lastInsertId, so the test can
// select or tick that row by key.
int produto(const QString& nome, double preco, const QString& barras) {
    db::Query q(testDb(), "insert into produtos (NOME, PRECO, COD_BARRAS) values (:N, :P, :B)");
    q.bind("N", nome).bind("P", preco).bind("B", barras).exec();
    return static_cast<int>(q.lastInsertId());
}

// The ten lines of one label, columns and rows in printer dots worked out from the layout
// (tenths of a millimetre x 0.8).
QByteArray rotulo(int x, int xn, const QByteArray& nome) {
    // Price and bar code are fixed here, so rotulo only matches products created at 12.9 with bar
    // code 7891234567895. x positions the store header, price and bar code lines. xn positions the
    // name and the three small text lines.
    const QByteArray X = QByteArray::number(x), XN = QByteArray::number(xn);
    return "A" + X + ",56,0,3,2,1,N,\" MERCAD\xC3O BOA VISTA\"\n" + "A" + X +
           ",88,0,1,1,1,N,\"    12.345.678/0001-90\"\n" + "A" + XN + ",120,0,1,1,1,N,\"" + nome + "\"\n" +
           "A" + X + ",152,0,3,2,1,N,\"R$ 12,90\"\n" + "B" + X + ",192,0,E30,2,2,64,B,\"7891234567895\"\n" +
           "A" + XN + ",280,0,1,1,1,N,\"Troca somente com etiqueta\"\n" + "A" + XN +
           ",304,0,1,1,1,N,\"  fixada. Prazo: 15 dias.\"\n" + "A" + XN +
           ",328,0,1,1,1,N,\"  A partir de ___/___/___\"\n" + "A" + X + ",400,0,3,2,1,N,\"R$ 12,90\"\n" +
           "B" + X + ",424,0,E30,2,2,64,B,\"7891234567895\"\n";
}

// Gives the products-window fixture its own name for these label tests.
class EtiquetaProdutos : public kolva::test::ProdutosTest {};

// One row of three labels, all for the selected product, goes to queue LB1000 as a single job. The
// header is D10, N, R0,0, ZB, and the trailing P2 takes the copy count from the action's text "2".
TEST_F(EtiquetaProdutos, Item2PrintsTheRowOfThreeLabelsTwiceInEpl2) {
    lojaPadrao();
    // 34 characters with a quote pair and a backslash; the cut keeps the first 27.
    const int cod = produto(QStringLiteral("CAFE \"BOM\" C\\ ACUCAR 500G EXTRA FORTE"), 12.9,
                            QStringLiteral("7891234567895"));
    // The job sent by the action is read back through capture.jobs().
    print::CaptureSink capture;
    mostra();
    seleciona(cod);
    auto* item = form->findChild<QAction*>(QStringLiteral("N12"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "2");
    item->trigger();

    ASSERT_EQ(capture.jobs().size(), 1);
    EXPECT_EQ(capture.jobs()[0].queue, "LB1000");
    const QByteArray nome = "CAFE \\\"BOM\\\" C\\\\ ACUCAR 500G E";
    // The columns start 276 dots apart: header x is 44, 320 and 596, and name x is 24, 304 and
    // 584. The job ends with the copy count.
    const QByteArray esperado = QByteArray("D10\nN\nR0,0\nZB\n") + rotulo(44, 24, nome) +
                                rotulo(320, 304, nome) + rotulo(596, 584, nome) + "P2\n";
    EXPECT_EQ(capture.jobs()[0].data, esperado);
    // A successful print shows no dialog at all.
    EXPECT_TRUE(dialogs.shown().empty());
}

// The other-quantity panel opens empty. A quantity that is not a whole number is refused before
// any job is built. A valid one becomes the P count of a single job.
TEST_F(EtiquetaProdutos, OtherQuantityChecksTheNumberAndPrintsThatManyCopies) {
    lojaPadrao();
    const int cod = produto(QStringLiteral("ARROZ"), 5, QStringLiteral("7890000000017"));
    print::CaptureSink capture;
    mostra();
    seleciona(cod);
    form->OutraQuantidade1->trigger();
    ASSERT_TRUE(form->panelQuantImpressao->isVisible());
    EXPECT_TRUE(form->txtQuant->text().isEmpty());

    // "2,5" uses a decimal comma. It is refused with a warning titled "Impressão Etiquetas", and
    // nothing reaches the sink.
    QTest::keyClicks(form->txtQuant, "2,5");
    dialogs.expectBox(DialogKind::Warning, "Quantidade inválida!");
    form->spdImprimirNota->click();
    EXPECT_TRUE(capture.jobs().isEmpty());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().kind, DialogKind::Warning);
    EXPECT_EQ(dialogs.last().caption, "Impressão Etiquetas");
    EXPECT_EQ(dialogs.last().text, "Quantidade inválida!");

    form->txtQuant->setText("12");
    form->spdImprimirNota->click();
    ASSERT_EQ(capture.jobs().size(), 1);
    // Twelve copies come from one job with P12, not from twelve jobs.
    EXPECT_TRUE(capture.jobs()[0].data.endsWith("\nP12\n"));
    // The product name sits once at x 24, which is the first column of the row.
    EXPECT_EQ(capture.jobs()[0].data.count("\nA24,120,0,1,1,1,N,\"ARROZ\"\n"), 1);
    // New of the products window hides the panel.
    form->btNovo->click();
    EXPECT_FALSE(form->panelQuantImpressao->isVisible());
}

TEST(EtiquetaTexto, BackslashesAreDoubledBeforeQuotesAndLineBreaksBecomeBlanks) {
    EXPECT_EQ(etiquetas::textoEpl(QStringLiteral("A\\\"B\r\nC")), QStringLiteral("A\\\\\\\"B  C"));
    EXPECT_EQ(etiquetas::cnpjFormatado(QStringLiteral("12.345.678/0001-90")),
              QStringLiteral("12.345.678/0001-90"));
}

// The labels window.
class EtiquetasLote : public ::testing::Test {
protected:
    // The database is reset and the store set before the window is built. Each test then opens the
    // window itself with showForm.
    void SetUp() override {
        kolva::test::TestDatabase::instance().reset();
        lojaPadrao();
        app = std::make_unique<kolva::test::TestApp>();
        form = std::make_unique<TfrmImpressaoEtiquetas>();
    }
    // Fails the test if any dialog answer or expectation queued by the test was never consumed.
    void TearDown() override { dialogs.expectAllUsed(); }

    // Ticks the row through the model's check-state role and then sets the quantity through the
    // edit role. Only the tick's result is asserted, because a refused quantity is part of what
    // some tests check.
    void marca(int cod, const QString& quant) {
        ui::RowTableModel& l = form->lista();
        const int row = l.rowOfKey(cod);
        ASSERT_GE(row, 0);
        ASSERT_TRUE(l.setData(l.index(row, TfrmImpressaoEtiquetas::colSel), Qt::Checked, Qt::CheckStateRole));
        l.setData(l.index(row, TfrmImpressaoEtiquetas::colQuant), quant, Qt::EditRole);
    }
    // The product names of each job, one letter per label, in column order.
    QStringList linhas() const {
        QStringList out;
        // Only name lines sit at y 120, so each match yields one label's product name.
        static const QRegularExpression nome(QStringLiteral("^A\\d+,120,0,1,1,1,N,\"(.*)\"$"));
        for (const auto& job : capture.jobs()) {
            QString l;
            for (const QByteArray& line : job.data.split('\n')) {
                const auto m = nome.match(QString::fromLatin1(line));
                if (m.hasMatch()) l += m.captured(1);
            }
            // In the batch every row is its own job printed once.
            EXPECT_TRUE(job.data.endsWith("\nP1\n"));
            out << l;
        }
        return out;
    }
    // A nonzero count means a SEL tick or a QUANTIMPR value is still stored on some product.
    int marcados() {
        return scalar(testDb(), "select count(*) from produtos where SEL='S' or QUANTIMPR<>0").toInt();
    }

    kolva::test::FakeDialogs dialogs;
    print::CaptureSink capture;
    std::unique_ptr<kolva::test::TestApp> app;
    std::unique_ptr<TfrmImpressaoEtiquetas> form;
};

// Labels are laid across rows in product order, three per row, carrying over between products. A=4
// and B=3 give AAA, ABB, B. A=5 gives AAA, AA. Quantity 0 adds nothing and leaves no gap, so A=2,
// B=0, C=1 gives AAC. No labels means no job.
TEST_F(EtiquetasLote, TickedQuantitiesArePackedThreeToARow) {
    struct Caso {
        std::vector<std::pair<const char*, const char*>> marcados; // product, typed quantity
        QStringList linhas;
    };
    const std::vector<Caso> casos = {
        {{{"A", "4"}, {"B", "3"}}, {"AAA", "ABB", "B"}},
        {{{"A", "5"}}, {"AAA", "AA"}},
        {{{"A", "2"}, {"B", "0"}, {"C", "1"}}, {"AAC"}}, // B takes nothing and swallows nothing
        {{{"B", "0"}}, {}},
        {{}, {}},
    };
    // Each case starts from a fresh database with A, B and C recreated, so codes and flags do not
    // leak between cases.
    for (const Caso& caso : casos) {
        kolva::test::TestDatabase::instance().reset();
        lojaPadrao();
        QMap<QString, int> cod;
        for (const char* n : {"A", "B", "C"})
            cod[n] = produto(QString::fromLatin1(n), 12.9, QStringLiteral("7891234567895"));
        // Ticked by another station earlier: the window's opening clears it.
        db::Query(testDb(), "update produtos set SEL='S', QUANTIMPR=2 where NOME='C'").exec();
        capture.clear();
        // Hiding and showing again runs the window's opening each time, which is what clears C's
        // stale tick.
        form->hide();
        form->showForm();
        ASSERT_EQ(marcados(), 0);
        for (const auto& [n, q] : caso.marcados)
            marca(cod[n], QString::fromLatin1(q));
        form->btImprimir->click();
        EXPECT_EQ(linhas(), caso.linhas) << caso.linhas.join('|').toStdString();
        // After a full print the selection is cleared in the table, not only in the window.
        EXPECT_EQ(marcados(), 0);
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

// Negative and non-numeric quantities are refused as they are typed, each with its own warning,
// and store nothing. At print time a stored value below 1 is skipped: A at -3 prints nothing and B
// at 2 fills one row, BB.
TEST_F(EtiquetasLote, NegativeOrNonNumberQuantitiesAreRefusedAndADeletedOneIsSkipped) {
    const int a = produto("A", 12.9, "7891234567895");
    const int b = produto("B", 12.9, "7891234567895");
    form->showForm();
    dialogs.expectBox(DialogKind::Warning, "Quantidade inválida!");
    dialogs.expectBox(DialogKind::Warning, "Quantidade inválida!");
    marca(a, "-2");
    marca(b, "x");
    EXPECT_EQ(dialogs.texts(), QStringList({"Quantidade inválida!", "Quantidade inválida!"}));
    EXPECT_EQ(scalar(testDb(), "select sum(QUANTIMPR) from produtos").toInt(), 0);
    // A quantity below 1 stored by other means takes no label and no place.
    db::Query(testDb(), "update produtos set QUANTIMPR=-3 where COD=:A").bind("A", a).exec();
    db::Query(testDb(), "update produtos set QUANTIMPR=2 where COD=:B").bind("B", b).exec();
    form->btImprimir->click();
    EXPECT_EQ(linhas(), QStringList({"BB"}));
}

// A=4 and B=3 make three rows: AAA, ABB and B. The second send fails, so only AAA is printed. The
// warning reports the sink's text and "1 de 3". The ticks and the 7 stored labels stay, so the
// batch can be sent again.
TEST_F(EtiquetasLote, APrinterFailureStopsAtThatRowAndKeepsTheSelection) {
    const int a = produto("A", 12.9, "7891234567895");
    const int b = produto("B", 12.9, "7891234567895");
    form->showForm();
    marca(a, "4");
    marca(b, "3");
    // The first row goes out, the second fails.
    struct Falha : print::PrintSink {
        print::PrintSink* real;
        int n = 0;
        bool reachable() override { return true; }
        QStringList printers() override { return real->printers(); }
        QString defaultPrinter() override { return real->defaultPrinter(); }
        QString send(const print::RawDocument& d) override {
            return ++n == 2 ? QStringLiteral("impressora desligada") : real->send(d);
        }
    } falha;
    falha.real = &capture;
    // Capture is restored right after the click, before the local falha is destroyed, so the sink
    // never points at a dead object.
    print::setSink(&falha);
    dialogs.expectBox(DialogKind::Warning);
    form->btImprimir->click();
    print::setSink(&capture);
    EXPECT_EQ(linhas(), QStringList({"AAA"}));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().kind, DialogKind::Warning);
    EXPECT_TRUE(dialogs.last().text.contains("impressora desligada"));
    EXPECT_TRUE(dialogs.last().text.contains("Foram impressas 1 de 3 linhas"));
    EXPECT_EQ(scalar(testDb(), "select sum(QUANTIMPR) from produtos where SEL='S'").toInt(), 7);
}

} // namespace
