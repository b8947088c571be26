// The cancellations report against a real server: the period ends at the start of its last
// minute, the user filter by the chosen user's login (apostrophe included), ordering, the total,
// outputs made from the items, and the counter text.
#include "kolva/reports/TfrmRelCancelamentos.h"
#include "kolva/reports/TfrmRelatorioTermicoGeral.h"
#include "kolva/reports/rel_cancelamentos.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/shell_app.h"
#include "tests/support/venda_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::reports;
using namespace kolva::test;
using text::Currency;

namespace {

// Seeds one user, one product, four cancelled items and three reversed sales. Each test builds it
// right after resetting the database, so the rows start from an empty state. joana keeps the user
// code that addUser returns.
struct Fixture {
    int joana;
    Fixture() {
        // Cancellations store the login JDAVILA in USUARIO, and the update below gives the same
        // user the display name JOANA D'AVILA. Choosing that name in the window must therefore
        // filter by the login.
        joana = addUser(testDb(), "JDAVILA", "1", "USUARIO", nullptr);
        db::Query(testDb(), "update senhas set NOME=:N where COD=:C")
            .bind("N", "JOANA D'AVILA")
            .bind("C", joana)
            .exec();
        const int p = addProduto(testDb(), {1, "7890000000017", "AGUA MINERAL", 2.5});
        auto item = [&](const char* quando, double quant, double valor, const char* usuario) {
            db::Query(testDb(), "insert into cancelamento (CODPROD, QUANT, VALOR, TIPO, DATA, USUARIO) "
                                "values (:P, :Q, :V, 'I', :D, :U)")
                .bind("P", p)
                .bind("Q", quant)
                .bind("V", valor)
                .bind("D", QString::fromLatin1(quando))
                .bind("U", QString::fromLatin1(usuario))
                .exec();
        };
        // The items at 00:00:00, 12:00:00 and 23:59:00 fall in a period ending at 23:59, but the
        // one at 23:59:30 does not. So the totals below are 5 + 2.5 + 2.5 = 10 for all users and 5
        // + 2.5 = 7.5 for JDAVILA.
        item("2017-08-01 00:00:00", 2, 5, "JDAVILA");
        item("2017-08-01 12:00:00", 1, 2.5, "ADMIN");
        item("2017-08-01 23:59:00", 1, 2.5, "JDAVILA");
        item("2017-08-01 23:59:30", 9, 99, "JDAVILA"); // after the start of the last minute
        // Every reversed sale shares the sale time 2017-07-30. The period is matched on
        // DATACANCEL, which is bound from the argument, and VALORPAGO repeats the value.
        auto mov = [&](int cod, const char* quando, double valor, const char* usuario) {
            db::Query(testDb(),
                      "insert into movcancelados (CODMOVANTIGO, DATAHORA, VALOR, DESCONTO, TROCO, "
                      "VALORPAGO, USUARIO, DATACANCEL) values (:C, '2017-07-30 10:00:00', :V, 0, 0, :V, "
                      ":U, :D)")
                .bind("C", cod)
                .bind("V", valor)
                .bind("U", QString::fromLatin1(usuario))
                .bind("D", QString::fromLatin1(quando))
                .exec();
        };
        mov(10, "2017-08-01 09:00:00", 30, "JDAVILA");
        mov(11, "2017-08-01 08:00:00", 20, "ADMIN");
        // Reversed on the next day, so it falls outside the period and movements total 30 + 20 =
        // 50.
        mov(12, "2017-08-02 00:00:00", 50, "ADMIN");
    }
};

} // namespace

