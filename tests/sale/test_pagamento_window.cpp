// The payment screen as a cashier works it: keys, keypad, payments grid, the finish with the
// receipt or the NFC-e file, and a look at the screen at 1366x768.
#include "kolva/platform/print/print_sink.h"
#include "kolva/platform/system/keystate.h"
#include "kolva/sale/TfrmCupomNaoFiscal.h"
#include "kolva/sale/TfrmPDV.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/nfce_fixture.h"
#include "tests/support/shell_app.h"
#include "tests/support/venda_fixture.h"
#include <QDir>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;

namespace {

// Stands in for the keyboard state the screen reads: SetUp installs it, and only Shift can ever
// read as down, and only while down is set.
class Shift : public sys::KeyState {
public:
    // Any other virtual key, and Shift while down is false, reads as up.
    bool isDown(int vk) const override { return down && (vk == sys::vk::Shift); }
    bool down = false;
};

// Each test gets a freshly reset database with fiscal settings and a card type, a shell with the
// sale and receipt forms, an ADMIN login, an open cash register, a counter printer and two
// products.
class PagamentoWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting first keeps rows written by earlier tests out of this one.
        TestDatabase::instance().reset();
        configFiscal(testDb());
        // Tests find this type by its name, Cartão, which lists first on the screen.
        addTipoPagamento(testDb(), QStringLiteral("Cartão"), 0, 3, "11.222.333/0001-44", "01", 30, "N", 0x70);
        shell = std::make_unique<ShellApp>();
        // The forms are moved into the app; the fixture keeps only raw pointers to them, which
        // live as long as the shell.
        pdv = shell->app->addForm(std::make_unique<TfrmPDV>());
        cupom = shell->app->addForm(std::make_unique<TfrmCupomNaoFiscal>());
        shell->createMain()->show();
        shell->login("ADMIN", "123");
        // If login fails, the message lists every dialog text joined by '|', and the assert stops
        // the test.
        ASSERT_TRUE(shell->inicial->isEnabled()) << dialogs.texts().join('|').toStdString();
        abreCaixa(testDb());
        impressoraBalcao(shell->app->settings());
        addProduto(testDb(), {1, "7890000000017", "AGUA MINERAL", 2.5});
        addProduto(testDb(), {2, "7890000000024", "PAO DE QUEIJO", 1.25});
        // Installed after the shell exists; TearDown removes it before the fixture, and with it
        // this object, is destroyed.
        sys::setKeyState(&shift);
        // Clearing here means dialogs.texts() holds only what the test itself caused, so
        // texts().last() is the test's own message.
        dialogs.clear();
    }
    void TearDown() override {
        // Order matters: the key state goes first, the raw form pointer is dropped, then the shell
        // is destroyed along with the forms it owns.
        sys::setKeyState(nullptr);
        pdv = nullptr;
        shell.reset();
    }
    // Two waters at 2,50 and one bread at 1,25 give a 6,25 sale, the total that the tests below
    // check; F4 then opens the payment panel.
    void abre(bool podeDeixarConta = false) {
        shell->session().PodeDeixarConta = podeDeixarConta;
        // The screen is reached through the start screen's button, as a cashier would open it, not
        // by showing the form directly.
        shell->inicial->btPDVCaixa->click();
        ASSERT_TRUE(pdv->isVisible());
        scan("7890000000017");
        scan("7890000000017");
        scan("7890000000024");
        key(Qt::Key_F4);
        ASSERT_TRUE(pdv->panelPagamento->isVisible());
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        // Keys go to the sale form itself, so it is the form's own key handling that is tested.
        QTest::keyClick(pdv, static_cast<Qt::Key>(k), m);
    }
    // Each character becomes one keypad key, so "1,5" sends keypad 1, keypad comma and keypad 5.
    void teclado(const QString& valor) {
        for (QChar c : valor)
            key(c == ',' ? Qt::Key_Comma : Qt::Key_0 + (c.unicode() - '0'), Qt::KeypadModifier);
    }
    void scan(const QString& code) {
        // Typing the code and pressing Return is how a barcode reader feeds the screen.
        QTest::keyClicks(pdv, code);
        key(Qt::Key_Return);
    }
    QString tipoAtual() const {
        auto* item = pdv->listPagamentos->currentItem();
        // Returns the full stored name in UserRole+1, not the shown text, and returns an empty
        // string when the current row is not selected; this is how the tests see that the focus
        // has moved to the discounts.
        return item && item->isSelected() ? item->data(Qt::UserRole + 1).toString() : QString();
    }
    QVariant mov(const db::Sql& sql) { return scalar(testDb(), sql); }

    FakeDialogs dialogs;
    // Collects print jobs instead of printing them; the automatic printing test clears it and then
    // checks that a job arrived.
    print::CaptureSink sink{{"BALCAO"}, "BALCAO"};
    Shift shift;
    std::unique_ptr<ShellApp> shell;
    TfrmPDV* pdv = nullptr;
    TfrmCupomNaoFiscal* cupom = nullptr;
};

} // namespace

