#include "kolva/shell/TfrmConfig.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/shell_app.h"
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
        shell.login(QStringLiteral("ADMIN"), QStringLiteral("123"));
        ASSERT_TRUE(shell.inicial->isEnabled());
    }
    void confirmar() {
        dialogs.answer(true);
        frm->btCadCli->click();
    }

    test::FakeDialogs dialogs;
    test::ShellApp shell;
    TfrmConfig* frm = nullptr;
};

TEST_F(ConfigInProgram, SavingDadosRenamesTheMainWindow) {
    frm->showForm();
    frm->showPage(ConfigPage::Dados);
    frm->edEmpresa->setText(QStringLiteral("MERCADO D'ÁGUA"));
    confirmar();
    EXPECT_TRUE(shell.inicial->windowTitle().endsWith(QStringLiteral(" - MERCADO D'ÁGUA")))
        << shell.inicial->windowTitle().toStdString();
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

} // namespace
