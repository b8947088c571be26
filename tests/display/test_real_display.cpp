// The built program on a virtual display with a window manager, driven by real X key events:
// what a cashier meets with the keyboard (focus, boxes, stacking), which offscreen tests cannot see.
#include "tests/support/real_display.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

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
            "(1,'7891000100103','ARROZ 5KG',7.5,5,10,'UN',1),(2,'7891000100110','FEIJAO "
            "1KG',8,6,0,'UN',1);"));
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
    // Answers the given number of "Impressora Balcão desconfigurada" boxes with Enter, each box
    // once, and leaves the printer settings that follow each with "Cancelar", until the given
    // window has the keyboard: the window may have it for a moment between two boxes.
    void answerPrinterBoxes(int count, const QString& titleStart) const {
        QStringList answered;
        bool settingsLeft = false;
        waitUntil([&] {
            const QString id = display().focusedWindow();
            const QString now = display().xdotool({QStringLiteral("getwindowname"), id});
            if (now != QStringLiteral("Configurações")) settingsLeft = false;
            if (count == 0 && now.startsWith(titleStart)) return true;
            if (now == QStringLiteral("Conf. Impressora Balcão") && !answered.contains(id)) {
                answered << id;
                --count;
                display().keys({QStringLiteral("Return")});
            } else if (now == QStringLiteral("Configurações") && !settingsLeft) {
                settingsLeft = true;
                display().click(id, 860, 461);
            }
            return false;
        });
    }
    // The login form: the window titled "Kolva" that has the keyboard once the main window is up
    // behind it. The refusal box has the same title: the two are told apart by their window.
    void waitLoginForm() {
        // Created last while the program starts: the user may type from then on.
        ASSERT_TRUE(waitUntil([&] { return !display().findWindow(Principal).isEmpty(); }))
            << focusedDescription();
        ASSERT_TRUE(waitUntil([&] { return focused() == QLatin1String("Kolva"); })) << focusedDescription();
        loginForm_ = display().focusedWindow();
    }
    // What has the keyboard and what is shown, for a failure's message.
    std::string focusedDescription() const {
        const QString id = display().focusedWindow();
        const QString which = id == loginForm_ ? QStringLiteral(" (the login form)")
                                               : QStringLiteral(" (window ") + id + QLatin1Char(')');
        return (focused() + which + QStringLiteral("; shown, bottom to top: ") +
                display().stackedTitles().join(QLatin1Char('|')))
            .toStdString();
    }
    // Typed at once, without a click: the login form has the keyboard from the start.
    void logIn(const QString& user = QStringLiteral("admin"),
               const QString& password = QStringLiteral("123")) {
        if (loginForm_.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(waitLoginForm());
        }
        ASSERT_TRUE(waitUntil([&] { return display().focusedWindow() == loginForm_; }))
            << focusedDescription();
        display().type(user + QLatin1Char('\r') + password + QLatin1Char('\r'));
        ASSERT_TRUE(waitFocus(Principal)) << focusedDescription();
    }
    // Whether the window titled `above` is (or comes, once the window manager has done its work)
    // over every window titled `below`, or none such is shown.
    bool stackedAbove(const QString& above, const QString& below) const {
        return waitUntil([&] {
            const QStringList stack = display().stackedTitles();
            return stack.contains(above) && stack.lastIndexOf(above) > stack.lastIndexOf(below);
        });
    }
    // A box (or another window) with this title and not the given window, having the keyboard.
    bool waitFocusOther(const QString& title, const QString& notThis) const {
        return waitUntil([&] { return focused() == title && display().focusedWindow() != notThis; });
    }
    // Logged in, F2, and ARROZ typed in "Localizar:": its pending line is there. `entrada` is
    // the stock entry's window.
    void abreEntradaComArroz(QString& entrada) {
        start();
        ASSERT_NO_FATAL_FAILURE(logIn());
        display().keys({QStringLiteral("F2")});
        ASSERT_TRUE(waitFocus(QStringLiteral("Entrada de Produtos"))) << focusedDescription();
        entrada = display().focusedWindow();
        display().type(QStringLiteral("ARROZ\r"));
        ASSERT_TRUE(
            waitUntil([&] { return valuePdv(QStringLiteral("select count(*) from entradaprod")) == "1"; }));
    }
    int itemCount() const { return valuePdv(QStringLiteral("select count(*) from detmovimento")).toInt(); }

    // The numbers of a property ("_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 19, 0"); of the root window
    // when no window is given.
    QList<int> numbers(const QString& window, const QString& property) const {
        QProcess xprop;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display().name());
        xprop.setProcessEnvironment(env);
        xprop.start(QStringLiteral("xprop"), window.isEmpty()
                                                 ? QStringList{QStringLiteral("-root"), property}
                                                 : QStringList{QStringLiteral("-id"), window, property});
        xprop.waitForFinished(10000);
        const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
        QList<int> values;
        for (const QString& n : out.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            values << n.trimmed().toInt();
        return values;
    }
    // The sale screen's window, when one is mapped.
    QString saleScreen() const {
        return display()
            .xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QStringLiteral("^Dimensões - ")})
            .section(QLatin1Char('\n'), 0, 0);
    }
    // What keeps the sale screen from being as the cashier asked for it: maximised over the work
    // area, in front of the main window, with the keyboard, its title naming the size it has.
    // With a window left open over it (`inFront`, a title), that window is in front of it and has
    // the keyboard. Empty when nothing does.
    QString saleScreenFault(const QString& inFront = {}) const {
        const QString pdv = saleScreen();
        if (pdv.isEmpty()) return QStringLiteral("no sale screen shown");
        QStringList faults;
        if (inFront.isEmpty() ? display().focusedWindow() != pdv : focused() != inFront)
            faults << QStringLiteral("the keyboard is in ") + focused();
        const QString state = display().windowProperty(pdv, QStringLiteral("_NET_WM_STATE"));
        if (!state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")) ||
            !state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ")) ||
            state.contains(QLatin1String("_NET_WM_STATE_HIDDEN")))
            faults << QStringLiteral("state ") + state;
        // The window with its frame is as big as the work area.
        const QString shell =
            display().xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), pdv});
        auto value = [&](const char* name) {
            return QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1String(name)))
                .match(shell)
                .captured(1)
                .toInt();
        };
        const int w = value("WIDTH"), h = value("HEIGHT");
        // Left, right, top and bottom of the frame; x, y, width and height of the work area.
        const QList<int> frame = numbers(pdv, QStringLiteral("_NET_FRAME_EXTENTS"));
        const QList<int> area = numbers({}, QStringLiteral("_NET_WORKAREA"));
        if (frame.size() != 4 || area.size() < 4 || w + frame[0] + frame[1] != area[2] ||
            h + frame[2] + frame[3] != area[3])
            faults << QStringLiteral("window %1x%2 in a work area %3x%4")
                          .arg(w)
                          .arg(h)
                          .arg(area.value(2))
                          .arg(area.value(3));
        const QString title = display().xdotool({QStringLiteral("getwindowname"), pdv});
        if (title != QStringLiteral("Dimensões - %1x%2").arg(w).arg(h))
            faults << QStringLiteral("title ") + title;
        QStringList titles = display().stackedTitles();
        const bool front = inFront.isEmpty() || (!titles.isEmpty() && titles.takeLast() == inFront);
        if (!front || titles.isEmpty() || !titles.last().startsWith(QStringLiteral("Dimensões")))
            faults << QStringLiteral("shown, bottom to top: ") +
                          display().stackedTitles().join(QLatin1Char('|'));
        return faults.join(QStringLiteral("; "));
    }
    // Minimised by the window manager, then restored: in its place, with the keyboard back in it.
    void minimiseAndRestore(const QString& window) const {
        const QString where = display().xdotool({QStringLiteral("getwindowgeometry"), window});
        display().xdotool({QStringLiteral("windowminimize"), window});
        ASSERT_TRUE(waitUntil([&] {
            return display()
                .windowProperty(window, QStringLiteral("_NET_WM_STATE"))
                .contains(QLatin1String("_NET_WM_STATE_HIDDEN"));
        })) << focusedDescription();
        display().xdotool({QStringLiteral("windowactivate"), window});
        ASSERT_TRUE(waitUntil([&] {
            return display().focusedWindow() == window &&
                   display().xdotool({QStringLiteral("getwindowgeometry"), window}) == where;
        })) << focusedDescription();
    }

    std::unique_ptr<test::RunningProgram> program_;
    QString loginForm_;
    static std::unique_ptr<test::RealDisplay> display_;
};