TEST_F(PagamentoWindow, OpensOnF4WithTheFirstTypeAndTheSumsAndEscGoesBack) {
    abre();
    EXPECT_FALSE(pdv->ParteTras->isVisible());
    EXPECT_EQ(pdv->focusWidget(), pdv->edPagDisplayValor);
    EXPECT_EQ(tipoAtual(), QStringLiteral("Cartão"));
    // 6,25 = 2 × 2,50 + 1,25; with no discount and no payment, the amount left equals the products
    // total.
    EXPECT_EQ(pdv->lbPagTotalProd->text(), "6,25");
    EXPECT_EQ(pdv->lbPagTotalRestante->text(), "6,25");
    EXPECT_EQ(pdv->lbPagDescontos->text(), "0,00");
    EXPECT_EQ(pdv->lbPagamento->text(), "PAGAMENTO");
    key(Qt::Key_Escape);
    EXPECT_FALSE(pdv->panelPagamento->isVisible());
    EXPECT_TRUE(pdv->ParteTras->isVisible());
    // Esc only leaves the payment panel; the movement stays open ('S').
    EXPECT_EQ(mov("select ABERTO from movimento").toString(), "S");
}

TEST_F(PagamentoWindow, TypesAreChosenByArrowsFunctionKeysAndStoredShortcuts) {
    abre();
    // Cartão (F1 by its stored shortcut and first by ORDEM), Dinheiro, Cheque; Conta hidden.
    ASSERT_EQ(pdv->listPagamentos->count(), 3);
    // Up from the first of the three rows wraps around to the last one, Cheque.
    key(Qt::Key_Up);
    EXPECT_EQ(tipoAtual(), "Cheque");
    key(Qt::Key_Down);
    EXPECT_EQ(tipoAtual(), QStringLiteral("Cartão"));
    key(Qt::Key_F3);
    EXPECT_EQ(tipoAtual(), "Cheque");
    key(Qt::Key_F10);
    // F10 moves to the discounts list, so no payment type stays selected and the current type code
    // is 0.
    EXPECT_EQ(tipoAtual(), "");
    EXPECT_EQ(pdv->listDescontos->currentRow(), 0);
    EXPECT_EQ(pdv->venda().CodTipoPagAtual, 0);
    key(Qt::Key_F2);
    EXPECT_EQ(tipoAtual(), "Dinheiro");
    // Picking a type again takes the selection away from the discounts list.
    EXPECT_FALSE(pdv->listDescontos->currentItem() && pdv->listDescontos->currentItem()->isSelected());
    // The stored shortcut wins over the position.
    db::Query(testDb(), "update tipospagamento set ORDEM=9 where NOME like 'Cart%'").exec();
    db::Query(testDb(), "update tipospagamento set ATALHO=0x73 where NOME='Dinheiro'").exec();
    key(Qt::Key_F4);
    EXPECT_EQ(tipoAtual(), "Dinheiro");
    key(Qt::Key_F1);
    EXPECT_EQ(tipoAtual(), QStringLiteral("Cartão"));
    // F11 moves the discount selection down one row.
    key(Qt::Key_F11);
    EXPECT_EQ(pdv->listDescontos->currentRow(), 1);
    // Main-keyboard digits do not type amounts; keypad digits and its decimal key do.
    key(Qt::Key_5);
    EXPECT_EQ(pdv->edPagDisplayValor->text(), "");
    teclado("1,5");
    EXPECT_EQ(pdv->edPagDisplayValor->text(), "1,5");
    // A single Backspace clears the whole "1,5", not just its last character.
    key(Qt::Key_Backspace);
    EXPECT_EQ(pdv->edPagDisplayValor->text(), "");
}

