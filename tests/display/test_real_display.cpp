// The built program on a virtual display with a window manager, driven by real X key events:
// what a cashier meets with the keyboard (focus, boxes, stacking), which offscreen tests cannot see.
#include "tests/support/real_display.h"
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace kolva {
namespace {

using test::queryPdv;
using test::valuePdv;
using test::waitUntil;

const QString Principal = QStringLiteral("Kolva - Sistema de PDV");

class RealDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display_ = std::make_unique<test::RealDisplay>(); }
    static void TearDownTestSuite() { display_.reset(); }

    void SetUp() override {
        test::createPdvDatabase();
        test::execPdv(QStringLiteral(
            "update config set ESTOQUE='S';"
            "insert into caixa (CODUSUA,STATUS,DATAA,VALORA,NOMEMAQUINA) values (1,'A',NOW(),0,'CAIXA01');"
            "insert into categprod (NOME) values ('MERCEARIA');"
            "insert into produtos (CODPERS,COD_BARRAS,NOME,PRECO,PRECOCOMPRA,QUANT,UNIDADE,CODCATEG) values "
            "(1,'7891000100103','ARROZ 5KG',7.5,5,10,'UN',1),(2,'7891000100110','FEIJAO 1KG',8,6,0,'UN',1);"));
    }
    void TearDown() override { program_.reset(); }

    static const test::RealDisplay& display() { return *display_; }

    // The counter printer is not set up: each block printed says so in a box, then the printer
    // settings open.
    void start() { program_ = std::make_unique<test::RunningProgram>(display(), QStringLiteral("CAIXA01")); }

    QString focused() const { return display().focusedTitle(); }
    bool waitFocus(const QString& titleStart) const {
        return waitUntil([&] { return focused().startsWith(titleStart); });
    }
    // Answers every box with Enter (and leaves the printer settings with "Cancelar") until the
    // given window has the keyboard again.
    void answerBoxesUntil(const QString& titleStart) const {
        int answers = 0;
        waitUntil([&] {
            const QString now = focused();
            if (now.startsWith(titleStart)) return true;
            if (answers++ > 20) return false;
            if (now == QStringLiteral("Configurações"))
                display().click(display().focusedWindow(), 860, 461);
            else
                display().keys({QStringLiteral("Return")});
            return false;
        });
    }
    void logIn() {
        // Typed at once, without a click: the login form has the keyboard from the start.
        // Loaded once the main window is up behind the login form.
        ASSERT_TRUE(waitUntil([&] { return !display().findWindow(Principal).isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] { return focused() == QLatin1String("Kolva"); })) << focused().toStdString();
        display().type(QStringLiteral("admin\r123\r"));
        ASSERT_TRUE(waitFocus(Principal)) << focused().toStdString();
    }
    int itemCount() const { return valuePdv(QStringLiteral("select count(*) from detmovimento")).toInt(); }

    std::unique_ptr<test::RunningProgram> program_;
    static std::unique_ptr<test::RealDisplay> display_;
};

std::unique_ptr<test::RealDisplay> RealDisplay::display_;

TEST_F(RealDisplay, ACashierSellsAnswersEveryBoxWithEnterAndPaysWithTheKeypad) {
    start();
    logIn();
    display().keys({QStringLiteral("F4")});
    ASSERT_TRUE(waitFocus(QStringLiteral("Dimensões"))) << focused().toStdString();

    // Each printed block says the printer is not set up, in a box that Enter answers.
    display().type(QStringLiteral("7891000100103\r"));
    ASSERT_TRUE(waitUntil([&] { return !focused().startsWith(QStringLiteral("Dimensões")); }));
    answerBoxesUntil(QStringLiteral("Dimensões"));
    EXPECT_EQ(itemCount(), 1) << "one scan sells one item";

    // No stock: the refusal is answered with Enter and sells nothing.
    display().type(QStringLiteral("7891000100110\r"));
    ASSERT_TRUE(waitFocus(QStringLiteral("Estoque Produto"))) << focused().toStdString();
    display().keys({QStringLiteral("Return")});
    ASSERT_TRUE(waitFocus(QStringLiteral("Dimensões"))) << focused().toStdString();
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(valuePdv(QStringLiteral("select QUANT from produtos where COD=1")), QStringLiteral("9.0000"));

    display().keys({QStringLiteral("F4")});
    // The amount typed on the numeric keypad, NumLock on.
    display().keys({QStringLiteral("KP_1"), QStringLiteral("KP_0"), QStringLiteral("KP_Decimal"),
                    QStringLiteral("KP_5"), QStringLiteral("KP_0"), QStringLiteral("Return")});
    EXPECT_TRUE(waitUntil([&] {
        return valuePdv(QStringLiteral("select VALORPAGO from pagamentos")) == QLatin1String("10.5000");
    })) << queryPdv(QStringLiteral("select FORMA, VALORPAGO from pagamentos")).join('|').toStdString();
    EXPECT_EQ(itemCount(), 1);
}

