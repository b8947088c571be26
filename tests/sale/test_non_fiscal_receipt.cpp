/*
 * Drives TfrmCupomNaoFiscal against a reset database. The fixture seeds two sales with their items
 * and payments, gives the app fixed station settings and a fixed clock, and the tests compare the
 * built receipt text with expected texts character for character. Building a receipt fills the
 * form's text and view without printing anything. The print button, the Enter key or automatic
 * end-of-sale printing then sends that text, converted to CP1252, followed by a separate cut job,
 * to a CaptureSink. Warnings and errors go to FakeDialogs, whose recorded boxes the tests check;
 * the cash-book slip goes through gravaOperacaoCaixa first.
 */
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/print/print_sink.h"
#include "kolva/platform/text/cp1252.h"
#include "kolva/sale/TfrmCupomNaoFiscal.h"
#include "kolva/sale/livro_caixa.h"
#include "kolva/sale/ui_counter_print.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_app.h"
#include "tests/support/testdb.h"

#include "tests/support/receipt_text.h"
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace kolva;
using test::testDb;

namespace {

using test::B;
using test::D;
using test::EpsonCut;
using test::lines;

// Inserts a product and returns its new key, used as CODPROD for the items.
qint64 product(const QString& nome, const QString& unidade) {
    db::Query q(testDb(), "INSERT INTO produtos (NOME, UNIDADE) VALUES (:NOME, :UNIDADE)");
    q.bind("NOME", nome).bind("UNIDADE", unidade).exec();
    return q.lastInsertId();
}

// Writes a closed sale (ABERTO 'N', TIPO 'V') under a chosen COD, so a receipt can be asked for by
// that number.
void sale(qint64 cod, double valor, double desconto, double pago, double troco) {
    db::Query q(testDb(),
                "INSERT INTO movimento (COD, DATAHORA, ABERTO, VALOR, DESCONTO, VALORPAGO, TROCO, TIPO) "
                "VALUES (:COD, NOW(), 'N', :VALOR, :DESCONTO, :PAGO, :TROCO, 'V')");
    q.bind("COD", cod)
        .bind("VALOR", valor)
        .bind("DESCONTO", desconto)
        .bind("PAGO", pago)
        .bind("TROCO", troco)
        .exec();
}

// The line total goes into PRECOPROD, and the receipt derives the unit price from it: 7,00 over 2
// gives 3,50, and 12,42 over 0,345 gives 36,00.
void item(qint64 sale, int n, qint64 prod, const QString& barras, double quant, double total) {
    db::Query q(testDb(), "INSERT INTO detmovimento (CODMOV, ITEM, CODPROD, COD_BARRAS, QUANT, PRECOPROD) "
                          "VALUES (:MOV, :ITEM, :PROD, :BARRAS, :QUANT, :TOTAL)");
    q.bind("MOV", sale).bind("ITEM", n).bind("PROD", prod).bind("BARRAS", barras).bind("QUANT", quant);
    q.bind("TOTAL", total).exec();
}

// The receipt's payment lines show VALORPAGO, as 20,00 in cash on a sale of 19,42.
void payment(qint64 sale, const QString& forma, double valor, double pago) {
    db::Query q(testDb(),
                "INSERT INTO pagamentos (CODMOV, FORMA, VALOR, VALORPAGO) VALUES (:MOV, :FORMA, :V, :P)");
    q.bind("MOV", sale).bind("FORMA", forma).bind("V", valor).bind("P", pago).exec();
}

class NonFiscalReceipt : public ::testing::Test {
protected:
    // Members are built in declaration order, so dir and clock exist before app takes the folder
    // and the clock; the sink is given two queues, BALCAO and COZINHA.
    NonFiscalReceipt()
        : clock(QDateTime(QDate(2026, 3, 5), QTime(18, 30, 12))), app(dir.path(), clock),
          sink({"BALCAO", "COZINHA"}, "COZINHA") {
        test::TestDatabase::instance().reset();
        // These values give a 42-column EPSON receipt with one extra footer line break and the
        // sale number shown in full; the tests change them to reach the other layouts.
        settings().write("ATIVARIMPRESSORA", "S");
        settings().write("IMPRESSORA", "0");
        settings().write("FABIMPRESSORA", "EPSON");
        settings().write("RETRAIRIMPRESSORA", "0");
        settings().write("LINHASRODAPEIMPRESSORA", "1");
        settings().write("LIMITARDIGITOSPEDIDO", "0");
        // The test database is opened on the app's own connection, so the form reads the rows
        // seeded here.
        test::TestDatabase::instance().openOn(app.db());
        db::Query(testDb(), "UPDATE config SET MSGCABECALHOCUPOM='', EXIBIRNOMEEMPRESACUPOM='S', "
                            "EMPRESA='PADARIA SÃO JOÃO', CUPOMRESUMIDO='N', MSGRODAPECUPOM='VOLTE SEMPRE'")
            .exec();
        test::setSessionLogin(app.session(), "ADMIN");
        app.session().ImprimeItemAtivo = true;
        const qint64 coca = product("COCA-COLA 350ML", "UN");
        const qint64 queijo = product("QUEIJO PRATO", "KG");
        // Sale 1234: 7,00 + 12,42 = 19,42, paid with 20,00, change 0,58.
        sale(1234, 19.42, 0, 20, 0.58);
        item(1234, 1, coca, "7894900011517", 2, 7);
        item(1234, 2, queijo, "0001234", 0.345, 12.42);
        payment(1234, "Dinheiro", 19.42, 20);
        // Sale 98765: 7,00 less a 0,01 discount is 6,99, covered by 5,00 in cash and 1,99 by
        // cheque.
        sale(98765, 7, 0.01, 6.99, 0);
        item(98765, 1, coca, "7894900011517", 2, 7);
        payment(98765, "Dinheiro", 5, 5);
        payment(98765, "Cheque", 1.99, 1.99);
    }