TEST_F(PagamentoWindow, TheListShowsEachTypeWithItsKeyAndTheNameCutTo22) {
    db::Query(testDb(), "update tipospagamento set ATALHOREAL='F1' where NOME=:N")
        .bind("N", QStringLiteral("Cartão"))
        .exec();
    addTipoPagamento(testDb(), QStringLiteral("Cartão de Crédito Parcelado Loja"), 5, 3, {}, {});
    db::Query(testDb(), "update tipospagamento set ATALHOREAL='F5' where ORDEM=5").exec();
    abre();
    QStringList mostrados, nomes;
    for (int i = 0; i < pdv->listPagamentos->count(); ++i) {
        mostrados << pdv->listPagamentos->item(i)->text();
        nomes << pdv->listPagamentos->item(i)->data(Qt::UserRole + 1).toString();
    }
    // "Cartão de Crédito Parc" is the first 22 characters of the name; a type with no ATALHOREAL
    // shows its name alone, with no key part.
    EXPECT_EQ(mostrados, QStringList({QStringLiteral("Cartão - (F1)"), "Dinheiro", "Cheque",
                                      QStringLiteral("Cartão de Crédito Parc - (F5)")}));
    EXPECT_EQ(nomes.last(), QStringLiteral("Cartão de Crédito Parcelado Loja"));
}

TEST_F(PagamentoWindow, TheAccountTypeIsReachableOnlyWithThePermission) {
    abre(true);
    QStringList vistos;
    // Four Down presses with wraparound visit every row of a four-row list, so Conta must turn up
    // if it is listed at all.
    for (int i = 0; i < 4; ++i) {
        key(Qt::Key_Down);
        vistos << tipoAtual();
    }
    EXPECT_TRUE(vistos.contains("Conta"));
    key(Qt::Key_Escape);
    shell->session().PodeDeixarConta = false;
    // Hiding the form lets abre reopen it through the start button under the new permission.
    pdv->hide();
    abre(false);
    vistos.clear();
    for (int i = 0; i < 4; ++i) {
        key(Qt::Key_Down);
        vistos << tipoAtual();
    }
    EXPECT_FALSE(vistos.contains("Conta"));
}

TEST_F(PagamentoWindow, CashierPaysWithTwoTypesAndADiscountAndGetsTheReceipt) {
    abre();
    key(Qt::Key_F10);
    teclado("10");
    key(Qt::Key_Return);
    // The 10 typed in the discounts acts as a percentage: 10% of 6,25 is 0,625, shown as 0,63,
    // which leaves 6,25 − 0,63 = 5,62.
    EXPECT_EQ(pdv->lbPagDescontos->text(), "0,63");
    EXPECT_EQ(pdv->lbPagTotalRestante->text(), "5,62");
    key(Qt::Key_F1); // Cartão
    teclado("2");
    pdv->btPagEnter->click();
    key(Qt::Key_F2); // Dinheiro, by the keypad buttons
    // The on-screen buttons 1 then 0 type the same "10" as the keypad does.
    pdv->btPagNumero[1]->click();
    pdv->btPagNumero[0]->click();
    key(Qt::Key_Return);
    EXPECT_EQ(pdv->gridBalcaoPagamentos->model()->rowCount(), 2);
    // The cash row shows only the part it covers, 5,62 − 2,00 = 3,62; the change is 12,00 − 5,62 =
    // 6,38.
    EXPECT_EQ(pdv->gridBalcaoPagamentos->model()->index(1, 1).data().toString(), "3,62");
    EXPECT_EQ(pdv->lbTroco->text(), "6,38");
    EXPECT_EQ(pdv->lbPagTotalPago->text(), "12,00");
    // A double click deletes that payment; the cash is given again.
    const QModelIndex linha = pdv->gridBalcaoPagamentos->model()->index(1, 0);
    // The signal is emitted directly, just as a real double click on the cash row would emit it.
    emit pdv->gridBalcaoPagamentos->doubleClicked(linha);
    EXPECT_EQ(pdv->gridBalcaoPagamentos->model()->rowCount(), 1);
    EXPECT_EQ(pdv->lbPagTotalRestante->text(), "3,62");
    teclado("10");
    key(Qt::Key_Return);
    key(Qt::Key_F12);
    EXPECT_FALSE(pdv->panelPagamento->isVisible());
    EXPECT_EQ(pdv->panelVenda->text(), "Venda Fechada");
    EXPECT_EQ(
        mov("select concat(ABERTO,'|',VALOR,'|',VALORPAGO,'|',DESCONTO,'|',TROCO) from movimento").toString(),
        "N|6.2500|12.0000|0.6300|6.3800");
    EXPECT_TRUE(cupom->isVisible());
    EXPECT_TRUE(cupom->text().contains("AGUA MINERAL")) << cupom->text().toStdString();
    // Under the default fiscal model, the sale gets the non-fiscal receipt and no NFC-e code.
    EXPECT_TRUE(mov("select CODNFCE from movimento").isNull());
    // The next sale starts on the item screen.
    scan("7890000000024");
    // Scanning after the finish opens exactly one new movement.
    EXPECT_EQ(mov("select count(*) from movimento where ABERTO='S'").toInt(), 1);
}