std::unique_ptr<test::RealDisplay> RealDisplay::display_;

TEST_F(RealDisplay, ACashierSellsAnswersEveryBoxWithEnterAndPaysWithTheKeypad) {
    start();
    ASSERT_NO_FATAL_FAILURE(logIn());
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
    ASSERT_NO_FATAL_FAILURE(logIn());
    display().click(display().findWindow(Principal), 58, 52); // "Cad. Produtos"
    ASSERT_TRUE(waitFocus(QStringLiteral("Cadastro de Produtos"))) << focused().toStdString();
    const QString produtos = display().focusedWindow();
    // "Novo", the form's Enter chain from the category to the minimum stock, then "Confirmar Inclusão".
    display().click(produtos, 185, 22);
    display().keys({QStringLiteral("Down"), QStringLiteral("Return")}); // the category
    display().type(QStringLiteral("MACARRAO\r\r\r\r77\r12,90\r\r15\r\r\r5\r"));
    display().click(produtos, 588, 309); // "Confirmar Inclusão"
    ASSERT_TRUE(waitUntil([&] { return focused() == QStringLiteral("Confirmação"); }))
        << focused().toStdString();
    answerBoxesUntil(QStringLiteral("Cadastro de Produtos"));
    EXPECT_TRUE(waitUntil([&] {
        return valuePdv(QStringLiteral("select PRECOCOMPRA from produtos where CODPERS=77")) ==
               QLatin1String("12.9000");
    })) << queryPdv(QStringLiteral("select NOME, PRECOCOMPRA, PRECO from produtos")).join('|').toStdString()
        << " focused: " << focused().toStdString();
    EXPECT_EQ(valuePdv(QStringLiteral("select PRECO from produtos where CODPERS=77")),
              QStringLiteral("15.0000"));
}