    settings::StationSettings& settings() { return app.settings(); }

    QTemporaryDir dir;
    sys::FixedClock clock;
    App app;
    print::CaptureSink sink;
    test::FakeDialogs dialogs;
    TfrmCupomNaoFiscal frm;
};

// Full layout at 42 columns. Each item has its number and name on one line and its code, quantity
// and prices on the next, followed by the totals, paid amount and change, the payments, the footer
// message and the trailing empty lines set by LINHASRODAPEIMPRESSORA.
const QString OnePayment = lines({
    "********** DOCUMENTO NAO FISCAL **********",
    B(13) + "PADARIA SÃO JOÃO",
    "N. da Venda: 1234",
    "Atendente: ADMIN",
    "Data/Hora: 05/03/2026 18:30",
    D(42),
    "ITEM DESCRICAO",
    "COD.          QUANT.   V. UNIT.   V. TOTAL",
    D(42),
    "001  COCA-COLA 350ML" + B(22),
    "7894900011517  002   x  3,50          7,00",
    "002  QUEIJO PRATO" + B(25),
    "0001234        0,345  x    36,00     12,42",
    "",
    D(42),
    "VALOR TOTAL" + B(26) + "19,42",
    B(36) + D(6),
    "TOTAL PAGO" + B(27) + "20,00",
    "TROCO" + B(33) + "0,58",
    D(42),
    B(12) + "FORMAS DE PAGAMENTO",
    D(42),
    "Dinheiro" + B(29) + "20,00",
    D(42),
    B(15) + "VOLTE SEMPRE",
    "",
    "",
});

// RETRAIRIMPRESSORA at 2 narrows the width to 40 columns, and LIMITARDIGITOSPEDIDO at 3 shows
// 98765 as 765. CUPOMRESUMIDO gives one line per item and adds a DESCONTO line, an empty
// MSGRODAPECUPOM is replaced by a fixed footer, and with LINHASRODAPEIMPRESSORA at 0 a single
// empty line ends the text.
const QString TwoPaymentsRetracted = lines({
    "**********DOCUMENTO NAO FISCAL *********",
    B(12) + "PADARIA SÃO JOÃO",
    "N. da Venda: 765",
    "Atendente: ADMIN",
    "Data/Hora: 05/03/2026 18:30",
    "QTD.   DESCRICAO       V.UNI.       VALOR",
    " " + D(39),
    "002 COCA-COLA 350ML" + B(5) + "    3,50    7,00",
    "",
    D(40),
    "VALOR TOTAL" + B(25) + "7,00",
    "DESCONTO" + B(28) + "0,01",
    B(36) + D(4),
    "TOTAL PAGO" + B(26) + "6,99",
    "TROCO" + B(31) + "0,00",
    D(40),
    B(11) + "FORMAS DE PAGAMENTO",
    D(40),
    "Dinheiro" + B(28) + "5,00",
    "Cheque" + B(30) + "1,99",
    D(40),
    B(11) + "Kolva - www.kolva.com.br",
    "",
});

} // namespace

