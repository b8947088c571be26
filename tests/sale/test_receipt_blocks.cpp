/*
 * Checks the text that buildCounterBlock makes for each counter-printer block, and the sale number
 * that saleNumberText picks. Each test starts from inputs(): a cashier-mode sale numbered 12345
 * with a fixed header, footer, session, item and time. It then changes the retract r, the frame's
 * n, the CUPOMRESUMIDO layout flag or the item, and compares the result with expected lines built
 * from the B, D and lines helpers. block() turns a missing block into a failure and also checks
 * whether the block ends with a cut.
 */
#include "kolva/sale/receipt_blocks.h"
#include "tests/support/qt_print.h"

#include "tests/support/receipt_text.h"
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::sale;
using text::Currency;

namespace {

using test::B;
using test::D;
using test::lines;

// Quantity 2 with a line total of 7,00, so the printed unit price is derived as 7,00 / 2 = 3,50.
ReceiptItem coca() {
    return {1, "COCA-COLA 350ML", "7894900011517", Currency(2.0), Currency(7.0), "UN"};
}
// A weighed item: 0,345 kg for 12,42, so the unit price prints as 12,42 / 0,345 = 36,00 and the
// quantity keeps three decimals.
ReceiptItem queijo() {
    return {2, "QUEIJO PRATO", "0001234", Currency(0.345), Currency(12.42), "KG"};
}

// r is the retract that narrows every line. At r=0 a line has 42 columns and at r=2 it has 40. n
// sets how many empty lines end the cancellation block: two at n=1, one at n=0 and none at -1.
BlockInputs inputs(int r, int n = 1) {
    BlockInputs in;
    in.mode = "C";
    in.frame.r = r;
    in.frame.n = n;
    in.config = {"BEM VINDO", "S", "MERCADO D'OURO", "N", "VOLTE SEMPRE"};
    in.session = {"ADMIN", false, true};
    in.limitDigits = "0";
    // A null counter makes the number come from the code 12345, and limitDigits "0" keeps all of
    // its digits.
    in.sale = {12345, QVariant()};
    in.item = coca();
    in.preSaleNumber = "77";
    in.now = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 41));
    return in;
}

// A nullopt block becomes a test failure with an empty result, so a later text comparison cannot
// pass by accident.
QString block(const QString& name, const BlockInputs& in, bool withCut) {
    const std::optional<CounterBlock> built = buildCounterBlock(name, in);
    if (!built) {
        ADD_FAILURE() << "block left out: " << name.toStdString();
        return {};
    }
    EXPECT_EQ(built->withCut, withCut) << name.toStdString();
    return built->text;
}

} // namespace