TEST_F(RealDisplay, WindowsOpenedFromTheStayOnTopCashBookComeInFrontOfIt) {
    start();
    ASSERT_NO_FATAL_FAILURE(logIn());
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
    EXPECT_GT(stack.lastIndexOf(QStringLiteral("Movimentação Caixa")),
              stack.lastIndexOf(QStringLiteral("Livro Caixa")))
        << stack.join('|').toStdString();
    EXPECT_EQ(valuePdv(QStringLiteral("select STATUS from caixa")), QStringLiteral("F"));
}

TEST_F(RealDisplay, TheLoginRetypedAfterItsRefusalReplacesWhatWasTyped) {
    start();
    ASSERT_NO_FATAL_FAILURE(waitLoginForm());
    display().type(QStringLiteral("admin\r999\r"));
    // The refusal, a box with the login form's title; answered, the focus is back in the login.
    ASSERT_TRUE(waitFocusOther(QStringLiteral("Kolva"), loginForm_)) << focusedDescription();
    display().keys({QStringLiteral("Return")});
    ASSERT_NO_FATAL_FAILURE(logIn());
}

TEST_F(RealDisplay, ADateReachedByTheEnterChainTakesWhatIsTyped) {
    test::execPdv(
        QStringLiteral("insert into clientes (NOME,PESSOA,CPF,DATANASC,MONETARIO,LIMITECREDITO) values "
                       "('MARIA SILVA','FISICA','529.982.247-25','1990-02-01',0,0)"));
    start();
    ASSERT_NO_FATAL_FAILURE(logIn());
    const QString principal = display().findWindow(Principal);
    display().click(principal, 49, 7);                                  // the menu "Cadastro"
    display().keys({QStringLiteral("Down"), QStringLiteral("Return")}); // "Clientes"
    ASSERT_TRUE(waitFocus(QStringLiteral("Cadastro Clientes"))) << focusedDescription();
    const QString clientes = display().focusedWindow();
    // "Editar" on the customer listed, then Enter from the CPF through the RG and the name.
    display().click(clientes, 137, 22);
    display().keys({QStringLiteral("Return"), QStringLiteral("Return"), QStringLiteral("Return")});
    display().type(QStringLiteral("05031991"));
    display().keys({QStringLiteral("F11")});
    ASSERT_TRUE(waitFocus(QStringLiteral("Confirmação"))) << focusedDescription();
    display().keys({QStringLiteral("Return")});
    // "Cliente editado com sucesso!", under the window's own title.
    ASSERT_TRUE(waitFocusOther(QStringLiteral("Cadastro Clientes"), clientes)) << focusedDescription();
    display().keys({QStringLiteral("Return")});
    EXPECT_EQ(valuePdv(QStringLiteral("select DATANASC from clientes where NOME='MARIA SILVA'")),
              QStringLiteral("1991-03-05"));
}

