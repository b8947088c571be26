/*
 * Tests the shell helpers: number texts with dot thousands and comma decimals, EAN-13 check
 * digits, existence lookups, a user's open register, account balances, fiscal counters, cancelled
 * items, the key-state service and the config row. Number and barcode cases are table loops whose
 * failures name the input. The Helpers fixture resets the test database, rows are written straight
 * with db::Query and read back with scalar. The fiscal counter is also driven from two threads,
 * each on its own connection.
 */
#include "kolva/platform/db/query.h"
#include "kolva/platform/system/keystate.h"
#include "kolva/shell/helpers.h"
#include "kolva/shell/session.h"
#include "tests/support/testdb.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <gtest/gtest.h>
#include <thread>

using namespace kolva;
using namespace kolva::shell;
using kolva::test::scalar;
using kolva::test::testDb;

namespace {

class Helpers : public ::testing::Test {
protected:
    void SetUp() override { test::TestDatabase::instance().reset(); }
};

// Inserts an open sale and returns its new COD, the key the fiscal counter marks.
int addSale(db::Connection& c) {
    db::Query q(c, "insert into movimento (ABERTO, TIPO) values ('S', 'V')");
    q.exec();
    return static_cast<int>(q.lastInsertId());
}

} // namespace

TEST(NumberTexts, SQLValorTiraPontosAndEhNumericoFollowTheBrazilianFormat) {
    struct Case {
        const char* in;
        const char* sqlValor;
        const char* tiraPontos;
        bool numerico;
    };
    // SQLValor drops the dots and turns the comma into a dot (1.234,56 to 1234.56), TiraPontos
    // drops only the dots, and empty gives 0 to both; abc and -3 are not numeric and come back
    // unchanged.
    const Case cases[] = {
        {"", "0", "0", false},
        {"1.000", "1000", "1000", true},
        {"0,5", "0.5", "0,5", true},
        {"12,5", "12.5", "12,5", true},
        {"1.234,56", "1234.56", "1234,56", true},
        {"1.000,50", "1000.50", "1000,50", true},
        {"abc", "abc", "abc", false},
        {"-3", "-3", "-3", false},
        {"12,50", "12.50", "12,50", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SQLValor(QString::fromUtf8(c.in)), QString::fromUtf8(c.sqlValor));
        EXPECT_EQ(TiraPontos(QString::fromUtf8(c.in)), QString::fromUtf8(c.tiraPontos));
        EXPECT_EQ(EhNumerico(QString::fromUtf8(c.in)), c.numerico);
    }
}

TEST(Barcodes, EAN13CheckDigitsOfKnownCodes) {
    // Digits are weighted 1 and 3 from the left: for 400638133393 the sum is 20 + 3·23 = 89 and 10
    // − 9 gives 1; all zeros sum to 0, and the digit wraps to 0, not 10.
    const std::pair<const char*, const char*> vectors[] = {
        {"789100031550", "7"}, // 7891000315507
        {"400638133393", "1"}, // 4006381333931
        {"590123412345", "7"}, // 5901234123457
        {"000000000000", "0"}, {"200000100000", "7"},
    };
    for (const auto& [digits, check] : vectors)
        EXPECT_EQ(EAN13(QString::fromLatin1(digits)), QString::fromLatin1(check)) << digits;
    EXPECT_THROW(EAN13(QStringLiteral("78910003155A")), std::invalid_argument);
    EXPECT_THROW(EAN13(QStringLiteral("7891000")), std::invalid_argument);
}

TEST(Barcodes, ValidaCodBarAcceptsOnlyThirteenDigitsWithTheRightCheckDigit) {
    // A wrong last digit, twelve or fourteen digits, empty text or letters fail; all zeros pass, 0
    // being their check digit.
    const std::pair<const char*, bool> cases[] = {
        {"7891000315507", true},
        {"4006381333931", true},
        {"7891000315508", false},
        {"7891000315500", false},
        {"789100031550", false},
        {"78910003155077", false},
        {"", false},
        {"ABCDEFGHIJKL7", false},
        {"0000000000000", true},
    };
    for (const auto& [code, valid] : cases)
        EXPECT_EQ(ValidaCodBar(QString::fromLatin1(code)), valid) << code;
}