TEST_F(NonFiscalReceipt, ReceiptTextsByteForByte) {
    frm.GeraCupomNaoFiscal("1234");
    EXPECT_EQ(frm.text(), OnePayment);

    // The settings are read when a receipt is built, so the second build picks up the changes.
    settings().write("RETRAIRIMPRESSORA", "2");
    settings().write("LINHASRODAPEIMPRESSORA", "0");
    settings().write("LIMITARDIGITOSPEDIDO", "3");
    db::Query(testDb(), "UPDATE config SET CUPOMRESUMIDO='S', MSGRODAPECUPOM=''").exec();
    frm.GeraCupomNaoFiscal("98765");
    EXPECT_EQ(frm.text(), TwoPaymentsRetracted);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(sink.jobs().empty()); // building prints nothing
    // Building neither prints nor shows the window.
    EXPECT_FALSE(frm.isVisible());
}

TEST_F(NonFiscalReceipt, PrintingSendsTheReceiptAndThenTheCutAloneAsTwoJobs) {
    frm.GeraCupomNaoFiscal("1234");
    frm.btImprimir->click();
    ASSERT_EQ(sink.jobs().size(), 2);
    // The first job is the receipt converted with toCp1252; the second holds the cut alone.
    EXPECT_EQ(sink.jobs()[0].data, text::toCp1252(OnePayment));
    // The shop name line as it reaches the printer, in its encoding and ended by CRLF.
    EXPECT_TRUE(sink.jobs()[0].data.contains("PADARIA S\xC3O JO\xC3O\r\n"));
    EXPECT_EQ(sink.jobs()[1].data, EpsonCut);
    for (const print::RawDocument& job : sink.jobs()) {
        // With IMPRESSORA at 0 both jobs go to BALCAO, the first queue the sink was given.
        EXPECT_EQ(job.queue, "BALCAO");
        EXPECT_EQ(job.documentName, "Cupom Teste");
    }

    sink.clear();
    // With printing turned off the button sends nothing and shows nothing.
    settings().write("ATIVARIMPRESSORA", "N");
    frm.btImprimir->click();
    EXPECT_TRUE(sink.jobs().empty());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(NonFiscalReceipt, TheViewShowsTheShopNameLineAtSize10AndTheRestAt8) {
    // Cupom's own font is 8 points; only the shop name line is given an explicit size.
    EXPECT_EQ(frm.Cupom->font().pointSize(), 8);
    // The test runs with and without a header message, to show that a header line does not get the
    // large size.
    for (const QString& cabecalho : {QString(), QStringLiteral("OLA")}) {
        db::Query(testDb(), "UPDATE config SET MSGCABECALHOCUPOM=:M").bind("M", cabecalho).exec();
        frm.GeraCupomNaoFiscal("1234");
        QStringList grandes;
        int linhas = 0;
        for (QTextBlock b = frm.Cupom->document()->begin(); b.isValid(); b = b.next(), ++linhas) {
            QTextCursor c(b);
            // Steps past the first character so that charFormat reports that character's format,
            // not the format at the block's start.
            c.movePosition(QTextCursor::NextCharacter);
            const qreal tamanho = c.charFormat().fontPointSize();
            // A fontPointSize of 0 means the block carries no size of its own and shows in the
            // view's font.
            if (tamanho == 10)
                grandes << b.text();
            else
                EXPECT_EQ(tamanho, 0) << b.text().toStdString(); // the view's own font, size 8
        }
        EXPECT_EQ(grandes, QStringList({B(13) + "PADARIA SÃO JOÃO"})) << cabecalho.toStdString();
        // More than 20 blocks rules out an empty or cut-short view passing the check.
        EXPECT_GT(linhas, 20);
    }
}

TEST_F(NonFiscalReceipt, AutomaticPrintingPrintsWithoutShowingTheWindow) {
    app.session().ImprimeAutoAtivo = true;
    // With ImprimeAutoAtivo the end of a sale prints both jobs at once, and the window stays
    // hidden.
    frm.CupomFimDeVenda("1234");
    EXPECT_FALSE(frm.isVisible());
    ASSERT_EQ(sink.jobs().size(), 2);
    EXPECT_EQ(sink.jobs()[1].data, EpsonCut);
}

TEST_F(NonFiscalReceipt, WithoutAutomaticPrintingTheOperatorPrintsWithEnterAndLeavesWithEsc) {
    frm.CupomFimDeVenda("1234");
    EXPECT_TRUE(frm.isVisible());
    // toPlainText holds no carriage returns, so they are stripped from the expected text before
    // comparing.
    EXPECT_EQ(frm.Cupom->toPlainText(), QString(OnePayment).remove('\r'));
    EXPECT_TRUE(sink.jobs().empty());
    // Enter prints the receipt and the cut; Esc then closes the window without printing again.
    QTest::keyClick(frm.Cupom, Qt::Key_Return);
    ASSERT_EQ(sink.jobs().size(), 2);
    EXPECT_EQ(sink.jobs()[0].data, text::toCp1252(OnePayment));
    EXPECT_EQ(sink.jobs()[1].data, EpsonCut);
    QTest::keyClick(frm.Cupom, Qt::Key_Escape);
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(sink.jobs().size(), 2);
}

TEST_F(NonFiscalReceipt, APrinterFailureIsShownForEachJobAndTheReceiptStays) {
    frm.GeraCupomNaoFiscal("1234");
    // Only the next job fails: the receipt job is lost, one dialog shows the sink's error text,
    // and the cut job still goes out.
    sink.failNext("client-error-not-possible");
    frm.btImprimir->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().text, "Erro : client-error-not-possible");
    ASSERT_EQ(sink.jobs().size(), 1); // the cut job still went out
    EXPECT_EQ(sink.jobs()[0].data, EpsonCut);

    // With IMPRESSORA at 9 each of the two jobs brings up its own dialog, and the built text is
    // kept for another try.
    settings().write("IMPRESSORA", "9");
    dialogs.clear();
    frm.btImprimir->click();
    EXPECT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(frm.text(), OnePayment);
}