TEST_F(RealDisplay, TheEndOfASaleAsksForThePrinterInFrontOfTheReceipt) {
    start();
    ASSERT_NO_FATAL_FAILURE(logIn());
    display().keys({QStringLiteral("F4")});
    ASSERT_TRUE(waitFocus(QStringLiteral("Dimensões"))) << focusedDescription();
    // The first item prints the opening of the sale and the item: two boxes.
    display().type(QStringLiteral("7891000100103\r"));
    answerPrinterBoxes(2, QStringLiteral("Dimensões"));
    // The rest paid with Enter, then Enter closes the sale: the receipt is built, and the
    // counter printer is not set up.
    display().keys({QStringLiteral("F4"), QStringLiteral("Return"), QStringLiteral("Return")});
    ASSERT_TRUE(waitFocus(QStringLiteral("Conf. Impressora Balcão"))) << focusedDescription();
    EXPECT_TRUE(stackedAbove(QStringLiteral("Conf. Impressora Balcão"), QStringLiteral("Cupom Não Fiscal")))
        << display().stackedTitles().join('|').toStdString();
    answerBoxesUntil(QStringLiteral("Cupom Não Fiscal"));
    EXPECT_TRUE(stackedAbove(QStringLiteral("Cupom Não Fiscal"), QStringLiteral("Configurações")))
        << display().stackedTitles().join('|').toStdString();
}

TEST_F(RealDisplay, TheMainWindowComesUpWithoutTakingTheKeyboardFromTheLogin) {
    start();
    ASSERT_NO_FATAL_FAILURE(waitLoginForm());
    // A user time of 0 tells the window manager not to give it the focus when it maps it (which
    // it would do for a moment, until the login form is activated again: keys typed then are lost).
    QString userTime;
    waitUntil([&] {
        userTime =
            display().windowProperty(display().findWindow(Principal), QStringLiteral("_NET_WM_USER_TIME"));
        return !userTime.isEmpty();
    });
    EXPECT_EQ(userTime.toStdString(), "_NET_WM_USER_TIME(CARDINAL) = 0");
    ASSERT_NO_FATAL_FAILURE(logIn());
}

TEST_F(RealDisplay, ASecondStartSaysSoInFrontOfTheFirstCopysLoginForm) {
    start();
    ASSERT_NO_FATAL_FAILURE(waitLoginForm());
    // Once the first copy has finished starting: the main window shown, the login form raised.
    ASSERT_TRUE(waitUntil([&] {
        return !display()
                    .xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), Principal})
                    .isEmpty();
    }));
    // The login form stays on top; the second copy's box, which has no window of its own
    // program under it, is still in front of it.
    program_->startSecondCopy();
    ASSERT_TRUE(waitFocus(QStringLiteral("Sistema Kolva"))) << focusedDescription();
    EXPECT_TRUE(stackedAbove(QStringLiteral("Sistema Kolva"), QStringLiteral("Kolva")))
        << display().stackedTitles().join('|').toStdString();
    display().keys({QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([&] { return program_->secondCopyEnded(); }));
    ASSERT_NO_FATAL_FAILURE(logIn());
}