TEST_F(Helpers, DadosExistemBindsTheValueAndKnowsOnlyItsTables) {
    auto& c = testDb();
    db::Query(c, "insert into clientes (NOME) values ('D''OURO')").exec();
    db::Query(c, "insert into produtos (NOME, COD_BARRAS, DEL) values ('VELHO', '111', 'S')").exec();
    db::Query(c, "insert into TELEFONES (CODCLI, FONE) values (1, '99887766')").exec();

    EXPECT_TRUE(DadosExistem(c, "clientes", "NOME", "D'OURO"));
    EXPECT_TRUE(DadosExistem(c, "CLIENTES", "nome", "d'ouro")); // the database ignores letter case
    // The value is compared as one whole text, so quotes and an OR inside it match no row.
    EXPECT_FALSE(DadosExistem(c, "clientes", "NOME", "X' OR '1'='1"));
    EXPECT_TRUE(DadosExistem(c, "TELEFONES", "FONE", "99887766"));
    EXPECT_FALSE(DadosExistem(c, "TELEFONES", "FONE", "11111111"));
    EXPECT_TRUE(DadosExistem(c, "PRODUTOS", "COD_BARRAS", "111"));
    // With the last argument true the product whose DEL is S no longer counts; an unknown table,
    // or that filter on TELEFONES, throws.
    EXPECT_FALSE(DadosExistem(c, "PRODUTOS", "COD_BARRAS", "111", true)); // deleted product
    EXPECT_THROW(DadosExistem(c, "senhas", "SENHA", "123"), std::invalid_argument);
    EXPECT_THROW(DadosExistem(c, "TELEFONES", "FONE", "1", true), std::invalid_argument);
}

TEST_F(Helpers, VerificaCodCaixaFindsTheUsersOpenRegisterOnAnyStation) {
    auto& c = testDb();
    // No register gives 0, as do a closed one of this user and an open one of another; an open one
    // on another machine name gives its key.
    EXPECT_EQ(VerificaCodCaixa(c, 1), 0);
    db::Query(c, "insert into caixa (CODUSUA, STATUS, NOMEMAQUINA) values (1, 'F', 'CAIXA01')").exec();
    db::Query(c, "insert into caixa (CODUSUA, STATUS, NOMEMAQUINA) values (2, 'A', 'CAIXA01')").exec();
    EXPECT_EQ(VerificaCodCaixa(c, 1), 0);
    db::Query open(c, "insert into caixa (CODUSUA, STATUS, NOMEMAQUINA) values (1, 'A', 'OUTRA')");
    open.exec();
    EXPECT_EQ(VerificaCodCaixa(c, 1), open.lastInsertId());
}

TEST_F(Helpers, ValorContaCorrenteChangesTheBalanceInTheDatabase) {
    auto& c = testDb();
    db::Query(c, "insert into contacorrente (COD, NOME, SALDO, SISTEMA) values (2, 'BANCO', 100, 'N')")
        .exec();
    const auto saldo = [&c](int cod) {
        return scalar(c, "select SALDO from contacorrente where COD=:C", {{"C", cod}}).toDouble();
    };
    ValorContaCorrente(c, "C", "1.234,56", 1);
    EXPECT_DOUBLE_EQ(saldo(1), 1234.56);
    // The numbers need D to subtract, CT and DP to add and X to change nothing: 100 − 40,5 + 10 +
    // 0,5 = 70.
    ValorContaCorrente(c, "D", "40,5", 2);
    ValorContaCorrente(c, "CT", "10", 2);
    ValorContaCorrente(c, "DP", "0,5", 2);
    ValorContaCorrente(c, "X", "999", 2);
    EXPECT_DOUBLE_EQ(saldo(2), 70.0);
    EXPECT_THROW(ValorContaCorrente(c, "C", "abc", 2), std::invalid_argument);
    EXPECT_DOUBLE_EQ(saldo(2), 70.0);

    db::Query(c, "delete from contacorrente where COD=1").exec();
    EXPECT_NO_THROW(ValorContaCorrente(c, "C", "5", 1)); // no cash account: nothing changes
    EXPECT_DOUBLE_EQ(saldo(2), 70.0);
}