// The dash lines follow the width 42 - r. The title is 42 characters at r=0 and 40 at r=2. The
// short layout ("S") replaces the two-line column header with one line and a dash line that starts
// with a space.
TEST(CounterBlocks, OpeningBlockAtFullWidthAndRetracted) {
    struct Case {
        int r;
        QString layout;
        QString expected;
    };
    const Case cases[] = {
        {0, "N",
         lines({"********** DOCUMENTO NAO FISCAL **********", B(17) + "BEM VINDO", B(14) + "MERCADO D'OURO",
                "N. da Venda: 12345", "Atendente: ADMIN", "Data/Hora: 05/03/2026 09:07", D(42),
                "ITEM DESCRICAO", "COD.          QUANT.   V. UNIT.   V. TOTAL", D(42)})},
        {2, "N",
         lines({"**********DOCUMENTO NAO FISCAL *********", B(16) + "BEM VINDO", B(13) + "MERCADO D'OURO",
                "N. da Venda: 12345", "Atendente: ADMIN", "Data/Hora: 05/03/2026 09:07", D(40),
                "ITEM DESCRICAO", "COD.        QUANT.   V. UNIT.   V. TOTAL", D(40)})},
        {0, "S",
         lines({"********** DOCUMENTO NAO FISCAL **********", B(17) + "BEM VINDO", B(14) + "MERCADO D'OURO",
                "N. da Venda: 12345", "Atendente: ADMIN", "Data/Hora: 05/03/2026 09:07",
                "QTD.   DESCRICAO       V.UNI.       VALOR", " " + D(41)})},
        {2, "S",
         lines({"**********DOCUMENTO NAO FISCAL *********", B(16) + "BEM VINDO", B(13) + "MERCADO D'OURO",
                "N. da Venda: 12345", "Atendente: ADMIN", "Data/Hora: 05/03/2026 09:07",
                "QTD.   DESCRICAO       V.UNI.       VALOR", " " + D(39)})},
        // r = 3: the title keeps 40 characters on a 39-column line
        {3, "N",
         lines({"**********DOCUMENTO NAO FISCAL *********", B(15) + "BEM VINDO", B(12) + "MERCADO D'OURO",
                "N. da Venda: 12345", "Atendente: ADMIN", "Data/Hora: 05/03/2026 09:07", D(39),
                "ITEM DESCRICAO", "COD.       QUANT.   V. UNIT.   V. TOTAL", D(39)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("r=%1 layout=%2").arg(c.r).arg(c.layout).toStdString());
        BlockInputs in = inputs(c.r);
        in.config.CUPOMRESUMIDO = c.layout;
        EXPECT_EQ(block("ABERTURA", in, false), c.expected);
    }
}

// With no header message and no shop name, one empty line is still left between the title and the
// sale number.
TEST(CounterBlocks, OpeningBlockWithoutHeaderMessageKeepsAnEmptyShopLine) {
    BlockInputs in = inputs(0);
    in.config.MSGCABECALHOCUPOM = "";
    in.config.EXIBIRNOMEEMPRESACUPOM = "N";
    EXPECT_TRUE(
        block("ABERTURA", in, false)
            .startsWith(lines({"********** DOCUMENTO NAO FISCAL **********", "", "N. da Venda: 12345"})));
}

// Worked cases: a limit of "3" keeps the last three digits of 12345, giving "345". A limit of "2"
// on 1234 gives "34". Limits of "0", "5" and "9" keep the whole number. With zerar set, the
// counter is printed instead, and no counter prints nothing.
TEST(CounterBlocks, SaleNumberByCounterOrByTrailingDigits) {
    struct Case {
        bool zerar;
        QVariant contador;
        qint64 cod;
        QString limit;
        QString expected;
    };
    const Case cases[] = {
        {false, {}, 12345, "0", "12345"}, {false, {}, 12345, "3", "345"},
        {false, {}, 12345, "2", "45"},    {false, {}, 12345, "9", "12345"},
        {false, {}, 1234, "2", "34"},     {false, {}, 12345, "5", "12345"},
        {true, {}, 12345, "3", ""},       {true, QVariant(17), 12345, "3", "17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(saleNumberText({c.cod, c.contador}, {"ADMIN", c.zerar, true}, c.limit), c.expected);
    }
    // Without the counter, an empty or non-numeric digit limit throws FrameError instead of being
    // read as zero.
    EXPECT_THROW(saleNumberText({12345, {}}, {"ADMIN", false, true}, ""), FrameError);
    EXPECT_THROW(saleNumberText({12345, {}}, {"ADMIN", false, true}, "x"), FrameError);
    // with the counter the digit limit is never read
    EXPECT_EQ(saleNumberText({12345, 8}, {"ADMIN", true, true}, ""), "8");
}

// Full layout: line one has the three-digit item number and the name, cut or padded to the line
// width. Line two has the code, the quantity, the unit price and the total. Unit items print the
// quantity as three digits. Kilogram items print three decimals, and the column shifts by one at
// 10 kg and above.
TEST(CounterBlocks, ItemLinesInEveryLayout) {
    struct Case {
        const char* what;
        int r;
        QString layout;
        ReceiptItem item;
        QString expected;
    };
    const ReceiptItem big{
        12,  "PANELA DE PRESSAO INOX 7 LITROS EXTRA GRANDE", "7890000000017", Currency(1.0), Currency(1234.5),
        "UN"};
    const ReceiptItem heavy{3, "CARNE MOIDA", "0004321", Currency(12.345), Currency(246.9), "KG"};
    const ReceiptItem scaleLabel{4, "QUEIJO PRATO", "2001234004215", Currency(0.5), Currency(21.0), "KG"};
    // 3,34 / 0,107 = 31,2149...: rounded once to cents, not first to 31,2150
    const ReceiptItem nearHalf{5, "ALCATRA", "0005678", Currency(0.107), Currency(3.34), "KG"};
    // In the short layout a name that fills its field runs straight into the prices with no space,
    // as "short long name" shows.
    const Case cases[] = {
        {"full r=0", 0, "N", coca(),
         lines({"001  COCA-COLA 350ML" + B(22), "7894900011517  002   x  3,50          7,00"})},
        {"full r=2", 2, "N", coca(),
         lines({"001 COCA-COLA 350ML" + B(20), "7894900011517  002  x 3,50          7,00"})},
        {"full long name, thousands", 0, "N", big,
         lines({"012  PANELA DE PRESSAO INOX 7 LITROS EXTRA", "7890000000017  001   x  1.234,50  1.234,50"})},
        {"kilogram below 10 kg", 0, "N", queijo(),
         lines({"002  QUEIJO PRATO" + B(25), "0001234        0,345  x    36,00     12,42"})},
        {"kilogram from 10 kg", 0, "N", heavy,
         lines({"003  CARNE MOIDA" + B(26), "0004321        12,345  x   20,00    246,90"})},
        {"kilogram r=2", 2, "N", queijo(),
         lines({"002  QUEIJO PRATO" + B(23), "0001234        0,345  x    36,00     12,42"})},
        {"short r=0", 0, "S", coca(), lines({"002 COCA-COLA 350ML" + B(7) + "    3,50    7,00"})},
        {"short r=2", 2, "S", coca(), lines({"002 COCA-COLA 350ML" + B(5) + "    3,50    7,00"})},
        {"short scale label", 0, "S", scaleLabel, lines({"0,500QUEIJO PRATO" + B(10) + "   42,00   21,00"})},
        {"short long name", 0, "S", big, lines({"001 PANELA DE PRESSAO INOX1.234,501.234,50"})},
        {"unit price rounded once", 0, "N", nearHalf,
         lines({"005  ALCATRA" + B(30), "0005678        0,107  x    31,21      3,34"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockInputs in = inputs(c.r);
        in.config.CUPOMRESUMIDO = c.layout;
        in.item = c.item;
        EXPECT_EQ(block("ADDITEM", in, false), c.expected);
    }
}

// A removed item repeats its number and code, then its quantity and unit price with the total
// negated. For 0,107 kg at 3,34, the unit price is 31,21, rounded once from 31,2149.
TEST(CounterBlocks, RemovedItemShowsTheNegativeLineTotal) {
    BlockInputs in = inputs(0);
    EXPECT_EQ(block("REMOVERITEM", in, false),
              lines({"Cancelamento item:001  7894900011517", B(16) + "002  x      3,50     -7,00"}));
    in.item = queijo();
    EXPECT_EQ(block("REMOVERITEM", in, false),
              lines({"Cancelamento item:002  0001234      ", B(16) + "0,345 x     36,00    -12,42"}));
    in.item = {5, "ALCATRA", "0005678", Currency(0.107), Currency(3.34), "KG"};
    EXPECT_EQ(block("REMOVERITEM", in, false),
              lines({"Cancelamento item:005  0005678      ", B(16) + "0,107 x     31,21     -3,34"}));
}

// n=1 ends with two empty lines and n=0 with one. An empty footer message is replaced by the fixed
// Kolva line. Every cancellation block ends with a cut.
TEST(CounterBlocks, CancellationEndsWithFooterFeedAndCut) {
    BlockInputs in = inputs(0, 1);
    EXPECT_EQ(block("CANCELAMENTO", in, true),
              lines({"", D(42), "              VENDA CANCELADA", D(42), B(15) + "VOLTE SEMPRE", "", ""}));
    in = inputs(2, 0);
    in.config.MSGRODAPECUPOM = "";
    EXPECT_EQ(block("CANCELAMENTO", in, true), lines({"", D(40), "              VENDA CANCELADA", D(40),
                                                      B(10) + " Kolva - www.kolva.com.br", ""}));
    in.frame.n = -1;
    EXPECT_EQ(block("CANCELAMENTO", in, true), lines({"", D(40), "              VENDA CANCELADA", D(40),
                                                      B(10) + " Kolva - www.kolva.com.br"}));
}

// The pre-sale ticket carries preSaleNumber "77" and ends with the fixed Kolva line. At n=0 one
// empty line follows it, at both widths.
TEST(CounterBlocks, PreSaleTicketAlwaysEndsWithTheProductLine) {
    for (int r : {0, 2}) {
        SCOPED_TRACE(r);
        BlockInputs in = inputs(r, 0);
        EXPECT_EQ(block("NUMERO", in, true),
                  lines({"", D(42 - r), "              NUMERO PRE-VENDA", D(42 - r),
                         "Apresente esse numero no caixa!", "", "Numero: 77", D(42 - r),
                         B(10) + " Kolva - www.kolva.com.br", ""}));
    }
}

// Every block except NUMERO is built only in mode "C" with ImprimeItemAtivo set. NUMERO is built
// in all four combinations. An unknown block name is never built.
TEST(CounterBlocks, GateLeavesOutEveryBlockButTheTicketWhenItemPrintingIsOffOrInPreSale) {
    const QStringList blocks = {"ABERTURA", "ADDITEM", "REMOVERITEM", "CANCELAMENTO"};
    struct Case {
        QString mode;
        bool itemPrinting;
        bool printed;
    };
    const Case cases[] = {{"C", true, true}, {"C", false, false}, {"P", true, false}, {"P", false, false}};
    for (const Case& c : cases) {
        BlockInputs in = inputs(0);
        in.mode = c.mode;
        in.session.ImprimeItemAtivo = c.itemPrinting;
        for (const QString& name : blocks)
            EXPECT_EQ(buildCounterBlock(name, in).has_value(), c.printed)
                << name.toStdString() << " " << c.mode.toStdString() << c.itemPrinting;
        EXPECT_TRUE(buildCounterBlock("NUMERO", in).has_value());
    }
    EXPECT_FALSE(buildCounterBlock("OUTRO", inputs(0)).has_value());
}
