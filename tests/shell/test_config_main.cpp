/*
 * Tests that saving a page of the settings window reaches the rest of the logged-in program: the
 * main window's title and its copy of config, the session switches, the days field and the sale
 * screen. The fixture builds the main window, adds the settings and sale forms and logs in. Each
 * test then shows the settings form, picks a page, edits its widgets and saves with confirmar. The
 * sale screen holds its own copy of config: while it is shown a save reaches it, but once it is
 * closed the copy is only reloaded when the screen is shown again.
 */
#include "kolva/platform/print/print_sink.h"
#include "kolva/sale/TfrmPDV.h"
#include "kolva/shell/TfrmConfig.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/shell_app.h"
#include "tests/support/venda_fixture.h"
#include <gtest/gtest.h>

using namespace kolva;
using shell::ConfigPage;

namespace {

// The settings window as the program wires it: no hooks, the logged-in session and the main window.
class ConfigInProgram : public ::testing::Test {
protected:
    void SetUp() override {
        test::TestDatabase::instance().reset();
        shell.createMain();
        frm = shell.app->addForm(std::make_unique<TfrmConfig>());
        pdv = shell.app->addForm(std::make_unique<TfrmPDV>());
        // Login comes last and must leave the main window enabled; otherwise every click in the
        // tests would go to a disabled program.
        shell.login(QStringLiteral("ADMIN"), QStringLiteral("123"));
        ASSERT_TRUE(shell.inicial->isEnabled());
    }
    // Queues a yes for any confirmation the page asks before it saves, then presses the button
    // that saves the current page.
    void confirmar() {
        dialogs.answer(true);
        frm->btCadCli->click();
    }

