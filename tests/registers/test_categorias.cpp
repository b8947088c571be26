// The categories window: adding and renaming by name (deleted names count), the click that
// switches a category on and off, the soft delete, and writes that go to the loaded row.
#include "kolva/platform/db/query.h"
#include "kolva/registers/TfrmCategoriaProdutos.h"
#include "kolva/registers/categorias.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_app.h"
#include "tests/support/testdb.h"
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace kolva;
using kolva::test::scalar;
using kolva::test::testDb;
using kolva::ui::DialogKind;

namespace {

// Inserts a category without going through the window. del "S" creates one that is already
// soft-deleted.
int addCategoria(const QString& nome, const QString& del = QStringLiteral("N")) {
    db::Query q(testDb(), "insert into categprod (NOME, DEL) values (:NOME, :DEL)");
    q.bind("NOME", nome).bind("DEL", del).exec();
    return static_cast<int>(q.lastInsertId());
}

QString nomeDe(int cod) {
    return scalar(testDb(), "select NOME from categprod where COD=:COD", {{"COD", cod}}).toString();
}
QString delDe(int cod) {
    return scalar(testDb(), "select DEL from categprod where COD=:COD", {{"COD", cod}}).toString();
}
// Counts every row, deleted ones included, so a soft delete leaves the total unchanged.
int total() {
    return scalar(testDb(), "select count(*) from categprod").toInt();
}

class Categorias : public ::testing::Test {
protected:
    // Two categories exist before the window opens: active BEBIDAS and deleted ANTIGA. Both are
    // listed, because the list keeps deleted categories.
    void SetUp() override {
        kolva::test::TestDatabase::instance().reset();
        bebidas = addCategoria("BEBIDAS");
        antiga = addCategoria("ANTIGA", "S");
        app = std::make_unique<kolva::test::TestApp>();
        form = std::make_unique<TfrmCategoriaProdutos>();
        form->showForm();
    }
    void TearDown() override { dialogs.expectAllUsed(); }
    // The click on the name cell is what toggles the category's DEL and loads it, as
    // AClickSwitchesTheCategoryAndLoadsItForRenaming shows.
    void clica(int cod) {
        const int row = form->lista().rowOfKey(cod);
        ASSERT_GE(row, 0);
        const QRect r =
            form->gridProdutos->visualRect(form->lista().index(row, TfrmCategoriaProdutos::colNome));
        QTest::mouseClick(form->gridProdutos->viewport(), Qt::LeftButton, {}, r.center());
    }
    // clear() followed by key presses, so the typed text passes through the field's key handling.
    void digitaNome(const QString& nome) {
        form->edNome->clear();
        QTest::keyClicks(form->edNome, nome);
    }

    kolva::test::FakeDialogs dialogs;
    std::unique_ptr<kolva::test::TestApp> app;
    std::unique_ptr<TfrmCategoriaProdutos> form;
    int bebidas = 0;
    int antiga = 0;
};

// The status bar count includes the deleted category, and ANTIGA's box is shown unchecked.
TEST_F(Categorias, ListShowsEveryCategoryWithItsActiveBoxAndTheCount) {
    EXPECT_EQ(form->lista().rowCount(), 2);
    EXPECT_EQ(form->StatusBar1->currentMessage(), "Total Cadastrado(a)s: 2");
    const auto ativo = [&](int cod) {
        return form->lista()
            .index(form->lista().rowOfKey(cod), TfrmCategoriaProdutos::colAtivo)
            .data(Qt::CheckStateRole);
    };
    EXPECT_EQ(ativo(bebidas), Qt::Checked);
    EXPECT_EQ(ativo(antiga), Qt::Unchecked);
    // The grid does not edit: the box is read-only.
    EXPECT_FALSE(form->lista().flags(form->lista().index(0, TfrmCategoriaProdutos::colAtivo)) &
                 Qt::ItemIsUserCheckable);
    EXPECT_EQ(form->Modo, "INCLUIR");
}

// The cases run in order on the same form. Refusals (empty name, a name already used, a deleted
// name) keep the total at 2. "No" to the confirmation keeps 2, and "yes" inserts, giving 3. An
// empty titulo marks the confirmation question, whose caption is empty.
TEST_F(Categorias, ConfirmInIncluirModeAsATable) {
    struct Case {
        const char* digitado;
        std::optional<bool> resposta; // the confirmation's answer; none when it must not be asked
        const char* ultimoTexto;
        const char* titulo;
        int totalDepois;
    };
    const Case cases[] = {
        {"", std::nullopt, "Preencher o campo NOME!", "Cadastro", 2},
        {"bebidas", std::nullopt, "NOME existente no banco de dados!", "Cadastro", 2},
        {"antiga", std::nullopt, "NOME existente no banco de dados!", "Cadastro", 2}, // deleted names count
        {"d'ouro", false, "Deseja Confirmar a Inclusão?", "", 2},
        {"d'ouro", true, "Categoria Inclusa com Sucesso", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digitado);
        // Clearing before each case makes last() refer only to this case's dialogs.
        dialogs.clear();
        digitaNome(QString::fromUtf8(c.digitado));
        if (c.resposta) dialogs.answer(*c.resposta);
        // A non-empty caption means a refusal, which must appear as a Warning with the expected
        // text.
        if (*c.titulo) dialogs.expectBox(DialogKind::Warning, QString::fromUtf8(c.ultimoTexto));
        QTest::keyClick(form->edNome, Qt::Key_Return);
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.ultimoTexto));
        EXPECT_EQ(dialogs.last().caption, QString::fromUtf8(c.titulo));
        EXPECT_EQ(total(), c.totalDepois);
    }
    // Typed in small letters, stored in capitals, with its apostrophe.
    EXPECT_EQ(scalar(testDb(), "select count(*) from categprod where NOME=:N and DEL='N'", {{"N", "D'OURO"}})
                  .toInt(),
              1);
    EXPECT_EQ(form->Modo, "INCLUIR");
    EXPECT_TRUE(form->edNome->text().isEmpty());
    EXPECT_EQ(form->StatusBar1->currentMessage(), "Total Cadastrado(a)s: 3");
}