// Localizar, the two lists and the buttons by Tab; Enter and Space press the focused button, whose
// keys never reach the window's barcode buffer.
TEST_F(RealDisplay, AStockEntryIsTypedAndConfirmedWithTheKeyboardOnly) {
    QString entrada;
    ASSERT_NO_FATAL_FAILURE(abreEntradaComArroz(entrada));
    // Into the pending list, on to "Quant." of its line.
    display().keys(
        {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Right"), QStringLiteral("Right")});
    display().type(QStringLiteral("3\r"));
    ASSERT_TRUE(waitUntil([&] {
        return valuePdv(QStringLiteral("select QUANT from entradaprod")) == "3.0000";
    })) << focusedDescription();
    // "Novo", then "Confirmar Operação": Enter asks, the question is answered No.
    display().keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Return")});
    ASSERT_TRUE(waitFocusOther(QStringLiteral("Entrada de Produtos"), entrada)) << focusedDescription();
    display().keys({QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([&] { return display().focusedWindow() == entrada; })) << focusedDescription();
    // The button keeps the focus: Space asks again, answered Yes, then the success box.
    display().keys({QStringLiteral("space")});
    ASSERT_TRUE(waitFocusOther(QStringLiteral("Entrada de Produtos"), entrada)) << focusedDescription();
    display().keys({QStringLiteral("Return")});
    ASSERT_TRUE(waitFocus(QStringLiteral("Entrada Produtos"))) << focusedDescription();
    display().keys({QStringLiteral("Return")});
    EXPECT_TRUE(
        waitUntil([&] { return valuePdv(QStringLiteral("select CONFIRMADO from entradaprod")) == "S"; }));
    EXPECT_EQ(valuePdv(QStringLiteral("select QUANT from produtos where COD=1")), QStringLiteral("13.0000"));
    EXPECT_EQ(valuePdv(QStringLiteral("select count(*) from entradaprod")), QStringLiteral("1"));
}

// A value too big for its column is refused in a box; answered, the cell is edited again and the
// value typed next is the cell's: in the stock entry's pending list and in the re-marking list.
TEST_F(RealDisplay, AfterARefusedCellTheNextValueTypedGoesIntoThatCell) {
    QString entrada;
    ASSERT_NO_FATAL_FAILURE(abreEntradaComArroz(entrada));
    display().click(entrada, 447, 73); // the line's "Cód.", then "Quant."
    display().keys({QStringLiteral("Right"), QStringLiteral("Right")});
    display().type(QStringLiteral("99999999999999\r"));
    ASSERT_TRUE(waitFocus(QStringLiteral("Entrada Produtos"))) << focusedDescription();
    display().keys({QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([&] { return display().focusedWindow() == entrada; })) << focusedDescription();
    display().type(QStringLiteral("5\r"));
    EXPECT_TRUE(waitUntil([&] {
        return valuePdv(QStringLiteral("select QUANT from entradaprod")) == "5.0000";
    })) << queryPdv(QStringLiteral("select COD, QUANT from entradaprod")).join('|').toStdString();
    EXPECT_EQ(valuePdv(QStringLiteral("select count(*) from entradaprod")), QStringLiteral("1"));

    display().click(display().findWindow(Principal), 115, 7); // the menu "Estoque"
    display().keys(
        {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}); // "Remarcação"
    ASSERT_TRUE(waitFocus(QStringLiteral("Remarcação de Preços"))) << focusedDescription();
    const QString remarcacao = display().focusedWindow();
    // The name search stands the list on ARROZ's "Remarcação"; Tab into the list.
    display().type(QStringLiteral("ARROZ"));
    display().keys({QStringLiteral("Tab")});
    display().type(QStringLiteral("99999999999999\r"));
    ASSERT_TRUE(waitFocus(QStringLiteral("Remarcação de Produtos"))) << focusedDescription();
    display().keys({QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([&] { return display().focusedWindow() == remarcacao; })) << focusedDescription();
    display().type(QStringLiteral("5\r"));
    EXPECT_TRUE(waitUntil([&] {
        return valuePdv(QStringLiteral("select REMARCAR from produtos where COD=1")) == "5.0000";
    })) << focusedDescription();
}

// A payable's description: Ctrl+Tab leaves it without changing the page, Tab leaves it without a tab
// character and reaches "Confirmar Inclusão", whose Enter stores what was typed.
TEST_F(RealDisplay, TabLeavesAPayablesDescriptionForItsConfirmButton) {
    test::execPdv(
        QStringLiteral("insert into favorecidos (NOME,PESSOA,TIPO,DEL) values ('SANEAGO','PJ','F','N');"));
    start();
    ASSERT_NO_FATAL_FAILURE(logIn());
    display().click(display().findWindow(Principal), 336, 7);           // the menu "Financeiro"
    display().keys({QStringLiteral("Down"), QStringLiteral("Return")}); // "Contas a Pagar e Receber"
    ASSERT_TRUE(waitFocus(QStringLiteral("Conta a pagar e receber"))) << focusedDescription();
    const QString contas = display().focusedWindow();
    display().click(contas, 191, 25); // the page "Contas a Pagar"
    display().click(contas, 61, 57);  // "Nova Conta"
    // Document, due date, payee, value and description by the Enter chain.
    display().type(QStringLiteral("123\r"));
    display().keys({QStringLiteral("Return"), QStringLiteral("Down"), QStringLiteral("Return")});
    display().type(QStringLiteral("50,00\rAGUA"));
    display().keys({QStringLiteral("ctrl+Tab"), QStringLiteral("shift+Tab"), QStringLiteral("Tab"),
                    QStringLiteral("Return")});
    EXPECT_TRUE(waitUntil([&] { return valuePdv(QStringLiteral("select count(*) from contas")) == "1"; }))
        << focusedDescription();
    EXPECT_EQ(queryPdv(QStringLiteral("select hex(DESCRICAO), NDOCUMENTO, VALOR from contas")),
              QStringList{QStringLiteral("41475541\t123\t50.0000")});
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
    ASSERT_NO_FATAL_FAILURE(logIn());
    display().keys({QStringLiteral("F4")}); // the open sale is resumed, its first row highlighted
    ASSERT_TRUE(waitFocus(QStringLiteral("Dimensões"))) << focusedDescription();
    display().click(display().focusedWindow(), 200, 214); // the second row of "Cupom Fiscal"
    display().keys({QStringLiteral("F5"), QStringLiteral("Return")});
    EXPECT_TRUE(waitUntil([&] { return itemCount() == 2; }));
    answerBoxesUntil(QStringLiteral("Dimensões"));
    EXPECT_EQ(queryPdv(QStringLiteral("select DESCRICAO from detmovimento order by COD")),
              (QStringList{QStringLiteral("ARROZ 5KG"), QStringLiteral("VINHO")}));
    EXPECT_EQ(valuePdv(QStringLiteral("select CODPROD from cancelamento")), QStringLiteral("2"));
    EXPECT_EQ(valuePdv(QStringLiteral("select QUANT from produtos where COD=2")), QStringLiteral("1.0000"));
}

// The sale screen asked for again from the main window: open behind it (reached with Alt+Tab),
// in the same mode and in the other one, minimised, or closed. Each time it ends maximised in front
// of the main window, with the keyboard, laid out at the size the window really has.
TEST_F(RealDisplay, TheSaleScreenAskedForAgainComesUpMaximisedInFrontAtItsRealSize) {
    start();
    ASSERT_NO_FATAL_FAILURE(logIn());
    display().keys({QStringLiteral("F4")});
    ASSERT_TRUE(waitFocus(QStringLiteral("Dimensões"))) << focusedDescription();
    QString fault;
    EXPECT_TRUE(waitUntil([&] { return (fault = saleScreenFault()).isEmpty(); })) << fault.toStdString();

    const struct {
        const char* left;
        QStringList leave;
        const char* key;
    } cases[] = {
        {"open behind the main window", {QStringLiteral("alt+Tab")}, "F4"},
        {"open behind the main window, asked for as a pre-sale", {QStringLiteral("alt+Tab")}, "F3"},
        {"minimised", {}, "F4"},
        {"closed", {QStringLiteral("alt+F4")}, "F3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        if (c.leave.isEmpty())
            display().xdotool({QStringLiteral("windowminimize"), saleScreen()});
        else
            display().keys(c.leave);
        ASSERT_TRUE(waitFocus(Principal)) << focusedDescription();
        display().keys({QString::fromLatin1(c.key)});
        EXPECT_TRUE(waitUntil([&] { return (fault = saleScreenFault()).isEmpty(); })) << fault.toStdString();
    }

    // The price look-up of F2 left open over it, the main window activated (the screen left open
    // behind it, or minimised): the look-up stays in front with the keyboard, the screen maximised
    // under it. What is typed then goes into the look-up, which adds the item and gives the
    // keyboard back to the screen.
    const QString lookUp = QStringLiteral("Consulta de Preço");
    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "the look-up over it, minimised"
                               : "the look-up over it, behind the main window");
        display().keys({QStringLiteral("F2")});
        ASSERT_TRUE(waitFocus(lookUp)) << focusedDescription();
        if (minimised) display().xdotool({QStringLiteral("windowminimize"), saleScreen()});
        display().xdotool({QStringLiteral("windowactivate"), display().findWindow(Principal)});
        ASSERT_TRUE(waitFocus(Principal)) << focusedDescription();
        display().keys({QStringLiteral("F4")});
        EXPECT_TRUE(waitUntil([&] { return (fault = saleScreenFault(lookUp)).isEmpty(); }))
            << fault.toStdString();
        if (!minimised) {
            display().keys({QStringLiteral("Escape")});
            EXPECT_TRUE(waitUntil([&] { return (fault = saleScreenFault()).isEmpty(); }))
                << fault.toStdString();
        }
    }
    display().type(QStringLiteral("ARR\r\r"));
    EXPECT_TRUE(waitUntil([&] { return itemCount() == 1; })) << focusedDescription();
    answerPrinterBoxes(2, QStringLiteral("Dimensões")); // the sale's opening and its item
    EXPECT_TRUE(waitUntil([&] { return (fault = saleScreenFault()).isEmpty(); })) << fault.toStdString();
    EXPECT_EQ(queryPdv(QStringLiteral("select DESCRICAO from detmovimento")),
              QStringList{QStringLiteral("ARROZ 5KG")});
}

// Windows of three kinds minimised by the window manager and restored: each is as it was left,
// and goes on from there. The products register keeps the new product's typed name and description,
// the movement report its hours and its export panel, the price look-up of F2 its search and the
// sale it adds to.
TEST_F(RealDisplay, AWindowRestoredFromMinimisedIsTheWindowAsItWasLeft) {
    test::execPdv(QStringLiteral(
        "insert into clientes (NOME,PESSOA,MONETARIO,LIMITECREDITO) values ('MARIA SILVA','FISICA',0,0);"
        "insert into movimento (DATAHORA,ABERTO,USUARIO,CODCAIXA,MAQUINA,TIPO,CODCLI,VALOR,VALORPAGO) values "
        "(concat(curdate(),' 09:00:00'),'N',1,1,'CAIXA01','V',1,11,11),"
        "(concat(curdate(),' 15:00:00'),'N',1,1,'CAIXA01','V',1,22,22);"));
    start();
    ASSERT_NO_FATAL_FAILURE(logIn());
    const QString principal = display().findWindow(Principal);

    // "Novo", a category, the name and the description typed; the rest typed after the restore.
    display().click(principal, 58, 52); // "Cad. Produtos"
    ASSERT_TRUE(waitFocus(QStringLiteral("Cadastro de Produtos"))) << focusedDescription();
    const QString produtos = display().focusedWindow();
    display().click(produtos, 185, 22);
    display().keys({QStringLiteral("Down"), QStringLiteral("Return")});
    display().type(QStringLiteral("MACARRAO\rMASSA"));
    ASSERT_NO_FATAL_FAILURE(minimiseAndRestore(produtos));
    display().type(QStringLiteral("\r\r\r77\r12,90\r\r15\r\r\r5\r"));
    display().click(produtos, 588, 309); // "Confirmar Inclusão"
    ASSERT_TRUE(waitFocus(QStringLiteral("Confirmação"))) << focusedDescription();
    answerBoxesUntil(QStringLiteral("Cadastro de Produtos"));
    EXPECT_TRUE(waitUntil([&] {
        return !queryPdv(QStringLiteral("select NOME from produtos where CODPERS=77")).isEmpty();
    })) << focusedDescription();
    EXPECT_EQ(queryPdv(QStringLiteral("select NOME, DESCRICAO, PRECO from produtos where CODPERS=77")),
              QStringList{QStringLiteral("MACARRAO\tMASSA\t15.0000")});
    display().click(produtos, 442, 22); // "Sair"
    ASSERT_TRUE(waitFocus(Principal)) << focusedDescription();

    // The hours typed, the list shown, the export panel open; after the restore "PDF" exports the
    // sales of those hours.
    display().click(principal, 639, 52); // "Rel. Movimento"
    ASSERT_TRUE(waitFocus(QStringLiteral("Realatório de Movimentação"))) << focusedDescription();
    const QString movimento = display().focusedWindow();
    for (const auto& [x, hora] : {std::pair{254, "1200"}, std::pair{526, "1600"}}) {
        display().click(movimento, x, 22);
        display().keys({QStringLiteral("Home")});
        display().type(QString::fromLatin1(hora));
    }
    display().click(movimento, 136, 577); // "Visualizar"
    display().click(movimento, 308, 577); // "Exportar"
    ASSERT_NO_FATAL_FAILURE(minimiseAndRestore(movimento));
    display().click(movimento, 374, 539); // "PDF"
    ASSERT_TRUE(waitFocus(QStringLiteral("Relatório Movimentos"))) << focusedDescription();
    display().keys({QStringLiteral("Return")});
    const QStringList pdfs = QDir(program_->home()).entryList({QStringLiteral("RELMOV_*.PDF")});
    ASSERT_EQ(pdfs.size(), 1) << pdfs.join('|').toStdString();
    QProcess pdftotext;
    pdftotext.start(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QDir(program_->home()).filePath(pdfs[0]), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString pdf = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(pdf.contains(QLatin1String("15:00:00")) && !pdf.contains(QLatin1String("09:00:00")))
        << pdf.toStdString();
    display().click(movimento, 948, 577); // "Sair"
    ASSERT_TRUE(waitFocus(Principal)) << focusedDescription();

    // The look-up of F2 with a search typed: after the restore, Enter and Enter add the product
    // found to the sale.
    display().keys({QStringLiteral("F4")});
    ASSERT_TRUE(waitFocus(QStringLiteral("Dimensões"))) << focusedDescription();
    display().keys({QStringLiteral("F2")});
    ASSERT_TRUE(waitFocus(QStringLiteral("Consulta de Preço"))) << focusedDescription();
    const QString lookUp = display().focusedWindow();
    display().type(QStringLiteral("ARR"));
    ASSERT_NO_FATAL_FAILURE(minimiseAndRestore(lookUp));
    display().keys({QStringLiteral("Return"), QStringLiteral("Return")});
    EXPECT_TRUE(waitUntil([&] { return itemCount() == 1; })) << focusedDescription();
    EXPECT_EQ(queryPdv(QStringLiteral("select DESCRICAO from detmovimento")),
              QStringList{QStringLiteral("ARROZ 5KG")});
}

} // namespace
} // namespace kolva