TEST_F(Helpers, ContadorFiscalHandsOutSuccessiveNumbersAndMarksTheSale) {
    auto& c = testDb();
    const int sale = addSale(c);
    // NOVO counts up from 1 and writes the number into the sale's CODNFCE; INFO reads without
    // moving, and an unused counter reads 0.
    EXPECT_EQ(ContadorFiscal(c, "NOVO", "NFCE", sale), "1");
    EXPECT_EQ(ContadorFiscal(c, "NOVO", "NFCE", sale), "2");
    EXPECT_EQ(scalar(c, "select CODNFCE from movimento where COD=:C", {{"C", sale}}).toInt(), 2);
    EXPECT_EQ(ContadorFiscal(c, "INFO", "NFCE", 0), "2");
    EXPECT_EQ(ContadorFiscal(c, "INFO", "NFE", 0), "0");

    // A sale marked fiscal keeps its number.
    db::Query(c, "update movimento set FISCAL='S' where COD=:C").bind("C", sale).exec();
    EXPECT_EQ(ContadorFiscal(c, "NOVO", "NFCE", sale), "2");

    // ZERAR returns empty text and sets the counter to 0; an unknown operation or kind also gives
    // empty text, and SAT has its own counter and column.
    EXPECT_EQ(ContadorFiscal(c, "ZERAR", "NFCE", 0), "");
    EXPECT_EQ(ContadorFiscal(c, "INFO", "NFCE", 0), "0");
    EXPECT_EQ(ContadorFiscal(c, "OUTRA", "NFCE", sale), "");
    EXPECT_EQ(ContadorFiscal(c, "NOVO", "XYZ", sale), "");
    const int other = addSale(c);
    EXPECT_EQ(ContadorFiscal(c, "NOVO", "SAT", other), "1");
    EXPECT_EQ(scalar(c, "select CODSAT from movimento where COD=:C", {{"C", other}}).toInt(), 1);
}

TEST_F(Helpers, ContadorFiscalWithoutItsConfigRowFailsAndHandsOutNoNumber) {
    auto& c = testDb();
    const int sale = addSale(c); // the connection's last insert key is now this sale's COD
    const QVariant savedConfig = scalar(c, "select count(*) from config");
    // Without the config row the call must throw a DbError naming the counter, and the sale's
    // CODNFCE stays null.
    db::Query(c, "delete from config").exec();
    try {
        ContadorFiscal(c, "NOVO", "NFCE", sale);
        ADD_FAILURE() << "a number was handed out without a counter";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("contador fiscal NFCE não existe")))
            << e.text().toStdString();
    }
    EXPECT_TRUE(scalar(c, "select CODNFCE from movimento where COD=:C", {{"C", sale}}).isNull());
    EXPECT_EQ(savedConfig.toInt(), 1);
}

