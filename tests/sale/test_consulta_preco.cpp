// The price lookups: searching as typed, adding from the sale screen, the price check.
#include "kolva/sale/TfrmConsultaPreco.h"
#include "kolva/sale/TfrmPDV.h"
#include "kolva/sale/TfrmPrecoProduto.h"
#include "kolva/sale/consulta_preco.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/shell_app.h"
#include "tests/support/venda_fixture.h"
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;
using sale::ModoConsulta;

namespace {

// Each test starts from a reset database with a logged-in shell, the lookup, price-check and sale
// forms registered, the register open, printing switched off and a small catalogue whose names and
// codes exercise wildcards, prefixes and the deleted flag.
class ConsultaPreco : public ::testing::Test {
protected:
    void SetUp() override {
        TestDatabase::instance().reset();
        shell = std::make_unique<ShellApp>();
        // The forms are registered with the app, which owns them, so the shell's F2, F5 and F6
        // keys can find them; the fixture keeps only raw pointers.
        pdv = shell->app->addForm(std::make_unique<TfrmPDV>());
        preco = shell->app->addForm(std::make_unique<TfrmPrecoProduto>());
        consulta = shell->app->addForm(std::make_unique<TfrmConsultaPreco>());
        shell->createMain()->show();
        shell->login("ADMIN", "123");
        // If login leaves the main window disabled, the failure message lists every dialog text
        // shown so far, joined by '|'.
        ASSERT_TRUE(shell->inicial->isEnabled()) << dialogs.texts().join('|').toStdString();
        // The sale screen adds items only while the register is open; one test closes it to get
        // the "Caixa Fechado" refusal.
        abreCaixa(testDb());
        auto& s = shell->app->settings();
        // Printing is off so adding items during these tests never starts a print job.
        s.write("ATIVARIMPRESSORA", "N");
        s.write("RETRAIRIMPRESSORA", "0");
        s.write("LINHASRODAPEIMPRESSORA", "0");
        // The tests below show what these values mean: own code 10, a stock of 100, a wholesale
        // price of 2,00 and a wholesale minimum of 6 units.
        agua = addProduto(testDb(), {10, "7890000000017", "AGUA MINERAL", 2.5, 100, "UN", 2.0, 6});
        addProduto(testDb(), {101, "7890000000024", "AGUA TONICA", 4.0});
        // A KG product with a stock of 3 and a price of 40. The lookup asks for its quantity in
        // grams.
        queijo = addProduto(testDb(), {12, "7890000000031", "QUEIJO MINAS", 40.0, 3, "KG"});
        // Names beginning with "50%", "500", "5_0" and an apostrophe check that "%", "_" and
        // quotes in the typed text are matched literally.
        addProduto(testDb(), {1000, "7890000000048", "50% OFF BISCOITO", 3.0});
        addProduto(testDb(), {2, "7890000000055", "500 G ARROZ", 6.0});
        addProduto(testDb(), {3, "7890000000062", "PAO D'AGUA", 0.5});
        addProduto(testDb(), {4, "7890000000079", "5_0 MISTERIO", 1.0});
        // Marked DEL='S' after insertion: the lookup's searches must skip it, but the price check
        // still finds it by barcode.
        const int apagado = addProduto(testDb(), {5, "7890000000086", "AGUA APAGADA", 9.0});
        db::Query(testDb(), "update produtos set DEL='S' where COD=:C").bind("C", apagado).exec();
        // Clears dialogs raised during setup so each test sees only its own.
        dialogs.clear();
    }
    void TearDown() override {
        // The pointer is cleared before the shell, which owns the form, is destroyed.
        pdv = nullptr;
        shell.reset();
    }
    // Returns only the product names, in the order consultaProdutos returns them.
    QStringList nomes(ModoConsulta modo, const QString& texto) {
        QStringList r;
        for (const auto& p : sale::consultaProdutos(testDb(), modo, texto))
            r << p.NOME;
        return r;
    }
    void key(QWidget* w, int k) { QTest::keyClick(w, static_cast<Qt::Key>(k)); }
    int count(const db::Sql& sql) { return scalar(testDb(), sql).toInt(); }