TEST_F(PagamentoWindow, ShiftWithTipoF2GivesTheNfceFileAndEnterOnNothingLeftFinishes) {
    shell->app->startup().IniModeloFiscal = "NFCE";
    shell->app->startup().IniCaminhoCupomFiscal = QDir(shell->app->programFolder()).filePath("emissor/");
    shell->app->startup().IniTipoF = "2";
    abre();
    key(Qt::Key_F2);
    // Enter with an empty display records the whole remainder, 6,25, on Dinheiro.
    key(Qt::Key_Return); // records the remainder
    EXPECT_EQ(pdv->lbPagTotalRestante->text(), "0,00");
    key(Qt::Key_5, Qt::KeypadModifier);
    key(Qt::Key_Return);
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("Não é possivel adicionar valores, já ultrapassou o subtotal do pedido!"));
    key(Qt::Key_Backspace);
    // Shift is held only around this Enter; the screen sees it through the fake key state.
    shift.down = true;
    key(Qt::Key_Return); // nothing left: finishes
    shift.down = false;
    EXPECT_FALSE(pdv->panelPagamento->isVisible());
    EXPECT_FALSE(cupom->isVisible());
    EXPECT_EQ(mov("select CODNFCE from movimento").toInt(), 1);
    const QByteArray nota =
        leArquivo(QDir(shell->app->programFolder()).filePath("emissor/0000000000001.txt"));
    EXPECT_TRUE(nota.contains("\r\nW02|0.00|0.00|0.00|0.00|6.25|0.00|0.00|0.00|")) << nota.toStdString();
    EXPECT_TRUE(nota.endsWith("YA01|01|6.25|\r\n"));
}

TEST_F(PagamentoWindow, AutomaticPrintingPrintsTheReceiptWithoutShowingIt) {
    shell->session().ImprimeAutoAtivo = true;
    abre();
    // Clearing after abre means only jobs sent by the finish are counted.
    sink.clear();
    key(Qt::Key_Return);
    // The first Enter records the remainder; the second, with nothing left, finishes the sale
    // without Shift or F12.
    key(Qt::Key_Return);
    EXPECT_FALSE(pdv->panelPagamento->isVisible());
    EXPECT_FALSE(cupom->isVisible());
    ASSERT_FALSE(sink.jobs().isEmpty());
    EXPECT_EQ(mov("select ABERTO from movimento").toString(), "N");
}

// "TIPOF=" 1 routes the sale to the NFC-e, which another model does not write: no document at all.
TEST_F(PagamentoWindow, ASaleRoutedToTheNfceGetsNoDocumentUnderAnotherModel) {
    shell->app->startup().IniModeloFiscal = "SAT";
    shell->app->startup().IniCaminhoCupomFiscal = QDir(shell->app->programFolder()).filePath("emissor/");
    shell->app->startup().IniTipoF = "1";
    abre();
    key(Qt::Key_Return);
    key(Qt::Key_F12);
    EXPECT_EQ(mov("select ABERTO from movimento").toString(), "N");
    EXPECT_FALSE(cupom->isVisible());
    // The emitter folder is never even created, and the sale still closes as 'N'.
    EXPECT_FALSE(QDir(shell->app->programFolder()).exists("emissor"));
    EXPECT_TRUE(mov("select CODNFCE from movimento").isNull());
}