TEST_F(Helpers, ContadorFiscalNeverGivesOneNumberTwiceAcrossTwoStations) {
    auto& c = testDb();
    constexpr int perStation = 25;
    std::vector<int> sales[2];
    for (auto& list : sales)
        for (int i = 0; i < perStation; ++i)
            list.push_back(addSale(c));

    std::vector<QString> numbers[2];
    std::string failures[2];
    std::vector<std::thread> threads;
    for (int s = 0; s < 2; ++s) {
        // Each thread opens its own connection and keeps any exception as text, since one escaping
        // a std::thread calls std::terminate.
        threads.emplace_back([s, &sales, &numbers, &failures] {
            try {
                auto conn = test::TestDatabase::instance().openAnother(QStringLiteral("station%1").arg(s));
                for (int sale : sales[s])
                    numbers[s].push_back(ContadorFiscal(*conn, "NOVO", "NFCE", sale));
            } catch (const std::exception& e) {
                failures[s] = e.what();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    ASSERT_EQ(failures[0], "");
    ASSERT_EQ(failures[1], "");

    QSet<QString> all;
    for (int s = 0; s < 2; ++s) {
        for (size_t i = 0; i < sales[s].size(); ++i) {
            all.insert(numbers[s][i]);
            EXPECT_EQ(
                scalar(c, "select CODNFCE from movimento where COD=:C", {{"C", sales[s][i]}}).toString(),
                numbers[s][i]);
        }
    }
    // 50 distinct numbers, each stored on its own sale, and a counter at 50 show no number was
    // given twice or skipped.
    EXPECT_EQ(all.size(), 2 * perStation);
    EXPECT_EQ(ContadorFiscal(c, "INFO", "NFCE", 0), QString::number(2 * perStation));
}

TEST_F(Helpers, CancelaProdutoRecordsTheItemWithUserAndTime) {
    auto& c = testDb();
    sys::FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(14, 5, 40)));
    // 1,5 and 1.234,50 are read as 1.5 and 1234.5, and the clock's seconds are not kept in DATA.
    CancelaProduto(c, clock, "O'NEIL", "7", "1,5", "1.234,50", "P");
    db::Query q(c, "select * from cancelamento");
    q.exec();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.toInt("CODPROD"), 7);
    EXPECT_DOUBLE_EQ(q.toDouble("QUANT"), 1.5);
    EXPECT_DOUBLE_EQ(q.toDouble("VALOR"), 1234.5);
    EXPECT_EQ(q.str("TIPO"), "P");
    EXPECT_EQ(q.value("DATA").toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(14, 5)));
    EXPECT_EQ(q.str("USUARIO"), "O'NEIL");
}

namespace {
// A key-state stub whose pressed keys are the codes held in down.
class FakeKeys : public sys::KeyState {
public:
    QSet<int> down;
    bool isDown(int vk) const override { return down.contains(vk); }
};
} // namespace

TEST(KeyState, TbKeyIsDownAsksTheKeyStateService) {
    FakeKeys fake;
    sys::setKeyState(&fake);
    fake.down.insert(sys::vk::Delete);
    // The fake holds sys::vk::Delete, so 0x2E must be that same code.
    EXPECT_TRUE(tbKeyIsDown(0x2E));
    EXPECT_FALSE(tbKeyIsDown(sys::vk::Back));
    // The fake is a local, so it is unhooked before it goes out of scope.
    sys::setKeyState(nullptr);
}

TEST(KeyState, TheProgramsKeyStateFollowsKeysPressedAndReleased) {
    sys::keyState(); // starts watching
    QLineEdit edit;
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(&edit, &down);
    EXPECT_TRUE(tbKeyIsDown(sys::vk::Back));
    EXPECT_FALSE(tbKeyIsDown(sys::vk::Delete));
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(&edit, &up);
    EXPECT_FALSE(tbKeyIsDown(sys::vk::Back));
    // F4 maps to 0x73 and the letter A to the character 'A'.
    EXPECT_EQ(sys::virtualKeyOf(Qt::Key_F4), 0x73);
    EXPECT_EQ(sys::virtualKeyOf(Qt::Key_A), 'A');
}

TEST_F(Helpers, TheConfigRowRefusesAColumnItDoesNotHaveEvenWithoutARow) {
    auto& c = testDb();
    db::Query(c, "update config set EMPRESA='MERCADO'").exec();
    ConfigRow config;
    config.reload(c);
    // A missing column throws a DbError with or without a row; with no row, known columns read as
    // empty text and 0.
    EXPECT_TRUE(config.hasRow());
    EXPECT_EQ(config.str("EMPRESA"), "MERCADO");
    EXPECT_THROW(config.str("EMRPESA"), db::DbError);

    db::Query(c, "delete from config").exec();
    config.reload(c);
    EXPECT_FALSE(config.hasRow());
    EXPECT_EQ(config.str("EMPRESA"), "");
    EXPECT_EQ(config.toInt("COD"), 0);
    EXPECT_THROW(config.str("EMRPESA"), db::DbError);
}
