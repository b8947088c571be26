// The main window opens the catalogue windows from its menu and button; log-off closes them.
#include "kolva/registers/TfrmCategoriaProdutos.h"
#include "kolva/registers/TfrmProdutos.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/shell_app.h"
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;

namespace {

TEST(CatalogueMenu, EntriesAndButtonShowTheWindowsAndLogOffClosesThem) {
    TestDatabase::instance().reset();
    FakeDialogs dialogs;
    auto shell = std::make_unique<ShellApp>();
    auto* main = shell->createMain();
    auto* produtos = shell->app->addForm(std::make_unique<TfrmProdutos>());
    auto* categorias = shell->app->addForm(std::make_unique<TfrmCategoriaProdutos>());
    main->show();
    shell->login("ADMIN", "123");
    ASSERT_TRUE(main->isEnabled());

    main->action("menuCategoriaProduto")->trigger();
    EXPECT_TRUE(categorias->isVisible());
    EXPECT_EQ(categorias->StatusBar1->currentMessage(), "Total Cadastrado(a)s: 0");
    main->action("menuProdutos")->trigger();
    EXPECT_TRUE(produtos->isVisible());
    EXPECT_EQ(produtos->windowTitle(), "Cadastro de Produtos");
    produtos->btSair->click();
    EXPECT_FALSE(produtos->isVisible());
    main->btCadProdutos->click();
    EXPECT_TRUE(produtos->isVisible());

    main->menuTrocaUsuario->trigger();
    EXPECT_FALSE(produtos->isVisible());
    EXPECT_FALSE(categorias->isVisible());
    shell.reset();
}

} // namespace