    test::FakeDialogs dialogs;
    test::ShellApp shell;
    TfrmConfig* frm = nullptr;
    TfrmPDV* pdv = nullptr;
};

TEST_F(ConfigInProgram, SavingDadosRenamesTheMainWindow) {
    frm->showForm();
    frm->showPage(ConfigPage::Dados);
    frm->edEmpresa->setText(QStringLiteral("MERCADO D'ÁGUA"));
    confirmar();
    EXPECT_TRUE(shell.inicial->windowTitle().endsWith(QStringLiteral(" - MERCADO D'ÁGUA")))
        << shell.inicial->windowTitle().toStdString();
    // The main window's own copy of config is reloaded, not only its title.
    EXPECT_EQ(shell.inicial->QueryConfig.str(QStringLiteral("EMPRESA")), QStringLiteral("MERCADO D'ÁGUA"));
}

TEST_F(ConfigInProgram, SavingGeralSwitchesTheLoggedInSessionAndTheDaysField) {
    frm->showForm();
    frm->showPage(ConfigPage::Geral);
    frm->cbEstoque->setCurrentIndex(frm->cbEstoque->findText(QStringLiteral("SIM")));
    frm->cbZerarContador->setCurrentIndex(frm->cbZerarContador->findText(QStringLiteral("SIM")));
    frm->seNumDias->setValue(25);
    confirmar();
    const shell::Session& s = shell.session();
    EXPECT_TRUE(s.ControleEstoque);
    EXPECT_TRUE(s.ZerarContadorAtivo);
    EXPECT_EQ(shell.inicial->edQuantDias->text(), QStringLiteral("25"));
}

TEST_F(ConfigInProgram, SavingCuponsReloadsTheMainWindowsCopy) {
    frm->showForm();
    frm->showPage(ConfigPage::Cupons);
    frm->edMsgRodapeCupom->setText(QStringLiteral("VOLTE SEMPRE"));
    confirmar();
    EXPECT_EQ(shell.inicial->QueryConfig.str(QStringLiteral("MSGRODAPECUPOM")),
              QStringLiteral("VOLTE SEMPRE"));
}

// The sale screen reads `config` when it is shown; a header message and a shop name saved while it
// shows are on the opening block of its next sale.
TEST_F(ConfigInProgram, CuponsAndDadosReachTheNextSaleOfAShowingSaleScreen) {
    // The sink takes every print job while it is in scope; its only queue, BALCAO, is also the
    // default one.
    print::CaptureSink sink{{QStringLiteral("BALCAO")}, QStringLiteral("BALCAO")};
    settings::StationSettings& s = shell.app->settings();
    // Printing is switched on with no retract and no footer lines, so selling the first item
    // prints the sale's opening block to the sink.
    s.write(QStringLiteral("ATIVARIMPRESSORA"), QStringLiteral("S"));
    s.write(QStringLiteral("IMPRESSORA"), QStringLiteral("0"));
    s.write(QStringLiteral("FABIMPRESSORA"), QStringLiteral("EPSON"));
    s.write(QStringLiteral("RETRAIRIMPRESSORA"), QStringLiteral("0"));
    s.write(QStringLiteral("LINHASRODAPEIMPRESSORA"), QStringLiteral("0"));
    // A register must be open and the product must exist before the sale screen is opened and
    // sells.
    test::abreCaixa(shell.app->db());
    test::addProduto(shell.app->db(), {1, "7890000000017", "AGUA MINERAL", 2.5});
    shell.inicial->btPDVCaixa->click();
    ASSERT_TRUE(pdv->isVisible());

    frm->showForm();
    frm->showPage(ConfigPage::Cupons);
    frm->edMsgCabecalhoCupom->setText(QStringLiteral("OFERTA DO DIA"));
    frm->cbMostrarNomeEmpresa->setChecked(true);
    frm->cbImprimeItem->setChecked(true);
    confirmar();
    frm->showPage(ConfigPage::Dados);
    frm->edEmpresa->setText(QStringLiteral("MERCADO NOVO"));
    confirmar();

    QTest::keyClicks(pdv, "7890000000017");
    QTest::keyClick(pdv, Qt::Key_Return);
    ASSERT_EQ(pdv->venda().itens().size(), 1);
    ASSERT_FALSE(sink.jobs().isEmpty());
    // The first job is the sale's opening block; both saves were made after the screen was shown
    // and must still appear in it.
    const QByteArray abertura = sink.jobs().first().data;
    EXPECT_TRUE(abertura.contains("DOCUMENTO NAO FISCAL")) << abertura.toStdString();
    EXPECT_TRUE(abertura.contains("OFERTA DO DIA\r\n")) << abertura.toStdString();
    EXPECT_TRUE(abertura.contains("MERCADO NOVO\r\n")) << abertura.toStdString();
}

TEST_F(ConfigInProgram, GeralAndEtiquetasReachTheSaleScreenWhileItShows) {
    for (const char* nome : {"RETRAIRIMPRESSORA", "LINHASRODAPEIMPRESSORA"})
        shell.app->settings().write(QString::fromLatin1(nome), QStringLiteral("0"));
    test::abreCaixa(shell.app->db());
    test::addProduto(shell.app->db(), {1, "7890000000017", "AGUA MINERAL", 2.5});
    shell.inicial->btPDVCaixa->click();
    ASSERT_TRUE(pdv->isVisible());
    QTest::keyClicks(pdv, "7890000000017");
    QTest::keyClick(pdv, Qt::Key_Return);
    ASSERT_EQ(pdv->venda().itens().size(), 1);

    // Cancelling now asks for a supervisor: the item stays until one authorises.
    frm->showForm();
    frm->showPage(ConfigPage::Geral);
    // Turning SENHACANCELAR on while the sale screen shows: F5 then Return must leave the item in
    // the sale and its detmovimento row in place, because a supervisor is now asked for.
    frm->cbSolicitarSenhaCancel->setChecked(true);
    confirmar();
    QTest::keyClick(pdv, Qt::Key_F5);
    ASSERT_TRUE(pdv->panelConfirmaPreVenda->isVisible());
    QTest::keyClick(pdv, Qt::Key_Return);
    EXPECT_EQ(pdv->venda().itens().size(), 1);
    EXPECT_EQ(test::scalar(shell.app->db(), "select count(*) from detmovimento").toInt(), 1);
    QTest::keyClick(pdv, Qt::Key_Escape);

    frm->showPage(ConfigPage::Etiquetas);
    frm->cbEtiquetaPeso->setCurrentIndex(frm->cbEtiquetaPeso->findText(QStringLiteral("Preço")));
    confirmar();
    // "Preço" is stored as "T" and reaches the copy of the screen that is shown.
    EXPECT_EQ(pdv->venda().QueryConfig().str(QStringLiteral("ETIQUETAPESO")), QStringLiteral("T"));

    // A hidden screen keeps its copy until it is shown again.
    pdv->close();
    frm->showPage(ConfigPage::Geral);
    frm->cbSolicitarSenhaCancel->setChecked(false);
    confirmar();
    EXPECT_EQ(pdv->venda().QueryConfig().str(QStringLiteral("SENHACANCELAR")), QStringLiteral("S"));
    shell.inicial->btPDVCaixa->click();
    EXPECT_EQ(pdv->venda().QueryConfig().str(QStringLiteral("SENHACANCELAR")), QStringLiteral("N"));
}

} // namespace