TEST(Cancelamentos, ListsTotalsAndText) {
    TestDatabase::instance().reset();
    Fixture f;
    const QString ini = "2017/08/01 00:00", fim = "2017/08/01 23:59";
    auto itens = Cancelamentos::ler(testDb(), TipoCancelamento::Itens, ini, fim, {}, false);
    EXPECT_EQ(itens.lista->rowCount(), 3);
    EXPECT_EQ(itens.total, Currency(10));
    itens = Cancelamentos::ler(testDb(), TipoCancelamento::Itens, ini, fim, "JDAVILA", false);
    EXPECT_EQ(itens.lista->rowCount(), 2);
    EXPECT_EQ(itens.total, Currency(7.5));
    auto movs = Cancelamentos::ler(testDb(), TipoCancelamento::Movimentos, ini, fim, {}, false);
    ASSERT_EQ(movs.lista->rowCount(), 2);
    // Code 11 comes first because it was reversed at 08:00, before code 10 at 09:00, even though
    // it was inserted later.
    EXPECT_EQ(movs.lista->value(0, movs.lista->column("CODMOVANTIGO")).toInt(), 11); // by reversal time
    EXPECT_EQ(movs.total, Currency(50));
    // With the final flag set, the first row is expected to belong to ADMIN.
    movs = Cancelamentos::ler(testDb(), TipoCancelamento::Movimentos, ini, fim, {}, true);
    EXPECT_EQ(movs.lista->value(0, movs.lista->column("USUARIO")).toString(), "ADMIN");

    // An end equal to the start keeps only the midnight item, 2 units for 5,00, so the body holds
    // exactly one entry.
    const auto one =
        Cancelamentos::ler(testDb(), TipoCancelamento::Itens, ini, "2017/08/01 00:00", {}, false);
    ThermalReportFrame frame;
    const QString rule(42, '-');
    // Each item takes two lines, product with quantity and value, then date and login, between
    // rules of 42 dashes. Lines end in CR LF, and the bounds are passed already formatted and then
    // padded into the header lines.
    const QString expected = "Data/Hora Inicial: 01/08/2017 00:00       \r\n"
                             "Data/Hora Final:   01/08/2017 00:00       \r\n" +
                             rule +
                             "\r\n"
                             " PRODUTO                 QUANT   VALOR\r\n"
                             " DATAHORA              USUARIO\r\n" +
                             rule +
                             "\r\n"
                             " AGUA MINERAL               2     5,00\r\n"
                             " 01/08/2017 00:00      JDAVILA     \r\n" +
                             rule + "\r\n";
    EXPECT_EQ(
        cancelamentosThermalBody(frame, "01/08/2017 00:00", "01/08/2017 00:00", *one.lista).toStdString(),
        expected.toStdString());
}

TEST(Cancelamentos, WindowFiltersByTheChosenUsersLoginAndPrintsTheItems) {
    TestDatabase::instance().reset();
    FakeDialogs dialogs;
    ShellApp shell;
    // The thermal form is kept so the test can read its text after btTermica is clicked.
    auto* termica = shell.app->addForm(std::make_unique<TfrmRelatorioTermicoGeral>());
    auto* w = shell.app->addForm(std::make_unique<TfrmRelCancelamentos>());
    shell.app->settings().write("RETRAIRIMPRESSORA", "0");
    shell.app->settings().write("LINHASRODAPEIMPRESSORA", "0");
    Fixture f;
    w->showForm();
    EXPECT_TRUE(w->rdoMovimentos->isChecked());
    w->cboDataIni->setDate(QDate(2017, 8, 1));
    w->cboDataFim->setDate(QDate(2017, 8, 1));
    // Chosen by display name, this should give a single row: movement 10, the 30 reversed by
    // JDAVILA. ADMIN's 20 is left out.
    w->cbUsuarios->setCurrentIndex(w->cbUsuarios->findText("JOANA D'AVILA"));
    w->btVisualizar->click();
    ASSERT_EQ(w->lista().lista->rowCount(), 1);
    EXPECT_EQ(w->lblSomaValorTotal->text(), "R$ 30,00");
    // the counter text of the type "Movimentos" lists the items of the same period and user
    w->btTermica->click();
    ASSERT_TRUE(w->itens());
    // Two items are listed, JDAVILA's at 00:00 and at 23:59. The one at 23:59:30 stays out, as in
    // the first test.
    EXPECT_EQ(w->itens()->rowCount(), 2);
    EXPECT_TRUE(termica->text().contains(" 01/08/2017 23:59      JDAVILA")) << termica->text().toStdString();
}