TEST_F(NonFiscalReceipt, AnUnsetPrinterWarnsAndBuildsAt42Columns) {
    // Empty values for these two settings are treated as an unset printer.
    settings().write("RETRAIRIMPRESSORA", "");
    settings().write("LINHASRODAPEIMPRESSORA", "");
    int opened = 0;
    // The hook counts the calls to open the printer settings. It is cleared before the counter
    // goes out of scope, since the lambda holds the counter by reference.
    sale::setOpenPrinterSettings([&] { ++opened; });
    dialogs.expectBox(ui::DialogKind::Warning, "Impressora Balcão desconfigurada");
    frm.GeraCupomNaoFiscal("1234");
    sale::setOpenPrinterSettings({});
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().text, "Impressora Balcão desconfigurada");
    QString expected = OnePayment;
    expected.chop(2); // n = 0: one line break after the footer
    // The receipt is still built, at the full 42 columns.
    EXPECT_EQ(frm.text(), expected);
}

TEST_F(NonFiscalReceipt, AReceiptThatCannotBeBuiltLeavesNothingToPrint) {
    frm.GeraCupomNaoFiscal("1234");
    // A setting that cannot be parsed stops the build with an error box and clears the text left
    // by the previous build.
    settings().write("LIMITARDIGITOSPEDIDO", "dois");
    dialogs.expectBox(ui::DialogKind::Error,
                      "Configuração inválida: LIMITARDIGITOSPEDIDO = 'dois' não é um número inteiro.");
    frm.GeraCupomNaoFiscal("98765");
    EXPECT_EQ(frm.text(), "");

    settings().write("LIMITARDIGITOSPEDIDO", "0");
    dialogs.expectBox(ui::DialogKind::Warning, "Venda 555 não encontrada.");
    frm.GeraCupomNaoFiscal("555");
    EXPECT_EQ(frm.text(), "");
    EXPECT_EQ(dialogs.last().text, "Venda 555 não encontrada.");
    // With no text, nothing is printed.
    frm.btImprimir->click();
    EXPECT_TRUE(sink.jobs().empty());
}