    FakeDialogs dialogs;
    std::unique_ptr<ShellApp> shell;
    TfrmPDV* pdv = nullptr;
    TfrmPrecoProduto* preco = nullptr;
    TfrmConsultaPreco* consulta = nullptr;
    int agua = 0, queijo = 0;
};

} // namespace

// Each case is one mode and one typed text with the names it must find. Name mode is a name
// prefix, so "5" finds three names while a bare "%" finds nothing. Code mode is an own-code
// prefix, so "1" finds 10, 101, 12 and 1000 but not 2, 3 or 4, and "01" or an 11-digit number
// finds nothing. Barcode mode needs the whole code after trimming, so a 12-digit prefix finds
// nothing.
TEST_F(ConsultaPreco, SearchesByNamePrefixOwnCodePrefixOrWholeBarcode) {
    struct Caso {
        ModoConsulta modo;
        const char* texto;
        QStringList esperado;
    };
    const Caso casos[] = {
        {ModoConsulta::Nome, "AGUA", {"AGUA MINERAL", "AGUA TONICA"}},
        {ModoConsulta::Nome, "50%", {"50% OFF BISCOITO"}},
        {ModoConsulta::Nome, "5_", {"5_0 MISTERIO"}},
        {ModoConsulta::Nome, "5", {"5_0 MISTERIO", "50% OFF BISCOITO", "500 G ARROZ"}},
        {ModoConsulta::Nome, "PAO D'", {"PAO D'AGUA"}},
        {ModoConsulta::Nome, "%", {}},
        {ModoConsulta::Nome, "", {}},
        {ModoConsulta::Codigo, "10", {"AGUA MINERAL", "AGUA TONICA", "50% OFF BISCOITO"}},
        {ModoConsulta::Codigo, "1", {"AGUA MINERAL", "AGUA TONICA", "QUEIJO MINAS", "50% OFF BISCOITO"}},
        {ModoConsulta::Codigo, "101", {"AGUA TONICA"}},
        {ModoConsulta::Codigo, "1%", {}},
        {ModoConsulta::Codigo, "01", {}},
        {ModoConsulta::Codigo, "99999999999", {}},
        {ModoConsulta::Barras, " 7890000000031 ", {"QUEIJO MINAS"}},
        {ModoConsulta::Barras, "789000000003", {}},
        {ModoConsulta::Barras, "7890000000086", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // Which of "_", "%" and "0" sorts first is the collation's business.
        QStringList achados = nomes(c.modo, QString::fromUtf8(c.texto)), esperado = c.esperado;
        achados.sort();
        esperado.sort();
        EXPECT_EQ(achados, esperado);
    }
    // Unsorted this time: with plain letters the search's own order is alphabetical by name.
    EXPECT_EQ(nomes(ModoConsulta::Nome, "AGUA"), QStringList({"AGUA MINERAL", "AGUA TONICA"}));
    // The price check ignores DEL.
    const auto p = sale::precoPorBarras(testDb(), "7890000000086");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->NOME, "AGUA APAGADA");
    // A barcode that matches nothing gives an empty optional rather than an error.
    EXPECT_FALSE(sale::precoPorBarras(testDb(), "1"));
}

// Runs EXPLAIN on queries shaped like the name and own-code searches and checks that each uses its
// index as a range scan.
TEST_F(ConsultaPreco, TheNameAndOwnCodeSearchesUseTheirIndexes) {
    // A catalogue big enough for the optimiser to prefer the index.
    for (int i = 0; i < 300; ++i)
        addProduto(testDb(), {2000 + i, QStringLiteral("78%1").arg(i, 11, 10, QLatin1Char('0')),
                              QStringLiteral("PRODUTO %1").arg(i), 1.0});
    db::Query nome(testDb(),
                   "explain select COD,CODPERS,NOME from produtos where (NOME like :T) and (TIPO='P') "
                   "and (DEL='N') order by NOME;");
    nome.bind("T", "AG%").exec();
    // "key" is the index the plan chose and "type" "range" means only a range of it is read, not
    // the whole table.
    EXPECT_EQ(nome.str("key"), "ix_produtos_nome");
    EXPECT_EQ(nome.str("type"), "range");
    db::Query codigo(testDb(),
                     "explain select COD,CODPERS,NOME from produtos where ((CODPERS=:A) or (CODPERS "
                     "between :B and :C)) and (TIPO='P') and (DEL='N') order by COD;");
    // The own-code shape pairs an exact value with the range of codes one digit longer: 1, then 10
    // to 19.
    codigo.bind("A", 1).bind("B", 10).bind("C", 19).exec();
    EXPECT_EQ(codigo.str("key"), "ix_produtos_codpers");
    EXPECT_EQ(codigo.str("type"), "range");
}