TEST_F(RealDisplay, APriceTypedAfterTheEnterChainReplacesTheZero) {
    start();
    logIn();
    display().click(display().findWindow(Principal), 58, 52); // "Cad. Produtos"
    ASSERT_TRUE(waitFocus(QStringLiteral("Cadastro de Produtos"))) << focused().toStdString();
    const QString produtos = display().focusedWindow();
    // "Novo", the form's Enter chain from the category to the minimum stock, then "Confirmar Inclusão".
    display().click(produtos, 185, 22);
    display().keys({QStringLiteral("Down"), QStringLiteral("Return")}); // the category
    display().type(QStringLiteral("MACARRAO\r\r\r\r77\r12,90\r\r15\r\r\r5\r"));
    display().click(produtos, 588, 309); // "Confirmar Inclusão"
    ASSERT_TRUE(waitUntil([&] { return focused() == QStringLiteral("Confirmação"); })) << focused().toStdString();
    answerBoxesUntil(QStringLiteral("Cadastro de Produtos"));
    EXPECT_TRUE(waitUntil([&] {
        return valuePdv(QStringLiteral("select PRECOCOMPRA from produtos where CODPERS=77")) ==
               QLatin1String("12.9000");
    })) << queryPdv(QStringLiteral("select NOME, PRECOCOMPRA, PRECO from produtos")).join('|').toStdString()
        << " focused: " << focused().toStdString();
    EXPECT_EQ(valuePdv(QStringLiteral("select PRECO from produtos where CODPERS=77")), QStringLiteral("15.0000"));
}

TEST_F(RealDisplay, WindowsOpenedFromTheStayOnTopCashBookComeInFrontOfIt) {
    start();
    logIn();
    display().click(display().findWindow(Principal), 290, 52); // "Livro Caixa"
    // The access panel takes the typing at once, then the cash book opens.
    display().type(QStringLiteral("admin\r123\r"));
    ASSERT_TRUE(waitFocus(QStringLiteral("Livro Caixa"))) << focused().toStdString();
    const QString livro = display().focusedWindow();

    // "Fechar Caixa": the question, then "Deseja Imprimir o Caixa A4?" answered Yes, then the preview.
    display().click(livro, 54, 538); // "Fechar Caixa"
    ASSERT_TRUE(waitFocus(QStringLiteral("Fechar Caixa"))) << focused().toStdString();
    display().keys({QStringLiteral("Return")});
    ASSERT_TRUE(waitFocus(QStringLiteral("Impressão Caixa"))) << focused().toStdString();
    display().keys({QStringLiteral("Return")});
    ASSERT_TRUE(waitFocus(QStringLiteral("Movimentação Caixa"))) << focused().toStdString();
    const QStringList stack = display().stackedTitles();
    EXPECT_GT(stack.lastIndexOf(QStringLiteral("Movimentação Caixa")), stack.lastIndexOf(QStringLiteral("Livro Caixa")))
        << stack.join('|').toStdString();
    EXPECT_EQ(valuePdv(QStringLiteral("select STATUS from caixa")), QStringLiteral("F"));
}

// An open sale of ARROZ, FEIJAO and VINHO: FEIJAO clicked in "Cupom Fiscal", then F5 and Enter,
// removes FEIJAO and no other item.
TEST_F(RealDisplay, F5RemovesTheItemPickedWithTheMouse) {
    test::execPdv(QStringLiteral(
        "insert into produtos (CODPERS,COD_BARRAS,NOME,PRECO,PRECOCOMPRA,QUANT,UNIDADE,CODCATEG) values "
        "(3,'7891000100127','VINHO',20,6,10,'UN',1);"
        "insert into movimento (DATAHORA,ABERTO,USUARIO,CODCAIXA,MAQUINA,TIPO) values "
        "(NOW(),'S',1,1,'CAIXA01','V');"
        "insert into detmovimento (CODMOV,COD_BARRAS,ITEM,CODPROD,DESCRICAO,QUANT,PRECOCOMPRA,PRECOPROD) "
        "values "
        "(1,'7891000100103',1,1,'ARROZ 5KG',1,5,7.5),(1,'7891000100110',2,2,'FEIJAO 1KG',1,6,8),"
        "(1,'7891000100127',3,3,'VINHO',1,6,20);"));
    start();
    logIn();
    display().keys({QStringLiteral("F4")}); // the open sale is resumed, its first row highlighted
    ASSERT_TRUE(waitFocus(QStringLiteral("Dimensões"))) << focused().toStdString();
    display().click(display().focusedWindow(), 200, 214); // the second row of "Cupom Fiscal"
    display().keys({QStringLiteral("F5"), QStringLiteral("Return")});
    EXPECT_TRUE(waitUntil([&] { return itemCount() == 2; }));
    answerBoxesUntil(QStringLiteral("Dimensões"));
    EXPECT_EQ(queryPdv(QStringLiteral("select DESCRICAO from detmovimento order by COD")),
              (QStringList{QStringLiteral("ARROZ 5KG"), QStringLiteral("VINHO")}));
    EXPECT_EQ(valuePdv(QStringLiteral("select CODPROD from cancelamento")), QStringLiteral("2"));
    EXPECT_EQ(valuePdv(QStringLiteral("select QUANT from produtos where COD=2")), QStringLiteral("1.0000"));
}

} // namespace
} // namespace kolva