// The sale on screen was finished by another session with the same station name: the payment
// typed here is refused, said, and the screen starts afresh; so is a scanned item, which a second
// scan then sells in a new sale.
TEST_F(PagamentoWindow, ASaleFinishedElsewhereTakesNothingAndTheScreenStartsAfresh) {
    abre();
    const int cod = mov("select COD from movimento").toInt();
    // Closes the same COD through a second connection, as another station would; the connection
    // closes when the lambda ends.
    const auto fecha = [&] {
        std::unique_ptr<db::Connection> b = TestDatabase::instance().openAnother(QStringLiteral("sessaoB"));
        db::Query(*b, "update movimento set ABERTO='N', VALOR=6.25 where COD=:C").bind("C", cod).exec();
    };
    fecha();
    const QString finalizada = QStringLiteral("A venda %1 já foi finalizada em outra sessão.\r").arg(cod);
    const QString afresh = QStringLiteral("\rA tela foi preparada para uma nova venda.");
    // The expected box is registered before the payment is typed; expectAllUsed at the end checks
    // that both boxes were shown.
    dialogs.expectBox(ui::DialogKind::Warning,
                      finalizada + QStringLiteral("O pagamento não foi gravado.") + afresh);
    teclado("5,00");
    key(Qt::Key_Enter, Qt::KeypadModifier);
    // The refused payment leaves no row in pagamentos.
    EXPECT_EQ(mov("select count(*) from pagamentos").toInt(), 0);
    EXPECT_FALSE(pdv->panelPagamento->isVisible());
    EXPECT_TRUE(pdv->ParteTras->isVisible());
    EXPECT_EQ(pdv->panelVenda->text(), "Venda Fechada");

    // The same again while items are scanned: the item is said not added, and a second scan sells it.
    key(Qt::Key_Escape);
    scan("7890000000017");
    // The first scan after Esc starts a new sale, so VendaAtual is no longer 0.
    const int nova = pdv->venda().VendaAtual;
    ASSERT_NE(nova, 0);
    const auto fechaNova = [&] {
        std::unique_ptr<db::Connection> b = TestDatabase::instance().openAnother(QStringLiteral("sessaoB"));
        db::Query(*b, "update movimento set ABERTO='N' where COD=:C").bind("C", nova).exec();
    };
    fechaNova();
    dialogs.expectBox(ui::DialogKind::Warning,
                      QStringLiteral("A venda %1 já foi finalizada em outra sessão.\r").arg(nova) +
                          QStringLiteral("O item PAO DE QUEIJO não foi adicionado.") + afresh);
    scan("7890000000024");
    // Only one bread row belongs to a closed sale, the one from abre; the refused scan wrote none
    // to the second sale.
    EXPECT_EQ(
        mov("select count(*) from detmovimento where CODMOV in (select COD from movimento where ABERTO='N') "
            "and CODPROD=(select COD from produtos where NOME='PAO DE QUEIJO')")
            .toInt(),
        1); // only the first sale's
    // After the refusal the screen holds no sale, so the next scan has to open a new one.
    EXPECT_EQ(pdv->venda().VendaAtual, 0);
    scan("7890000000024");
    EXPECT_NE(pdv->venda().VendaAtual, 0);
    // The new sale holds only the bread from the second scan.
    EXPECT_EQ(scalar(testDb(), "select count(*) from detmovimento where CODMOV=:C",
                     {{"C", pdv->venda().VendaAtual}})
                  .toInt(),
              1);
    dialogs.expectAllUsed();
}

TEST_F(PagamentoWindow, ScreenshotAt1366x768) {
    const QByteArray out = qgetenv("KOLVA_SCREENSHOT_DIR");
    // The picture is taken only when a target folder is given; otherwise the test is skipped.
    if (out.isEmpty()) GTEST_SKIP() << "KOLVA_SCREENSHOT_DIR not set";
    abre();
    pdv->showNormal();
    pdv->resize(1366, 768);
    // The short wait lets the resized window lay itself out before it is grabbed.
    QTest::qWait(50);
    key(Qt::Key_F1);
    teclado("2");
    key(Qt::Key_Return);
    key(Qt::Key_F2);
    // The cash amount is typed but not entered, so the picture shows one recorded card payment and
    // a filled display.
    teclado("5,5");
    pdv->grab().save(QDir(QString::fromLocal8Bit(out)).filePath("pagamento.png"));
}