// With stock control on, F2 from the sale screen opens the lookup marked "PDV", and the quantity
// chosen there is added to the sale.
TEST_F(ConsultaPreco, FromTheSaleScreenTheQuantityAddsToTheSale) {
    shell->session().ControleEstoque = true;
    shell->inicial->btPDVCaixa->click();
    key(pdv, Qt::Key_F2);
    ASSERT_TRUE(consulta->isVisible());
    EXPECT_EQ(consulta->OrigemConsulta, "PDV");
    EXPECT_EQ(consulta->lbProcuraProduto->text(), "Nome Produto:");
    EXPECT_EQ(consulta->focusWidget(), consulta->edProcuraProd);

    // Weighed: grams typed, kilograms sold.
    QTest::keyClicks(consulta->edProcuraProd, "queijo");
    // Typed lowercase, shown uppercase.
    EXPECT_EQ(consulta->edProcuraProd->text(), "QUEIJO");
    EXPECT_EQ(consulta->lbUnidade->text(), "G");
    ASSERT_EQ(consulta->grdProdutos->model()->rowCount(), 1);
    key(consulta, Qt::Key_Return);
    // A weighed item's quantity starts at 0, while a UN item starts at 1.
    EXPECT_EQ(consulta->edQuantProd->text(), "0");
    EXPECT_EQ(consulta->focusWidget(), consulta->edQuantProd);
    // More than the stock: refused with the stock message.
    consulta->edQuantProd->setText("3500");
    dialogs.expectBox(ui::DialogKind::Warning,
                      QStringLiteral("Não existe produto em estoque!\rEstoque Atual: 3"));
    key(consulta, Qt::Key_Return);
    EXPECT_EQ(dialogs.last().caption, "Estoque Produto");
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Não existe produto em estoque!\rEstoque Atual: 3"));
    EXPECT_TRUE(consulta->edProcuraProd->text().isEmpty());
    EXPECT_EQ(count("select count(*) from detmovimento"), 0);
    QTest::keyClicks(consulta->edProcuraProd, "QUEIJO");
    key(consulta, Qt::Key_Return);
    // 1500 g gives QUANT 1.5 and PRECOPROD 1.5 × 40 = 60. The lookup then closes and drops its
    // "PDV" mark.
    consulta->edQuantProd->setText("1500");
    key(consulta, Qt::Key_Return);
    EXPECT_FALSE(consulta->isVisible());
    EXPECT_DOUBLE_EQ(scalar(testDb(), "select QUANT from detmovimento").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(scalar(testDb(), "select PRECOPROD from detmovimento").toDouble(), 60.0);
    EXPECT_EQ(pdv->panelTotalPagar->text(), "60,00");
    EXPECT_TRUE(consulta->OrigemConsulta.isEmpty());

    // F2 in the quantity edit changes the mode; a bad quantity is refused.
    key(pdv, Qt::Key_F2);
    QTest::keyClicks(consulta->edProcuraProd, "AGUA");
    // Down moves off the first row, but that choice is dropped when F2 switches to code mode and
    // the search starts again.
    key(consulta, Qt::Key_Down);
    key(consulta, Qt::Key_Return);
    EXPECT_EQ(consulta->edQuantProd->text(), "1");
    // A non-numeric quantity is refused with "Quantidade Inválida!" and nothing is added.
    consulta->edQuantProd->setText("x");
    key(consulta, Qt::Key_Return);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Quantidade Inválida!"));
    key(consulta, Qt::Key_F2);
    EXPECT_EQ(consulta->lbProcuraProduto->text(), QStringLiteral("Código Produto:"));
    EXPECT_EQ(consulta->focusWidget(), consulta->edProcuraProd);
    QTest::keyClicks(consulta->edProcuraProd, "101");
    // "101" matches only AGUA TONICA, not 1000, because 1000 does not begin with "101".
    ASSERT_EQ(consulta->grdProdutos->model()->rowCount(), 1);
    key(consulta, Qt::Key_Return);
    // The first Return picks the row and the second accepts the default quantity of 1, so the
    // total is 60 + 4 = 64,00 over two rows.
    key(consulta, Qt::Key_Return);
    EXPECT_EQ(pdv->gridClientes->model()->rowCount(), 2);
    EXPECT_EQ(pdv->panelTotalPagar->text(), "64,00");

    // With the register closed meanwhile nothing is added and the lookup stays.
    db::Query(testDb(), "update caixa set STATUS='F'").exec();
    key(pdv, Qt::Key_F2);
    QTest::keyClicks(consulta->edProcuraProd, "AGUA M");
    key(consulta, Qt::Key_Return);
    key(consulta, Qt::Key_Return);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Caixa Fechado, Abrir Caixa para Continuar!"));
    EXPECT_TRUE(consulta->isVisible());
    EXPECT_EQ(count("select count(*) from detmovimento"), 2);
    key(consulta, Qt::Key_Escape);
    db::Query(testDb(), "update caixa set STATUS='A'").exec();

    // Nothing found: "Produto não selecionado".
    key(pdv, Qt::Key_F2);
    QTest::keyClicks(consulta->edProcuraProd, "ZZZ");
    key(consulta, Qt::Key_Return);
    key(consulta, Qt::Key_Return);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Produto não selecionado"));
    EXPECT_EQ(consulta->focusWidget(), consulta->edProcuraProd);
    key(consulta, Qt::Key_Escape);
    EXPECT_FALSE(consulta->isVisible());
}

// Backspace from the emptied quantity goes back to the end of the search, unselected, so the
// next Backspace takes one character off; so too when every arrival of the focus selects.
TEST_F(ConsultaPreco, BackspaceBackIntoTheSearchErasesOneCharacterAtATime) {
    // An application-wide filter that selects all the text of any line edit gaining focus. It
    // returns false so the focus event still reaches the edit.
    struct SelecionaSempre : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::FocusIn)
                if (auto* edit = qobject_cast<QLineEdit*>(watched)) edit->selectAll();
            return false;
        }
    };
    addProduto(testDb(), {20, "7890000000093", "REFRIGERANTE COLA", 6.0});
    shell->inicial->btPDVCaixa->click();
    key(pdv, Qt::Key_F2);
    // Waits until focus has actually reached the search edit before sending keys to whatever holds
    // focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == consulta->edProcuraProd; }));
    // Keys go to the widget that really holds focus, so the test follows the form's own focus
    // moves.
    auto tecla = [](int k) { QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(k)); };
    // The first pass relies on the form's own selection handling; the second adds the select-all
    // filter to show that the form still leaves the search unselected.
    for (const bool seleciona : {false, true}) {
        SCOPED_TRACE(seleciona ? "every focus selects" : "the program's own selection");
        SelecionaSempre filtro;
        if (seleciona) qApp->installEventFilter(&filtro);
        tecla(Qt::Key_F1); // a fresh search by name
        ASSERT_EQ(QApplication::focusWidget(), consulta->edProcuraProd);
        QTest::keyClicks(QApplication::focusWidget(), "refri");
        tecla(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), consulta->edQuantProd);
        EXPECT_EQ(consulta->edQuantProd->text(), "1");
        // The first Backspace empties the quantity and keeps the focus there.
        tecla(Qt::Key_Backspace);
        EXPECT_EQ(consulta->edQuantProd->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), consulta->edQuantProd);
        // Only a Backspace in an already empty quantity returns to the search, with the cursor
        // after all 5 characters.
        tecla(Qt::Key_Backspace);
        ASSERT_EQ(QApplication::focusWidget(), consulta->edProcuraProd);
        EXPECT_EQ(consulta->edProcuraProd->text(), "REFRI");
        EXPECT_FALSE(consulta->edProcuraProd->hasSelectedText());
        EXPECT_EQ(consulta->edProcuraProd->cursorPosition(), 5);
        tecla(Qt::Key_Backspace);
        EXPECT_EQ(consulta->edProcuraProd->text(), "REFR");
        QTest::keyClicks(QApplication::focusWidget(), "g");
        EXPECT_EQ(consulta->edProcuraProd->text(), "REFRG");
        // Removed at the end of each pass so the filter stays in force only for the pass that
        // installed it.
        qApp->removeEventFilter(&filtro);
    }
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(consulta->isVisible());
}