// The first click flips BEBIDAS from N to S and loads it for renaming. The second click flips it
// back to N, and neither click shows a dialog.
TEST_F(Categorias, AClickSwitchesTheCategoryAndLoadsItForRenaming) {
    clica(bebidas);
    EXPECT_EQ(delDe(bebidas), "S");
    EXPECT_EQ(form->Modo, "ALTERAR");
    EXPECT_EQ(form->edNome->text(), "BEBIDAS");
    EXPECT_EQ(form->btConfCateg->text(), "Confirmar Alteração");
    clica(bebidas);
    EXPECT_EQ(delDe(bebidas), "N");
    EXPECT_TRUE(dialogs.shown().empty());
}

// Each case clicks FRIOS twice so it ends active and loaded, then btNovoClick returns the form to
// INCLUIR. The deleted name ANTIGA still blocks a rename. The unchanged name is not refused: it is
// confirmed and written again. FRIOS stays active after every case.
TEST_F(Categorias, RenameRulesAsATable) {
    const int frios = addCategoria("FRIOS");
    form->btNovoClick();
    struct Case {
        const char* digitado;
        std::optional<bool> resposta;
        const char* ultimoTexto;
        const char* nomeDepois;
    };
    const Case cases[] = {
        {"ANTIGA", std::nullopt, "NOME existente no banco de dados!", "FRIOS"},
        {"FRIOS", true, "Categoria Alterada com Sucesso", "FRIOS"}, // unchanged: asked and rewritten
        {"COPO D'AGUA", false, "Deseja Confirmar a Alteração?", "FRIOS"},
        {"COPO D'AGUA", true, "Categoria Alterada com Sucesso", "COPO D'AGUA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digitado);
        dialogs.clear();
        clica(frios); // off
        clica(frios); // on again, loaded
        digitaNome(QString::fromUtf8(c.digitado));
        if (c.resposta) dialogs.answer(*c.resposta);
        // Cases without an answer are refusals and must raise a Warning.
        if (!c.resposta) dialogs.expectBox(DialogKind::Warning, QString::fromUtf8(c.ultimoTexto));
        form->btConfCateg->click();
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.ultimoTexto));
        // Only the refusal's caption is checked here.
        if (QString::fromUtf8(c.ultimoTexto).startsWith("NOME")) {
            EXPECT_EQ(dialogs.last().caption, "Alteração de Cadastro");
        }
        EXPECT_EQ(nomeDe(frios), QString::fromUtf8(c.nomeDepois));
        EXPECT_EQ(delDe(frios), "N");
        form->btNovoClick();
    }
}