TEST_F(NonFiscalReceipt, ACashOperationGetsItsOwnSlipInPlaceOfTheLastSale) {
    frm.GeraCupomNaoFiscal("1234");
    // Recorded as the cash book records it, by the user ADMIN (COD 1).
    db::Query caixa(testDb(), "insert into caixa (CODUSUA, STATUS, DATAA, VALORA, NOMEMAQUINA) "
                              "values (1, 'A', '2026-03-05 08:00:00', 0, 'CAIXA01')");
    caixa.exec();
    qint64 cod = 0;
    // The operation is written the way the cash book writes it, on the register row just inserted;
    // cod receives the new operation's key.
    ASSERT_EQ(sale::gravaOperacaoCaixa(testDb(),
                                       {int(caixa.lastInsertId()), "S", text::Currency(150.5),
                                        QString::fromUtf8("Depósito no banco"),
                                        QDateTime(QDate(2026, 3, 5), QTime(17, 45)), true, 1},
                                       cod),
              sale::EscritaCaixa::Gravada);
    // The slip is looked up by the operation's key and kind, and it replaces the last sale's text.
    frm.GeraEntradaSaidaCaixa(QString::number(cod), "S");
    EXPECT_EQ(frm.text(), lines({
                              B(13) + "OPERACAO DE CAIXA",
                              D(42),
                              "OPERACAO        Saída - Sangria",
                              "VALOR" + B(31) + "150,50",
                              "FORMA PAG.      Dinheiro",
                              "MOTIVO          Depósito no banco",
                              "DATA/HORA       05/03/2026 17:45",
                              "OPERADOR        ADMIN",
                              D(42),
                              B(15) + "VOLTE SEMPRE",
                              "",
                              "",
                          }));
    frm.btImprimir->click();
    ASSERT_EQ(sink.jobs().size(), 2);
    // The literal is split because a hex escape runs on through any hex digits that follow it, and
    // 'd' and 'a' are hex digits.
    EXPECT_TRUE(sink.jobs()[0].data.contains("Sa\xED"
                                             "da - Sangria"));

    dialogs.expectBox(ui::DialogKind::Warning, "Operação de caixa 99999 não encontrada.");
    // A missing operation brings up a warning and leaves no text.
    frm.GeraEntradaSaidaCaixa("99999", "E");
    EXPECT_EQ(frm.text(), "");
}