// F12 switches the sale to wholesale, so the grid shows the 2,00 wholesale price in column 4. A
// quantity of 1, below the minimum of 6, asks before adding.
TEST_F(ConsultaPreco, WholesaleShowsWholesalePricesAndAsksBelowTheMinimum) {
    shell->inicial->btPDVCaixa->click();
    key(pdv, Qt::Key_F12);
    key(pdv, Qt::Key_F2);
    QTest::keyClicks(consulta->edProcuraProd, "AGUA M");
    EXPECT_EQ(consulta->grdProdutos->model()->index(0, 4).data().toString(), "2,00");
    key(consulta, Qt::Key_Return);
    // Queues a "no" for the next question: the item is refused, the lookup stays open and nothing
    // is written.
    dialogs.answer(false);
    key(consulta, Qt::Key_Return);
    EXPECT_TRUE(
        dialogs.last().text.startsWith(QStringLiteral("Não foi alcançada a quantidade mínima (6 unidades)")));
    EXPECT_TRUE(consulta->isVisible());
    EXPECT_EQ(count("select count(*) from detmovimento"), 0);
    // With "yes" the item goes in at the 2,50 price. expectAllUsed then checks that both queued
    // answers were used.
    dialogs.answer(true);
    key(consulta, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(scalar(testDb(), "select PRECOPROD from detmovimento").toDouble(), 2.5);
    EXPECT_TRUE(pdv->venda().VendaAtacado);
    dialogs.expectAllUsed();
}

// A product deleted elsewhere while the lookup listed it is refused, and the list is read again
// without it: Enter again takes nothing until a product is chosen afresh.
TEST_F(ConsultaPreco, AProductDeletedElsewhereLeavesTheListReadAgain) {
    shell->inicial->btPDVCaixa->click();
    key(pdv, Qt::Key_F2);
    QTest::keyClicks(consulta->edProcuraProd, "AGUA");
    ASSERT_EQ(consulta->grdProdutos->model()->rowCount(), 2);
    key(consulta, Qt::Key_Return);
    auto outra = TestDatabase::instance().openAnother(QStringLiteral("outraEstacao"));
    db::Query(*outra, "update produtos set DEL='S' where COD=:C").bind("C", agua).exec();
    const QString aviso =
        QStringLiteral("O produto AGUA MINERAL foi excluído em outra sessão.\rO item não foi "
                       "adicionado.");
    dialogs.expectBox(ui::DialogKind::Warning, aviso);
    key(consulta, Qt::Key_Return);
    EXPECT_EQ(dialogs.last().text, aviso);
    EXPECT_EQ(count("select count(*) from detmovimento"), 0);
    EXPECT_TRUE(consulta->isVisible());
    // After the refusal the list is read again, leaving only AGUA TONICA in column 2. The search
    // text is kept, the quantity is emptied and focus returns to the search.
    ASSERT_EQ(consulta->grdProdutos->model()->rowCount(), 1);
    EXPECT_EQ(consulta->grdProdutos->model()->index(0, 2).data().toString(), "AGUA TONICA");
    EXPECT_EQ(consulta->edProcuraProd->text(), "AGUA");
    EXPECT_TRUE(consulta->edQuantProd->text().isEmpty());
    EXPECT_EQ(consulta->focusWidget(), consulta->edProcuraProd);
    key(consulta, Qt::Key_Return);
    key(consulta, Qt::Key_Return);
    EXPECT_FALSE(consulta->isVisible());
    EXPECT_EQ(scalar(testDb(), "select DESCRICAO from detmovimento").toString(), "AGUA TONICA");
    dialogs.expectAllUsed();
}

// The lookup's mark follows whoever opened it: after the sale screen's F2 and an Escape, the main
// window's F5 opens it without a mark, and Return only shows prices.
TEST_F(ConsultaPreco, FromTheMainWindowPricesAreOnlyShown) {
    // The sale screen's F2, then the main window's F5: this time it only shows.
    shell->inicial->btPDVCaixa->click();
    key(pdv, Qt::Key_F2);
    key(consulta, Qt::Key_Escape);
    pdv->close();
    key(shell->inicial, Qt::Key_F5);
    ASSERT_TRUE(consulta->isVisible());
    EXPECT_TRUE(consulta->OrigemConsulta.isEmpty());
    QTest::keyClicks(consulta->edProcuraProd, "AGUA");
    key(consulta, Qt::Key_Return);
    key(consulta, Qt::Key_Return);
    EXPECT_TRUE(consulta->isVisible());
    EXPECT_EQ(count("select count(*) from detmovimento"), 0);
    key(consulta, Qt::Key_Escape);

    // The price check: a scan, then the next scan replaces it.
    key(shell->inicial, Qt::Key_F6);
    ASSERT_TRUE(preco->isVisible());
    EXPECT_EQ(preco->lblPreco->text(), "R$ 0,00");
    QTest::keyClicks(preco->txtCodBarra, "7890000000031");
    key(preco, Qt::Key_Return);
    EXPECT_EQ(preco->txtDescricao->text(), "QUEIJO MINAS");
    EXPECT_EQ(preco->lblPreco->text(), "R$ 40,00");
    // The field holds only the new code, so the previous scan does not stay in front of it.
    QTest::keyClicks(preco->txtCodBarra, "7890000000086");
    EXPECT_EQ(preco->txtCodBarra->text(), "7890000000086");
    key(preco, Qt::Key_Return);
    EXPECT_EQ(preco->txtDescricao->text(), "AGUA APAGADA");
    // An unknown barcode clears both the description and the price.
    QTest::keyClicks(preco->txtCodBarra, "1");
    key(preco, Qt::Key_Return);
    EXPECT_TRUE(preco->txtDescricao->text().isEmpty());
    EXPECT_EQ(preco->lblPreco->text(), "R$ 0,00");
    key(preco, Qt::Key_Escape);
    EXPECT_FALSE(preco->isVisible());
}

// The lookup is opened from the sale screen (marked "PDV") and left open, then F5 from the main
// window reuses it with the mark cleared. Its Returns then add nothing: one row in detmovimento,
// the water's stock still 100 and one row in the sale grid.
TEST_F(ConsultaPreco, TheMainWindowsF5TakesTheSaleScreensMarkFromALookupLeftOpen) {
    shell->session().ControleEstoque = true;
    shell->inicial->btPDVCaixa->click();
    QTest::keyClicks(pdv, "7890000000024");
    key(pdv, Qt::Key_Return);
    ASSERT_EQ(count("select count(*) from detmovimento"), 1);
    key(pdv, Qt::Key_F2);
    ASSERT_EQ(consulta->OrigemConsulta, "PDV");
    key(shell->inicial, Qt::Key_F5);
    ASSERT_TRUE(consulta->isVisible());
    EXPECT_TRUE(consulta->OrigemConsulta.isEmpty());
    QTest::keyClicks(consulta->edProcuraProd, "AGUA M");
    key(consulta, Qt::Key_Return);
    key(consulta, Qt::Key_Return);
    EXPECT_TRUE(consulta->isVisible());
    EXPECT_EQ(count("select count(*) from detmovimento"), 1);
    EXPECT_DOUBLE_EQ(scalar(testDb(), "select QUANT from produtos where COD=:C", {{"C", agua}}).toDouble(),
                     100);
    EXPECT_EQ(pdv->gridClientes->model()->rowCount(), 1);
}

// Saves images of the lookup and the price check only when KOLVA_SCREENSHOT_DIR names a directory;
// otherwise the test is skipped.
TEST_F(ConsultaPreco, ScreenshotsAt1366x768) {
    const QByteArray out = qgetenv("KOLVA_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "KOLVA_SCREENSHOT_DIR not set";
    const QDir dir(QString::fromLocal8Bit(out));
    key(shell->inicial, Qt::Key_F5);
    QTest::keyClicks(consulta->edProcuraProd, "A");
    // Gives the grid 50 ms to fill and repaint before the form is grabbed.
    QTest::qWait(50);
    consulta->grab().save(dir.filePath("consulta_preco.png"));
    key(consulta, Qt::Key_Escape);
    key(shell->inicial, Qt::Key_F6);
    QTest::keyClicks(preco->txtCodBarra, "7890000000031");
    key(preco, Qt::Key_Return);
    QTest::qWait(50);
    preco->grab().save(dir.filePath("preco_produto.png"));
}