// Clicking ANTIGA activates and loads it. Typing "BEB" then moves the current row to BEBIDAS, but
// the rename must still go to ANTIGA, the loaded category.
TEST_F(Categorias, RenameAfterTheSearchMovedTheGridGoesToTheLoadedCategory) {
    clica(antiga); // now active, loaded
    QTest::keyClicks(form->edBuscaNome, "BEB");
    const int atual = form->gridProdutos->currentIndex().row();
    ASSERT_EQ(form->lista().key(atual), bebidas);
    digitaNome("VELHA");
    dialogs.answer(true);
    form->btConfCateg->click();
    EXPECT_EQ(nomeDe(antiga), "VELHA");
    EXPECT_EQ(nomeDe(bebidas), "BEBIDAS");
}

// Delete acts on the row made current with setCurrentIndex. "No" writes nothing. "Yes" sets DEL
// 'S' and the row stays listed, so there are still 2 rows.
TEST_F(Categorias, DeleteSetsDelOnTheSelectedRowAndKeepsItListed) {
    form->gridProdutos->setCurrentIndex(form->lista().index(form->lista().rowOfKey(bebidas), 1));
    dialogs.answer(false);
    form->btExcluir->click();
    EXPECT_EQ(delDe(bebidas), "N");
    dialogs.answer(true);
    form->btExcluir->click();
    // The question is the second-to-last dialog, just before the success message.
    EXPECT_EQ(dialogs.shown().at(dialogs.shown().size() - 2).kind, DialogKind::Question);
    EXPECT_EQ(dialogs.last().text, "Deletado com Sucesso");
    EXPECT_EQ(delDe(bebidas), "S");
    EXPECT_EQ(form->lista().rowCount(), 2);
}

// With no rows, the handlers are called directly because there is no cell to click. None of them
// shows a dialog or leaves INCLUIR.
TEST_F(Categorias, HandlersOnAnEmptyListDoNothing) {
    db::Query(testDb(), "delete from categprod").exec();
    form->btNovoClick();
    form->btExcluir->click();
    form->gridProdutosClickCell(0);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(form->Modo, "INCLUIR");
}

// BEBIDAS is hard-deleted after it was loaded, so the rename matches no row. An Error saying "não
// existe mais" appears. The total drops to 1 only because of the delete.
TEST_F(Categorias, RenamingACategoryRemovedByAnotherStationWritesNothingAndSaysSo) {
    clica(bebidas);
    db::Query(testDb(), "delete from categprod where NOME='BEBIDAS'").exec();
    digitaNome("REFRIGERANTES");
    dialogs.answer(true);
    dialogs.expectBox(DialogKind::Error);
    form->btConfCateg->click();
    EXPECT_EQ(dialogs.last().kind, DialogKind::Error);
    EXPECT_TRUE(dialogs.last().text.contains("não existe mais")) << dialogs.last().text.toStdString();
    EXPECT_EQ(total(), 1);
    EXPECT_EQ(form->Modo, "ALTERAR"); // the form keeps what was typed
}

// Two connections compete for the name. The first holds categorias::TravaNome while a thread on a
// second connection calls incluiCategoria("LATICINIOS"). resultado starts at -1, so after 300 ms a
// value of -1 means the call has not returned. The first connection then inserts the name. Once it
// leaves the block, the second call returns NomeExistente, and exactly one row remains.
TEST(CategoriasDuasEstacoes, TheNameTestWaitsForAnotherStationsWriteAndThenRefusesTheName) {
    kolva::test::TestDatabase::instance().reset();
    auto primeira = kolva::test::TestDatabase::instance().openAnother("estacao1");
    std::atomic<int> resultado{-1};
    std::thread segunda;
    {
        // The block ends right after the insert, so trava is destroyed only once LATICINIOS is
        // written.
        db::NamedLock trava(*primeira, categorias::TravaNome);
        segunda = std::thread([&] {
            auto c = kolva::test::TestDatabase::instance().openAnother("estacao2");
            // The thread opens its own connection. Resultado is stored as int so it fits the
            // atomic.
            resultado = int(categorias::incluiCategoria(*c, "LATICINIOS"));
        });
        QThread::msleep(300);
        EXPECT_EQ(resultado.load(), -1); // still waiting
        db::Query(*primeira, "insert into categprod (NOME) values ('LATICINIOS')").exec();
    }
    // Joining before the final reads guarantees the thread's result is set.
    segunda.join();
    EXPECT_EQ(resultado.load(), int(categorias::Resultado::NomeExistente));
    EXPECT_EQ(scalar(testDb(), "select count(*) from categprod where NOME='LATICINIOS'").toInt(), 1);
}

} // namespace
