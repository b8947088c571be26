// The products register: the confirm's checks, inserts and edits to the loaded product, the
// margin rule, pictures, the list's search, filter and sort, and the soft delete.
#include "kolva/registers/produtos.h"
#include "tests/registers/produtos_fixture.h"
#include <QHeaderView>
#include <QThread>
#include <atomic>
#include <thread>

using namespace kolva;
using namespace kolva::test;
using kolva::ui::DialogKind;

namespace {

// Drives the products window through the ProdutosTest fixture and checks both what reaches the
// produtos table and what the window shows afterwards. The tests cover the confirm's refusals,
// inserts and edits, the margin rule, pictures, the list's search, category filter and header
// sort, the soft delete and the Enter key order. FakeDialogs stands in for every message box:
// answers are queued before a click, and the shown boxes are read back by text, caption and kind.
// One test leaves the window aside and runs two connections, one on a thread, to check that the
// duplicate check waits on a named lock.
class Produtos : public ProdutosTest {};

TEST_F(Produtos, ConfirmRefusalsAsATableWriteNothing) {
    // ARROZ is live and VELHO soft-deleted, so the duplicate checks meet a live name and barcode
    // while VELHO's are reused at the end.
    addProduto({.nome = "ARROZ", .barras = "7890000000017"});
    addProduto({.nome = "VELHO", .barras = "7890000000024", .del = "S"});
    mostra();
    struct Case {
        const char* nome;
        std::function<void(TfrmProdutos&)> muda;
        const char* texto;
        const char* titulo; // empty: a plain message
    };
    const Case cases[] = {
        {"nome vazio", [](TfrmProdutos& f) { f.edNome->clear(); }, "Preencher todos os campos!", "Cadastro"},
        {"estoque vazio", [](TfrmProdutos& f) { f.edQuant->clear(); }, "Preencher todos os campos!",
         "Cadastro"},
        {"barras com letra", [](TfrmProdutos& f) { f.edCodBarras->setText("78900000A0017"); },
         "Código de Barras Inválido", ""},
        {"digito errado", [](TfrmProdutos& f) { f.edCodBarras->setText("7890000000018"); },
         "Código de barras inválido!", "Cadastro Produto"},
        {"preco compra", [](TfrmProdutos& f) { f.edPrecoCompra->setText("5x"); }, "Preço Compra Inválido",
         ""},
        {"margem", [](TfrmProdutos& f) { f.edMargemLucro->setText("1,2,3"); }, "Margem de Lucro Inválida",
         ""},
        {"preco venda", [](TfrmProdutos& f) { f.edPrecoVenda->setText("abc"); }, "Preço Venda Inválido", ""},
        {"icms", [](TfrmProdutos& f) { f.edICMS->setText("?"); }, "ICMS Inválido", ""},
        {"codpers letra", [](TfrmProdutos& f) { f.edCodPer->setText("12A"); }, "Cód. Personal. Inválido", ""},
        {"codpers fracao", [](TfrmProdutos& f) { f.edCodPer->setText("2,5"); }, "Cód. Personal. Inválido",
         ""},
        {"codpers grande", [](TfrmProdutos& f) { f.edCodPer->setText("99999999999"); },
         "Cód. Personal. Inválido", ""},
        {"estoque fracao", [](TfrmProdutos& f) { f.edQuant->setText("2,5"); }, "Quant. Min. Estoque Inválida",
         ""},
        {"atacado letra", [](TfrmProdutos& f) { f.edQuantMinAtacado->setText("12A"); },
         "Quant. Min. Atacado Inválida", ""},
        {"atacado grande", [](TfrmProdutos& f) { f.edQuantMinAtacado->setText("999999999999999"); },
         "Quant. Min. Atacado Inválida", ""},
        {"nome vivo", [](TfrmProdutos& f) { f.edNome->setText("ARROZ"); },
         "NOME existente no banco de dados!", "Cadastro"},
        {"barras vivo", [](TfrmProdutos& f) { f.edCodBarras->setText("7890000000017"); },
         "Cód. de Barras existente no banco de dados!", "Cadastro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        // Each case starts from New with a valid product named FEIJAO and breaks one field, so the
        // refusal seen is the one that field causes.
        form->btNovoClick();
        preenche("FEIJAO");
        c.muda(*form);
        dialogs.clear();
        // Only the titled warnings are declared to FakeDialogs beforehand; plain messages are
        // checked through shown() alone.
        if (*c.titulo) dialogs.expectBox(DialogKind::Warning, QString::fromUtf8(c.texto));
        form->btCadCli->click();
        // Exactly one box: a refused confirm asks no question and shows nothing else.
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.texto));
        EXPECT_EQ(dialogs.last().caption, QString::fromUtf8(c.titulo));
        EXPECT_EQ(dialogs.last().kind, *c.titulo ? DialogKind::Warning : DialogKind::Plain);
        // produtos() counts every row including the deleted VELHO, so 2 means the refusal wrote
        // nothing; the window stays in New.
        EXPECT_EQ(produtos(), 2);
        EXPECT_EQ(form->Modo(), "INCLUIR");
    }
    // Name and barcode of a deleted product are free; Cancel writes nothing.
    form->btNovoClick();
    preenche("VELHO");
    form->edCodBarras->setText("7890000000024");
    // Cancel on the confirmation question: no insert, the count stays at 2.
    dialogs.answer(false);
    form->btCadCli->click();
    EXPECT_EQ(produtos(), 2);
    dialogs.answer(true);
    form->btCadCli->click();
    EXPECT_EQ(dialogs.last().text, "Produto Incluso com Sucesso");
    // Three rows: the new VELHO sits beside the deleted one with the same name and barcode.
    EXPECT_EQ(produtos(), 3);
}

TEST_F(Produtos, ANewProductStoresTheFormAsTypedWithNoStockAndTheShopLogo) {
    // A category row is inserted so the new product can store a real CODCATEG.
    db::Query(testDb(), "insert into categprod (NOME) values ('BEBIDAS')").exec();
    const int categ = scalar(testDb(), "select COD from categprod").toInt();
    mostra();
    form->cboCategProd->setKey(categ);
    // The apostrophes in the name and the description check that quotes reach the table unchanged.
    preenche("COPO D'AGUA");
    form->edDescricao->setText("D'OURO");
    form->edCodBarras->setText("7890000000017");
    form->edPrecoAtacado->setNumber("7,50");
    // A fractional wholesale minimum is accepted and stored as 2.5, unlike the minimum stock,
    // which the refusal table rejects as a fraction.
    form->edQuantMinAtacado->setText("2,5");
    form->edICMS->setNumber("18");
    form->edNCM->setText("22021000");
    form->cboSTB->setCurrentIndex(1);
    form->cboCSOSN->setCurrentIndex(1);
    form->edCFOP->setText("5102");
    form->edCEST->setText("0300700");
    dialogs.answer(true);
    form->btCadCli->click();
    ASSERT_EQ(dialogs.last().text, "Produto Incluso com Sucesso");
    const int cod =
        scalar(testDb(), "select COD from produtos where NOME=:N", {{"N", "COPO D'AGUA"}}).toInt();
    ASSERT_GT(cod, 0);
    EXPECT_EQ(campo("select DESCRICAO from produtos where COD=:COD", cod).toString(), "D'OURO");
    EXPECT_EQ(campo("select CODCATEG from produtos where COD=:COD", cod).toInt(), categ);
    // A new product starts with no stock whatever the form holds; the 3 in ESTOQUEMINIMO is the
    // minimum stock taken from the form.
    EXPECT_EQ(campo("select QUANT from produtos where COD=:COD", cod).toDouble(), 0);
    EXPECT_EQ(campo("select PRECOATACADO from produtos where COD=:COD", cod).toDouble(), 7.5);
    EXPECT_EQ(campo("select QUANTMINATACADO from produtos where COD=:COD", cod).toDouble(), 2.5);
    EXPECT_EQ(campo("select ESTOQUEMINIMO from produtos where COD=:COD", cod).toInt(), 3);
    // An empty personal code is stored as NULL, not as zero.
    EXPECT_TRUE(campo("select CODPERS from produtos where COD=:COD", cod).isNull());
    // Index 1 of each fiscal combo stores F for STB and 102 for CSOSN.
    EXPECT_EQ(campo("select STB from produtos where COD=:COD", cod).toString(), "F");
    EXPECT_EQ(campo("select CSOSN from produtos where COD=:COD", cod).toString(), "102");
    EXPECT_EQ(campo("select CEST from produtos where COD=:COD", cod).toString(), "0300700");
    // No picture was chosen, so the fixture's logo is stored in its place.
    EXPECT_EQ(campo("select IMAGE from produtos where COD=:COD", cod).toByteArray(), logo);
    EXPECT_EQ(campo("select TIPO from produtos where COD=:COD", cod).toString(), "P");
    // Back to New with the new product current in the list.
    EXPECT_EQ(form->Modo(), "INCLUIR");
    EXPECT_TRUE(form->edNome->text().isEmpty());
    EXPECT_EQ(form->edPrecoCompra->text(), "0,00");
    // The grid's current row is the new product, found by its key, and the status bar counts it.
    EXPECT_EQ(form->lista().key(form->gridProdutos->currentIndex().row()), cod);
    EXPECT_EQ(form->StatusBar1->currentMessage(), "Produtos Cadastrados: 1");
}

TEST_F(Produtos, ANewProductUntouchedOnItsFiscalTabStoresNoStbNorCsosn) {
    mostra();
    // With nothing chosen on the fiscal tab both combos have no current item, which is stored as
    // empty text.
    EXPECT_EQ(form->cboSTB->currentIndex(), -1);
    EXPECT_EQ(form->cboCSOSN->currentIndex(), -1);
    preenche("AGUA");
    dialogs.answer(true);
    form->btCadCli->click();
    ASSERT_EQ(dialogs.last().text, "Produto Incluso com Sucesso");
    const int cod = scalar(testDb(), "select COD from produtos where NOME='AGUA'").toInt();
    EXPECT_EQ(campo("select STB from produtos where COD=:COD", cod).toString(), "");
    EXPECT_EQ(campo("select CSOSN from produtos where COD=:COD", cod).toString(), "");
}

TEST_F(Produtos, MarginRuleAsATable) {
    mostra();
    struct Case {
        const char* compra;
        const char* margem;
        const char* venda;
    };
    // Traced: 5,00 with 10 gives 5,50; 0,15 gives 0,165, shown as 0,17; -10 on 10,00 lowers it to
    // 9,00; 1000,00 and 1.000,00 both give 1100,00, so the thousands dot is read; a margin of 0 or
    // an unreadable x leaves the 8,00 untouched.
    for (const Case c : {Case{"5,00", "10", "5,50"}, Case{"0,15", "10", "0,17"}, Case{"10,00", "-10", "9,00"},
                         Case{"1000,00", "10", "1100,00"}, Case{"1.000,00", "10", "1100,00"},
                         Case{"5,00", "0", "8,00"}, Case{"5,00", "x", "8,00"}}) {
        SCOPED_TRACE(std::string(c.compra) + " " + c.margem);
        // The sale price is reset to 8,00 and the margin cleared each round, so a case that leaves
        // the price alone shows 8,00.
        form->edPrecoVenda->setNumber("8,00");
        form->edMargemLucro->clear();
        form->edPrecoCompra->setText(c.compra);
        // Typed key by key, so the sale price follows the margin as the user types it.
        QTest::keyClicks(form->edMargemLucro, c.margem);
        EXPECT_EQ(form->edPrecoVenda->text(), c.venda);
    }
}

TEST_F(Produtos, EditingRewritesTheLoadedProductKeepingStockAndPictureAndPricesOver1000) {
    const QByteArray foto = pngBytes(Qt::red);
    const int a = addProduto({.nome = "AAA", .quant = 7.5, .image = foto});
    const int b = addProduto({.nome = "BBB"});
    // Stored values that disagree with the margin rule: 1000 plus 10% would be 1100, yet PRECO is
    // 1234.5, so loading shows whether the price is recomputed.
    db::Query(testDb(), "update produtos set PRECO=1234.5, PRECOCOMPRA=1000, MARGEMLUCRO=10 where COD=:C")
        .bind("C", a)
        .exec();
    mostra();
    seleciona(a);
    form->btEditar->click();
    EXPECT_EQ(form->Modo(), "ALTERAR");
    EXPECT_EQ(form->btCadCli->text(), "Confirmar Alteração");
    EXPECT_EQ(form->edPrecoVenda->text(), "1234,50"); // loading keeps the stored price
    EXPECT_TRUE(form->ImageProd->isVisibleTo(form.get()));
    seleciona(b); // the grid moves; the write still goes to AAA
    form->edDescricao->setText("NOVA");
    dialogs.answer(true);
    form->btCadCli->click();
    EXPECT_EQ(dialogs.last().text, "Produto Alterado com Sucesso");
    EXPECT_EQ(campo("select DESCRICAO from produtos where COD=:COD", a).toString(), "NOVA");
    EXPECT_TRUE(campo("select DESCRICAO from produtos where COD=:COD", b).toString().isEmpty());
    // Price, purchase price, stock and picture keep their stored values; only the description
    // changed.
    EXPECT_DOUBLE_EQ(campo("select PRECO from produtos where COD=:COD", a).toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(campo("select PRECOCOMPRA from produtos where COD=:COD", a).toDouble(), 1000);
    EXPECT_DOUBLE_EQ(campo("select QUANT from produtos where COD=:COD", a).toDouble(), 7.5);
    EXPECT_EQ(campo("select IMAGE from produtos where COD=:COD", a).toByteArray(), foto);
    // After the confirm the grid is back on the product written, not on BBB where it was moved.
    EXPECT_EQ(form->lista().key(form->gridProdutos->currentIndex().row()), a);

    // A margin typed on a price of 1000 gives 1100, stored as such.
    seleciona(a);
    form->btEditar->click();
    form->edMargemLucro->clear();
    // Retyping the margin is what applies the rule, turning 1000 into 1100 by 10%.
    QTest::keyClicks(form->edMargemLucro, "10");
    EXPECT_EQ(form->edPrecoVenda->text(), "1100,00");
    dialogs.answer(true);
    form->btCadCli->click();
    EXPECT_DOUBLE_EQ(campo("select PRECO from produtos where COD=:COD", a).toDouble(), 1100);
}

TEST_F(Produtos, EditingRefusesANameOrBarcodeOfAnotherLiveProductButNotItsOwn) {
    const int a = addProduto({.nome = "AAA", .barras = "7890000000017"});
    addProduto({.nome = "BBB", .barras = "7890000000024"});
    mostra();
    seleciona(a);
    form->btEditar->click();
    // BBB belongs to another live product, so renaming AAA to it is refused.
    form->edNome->setText("BBB");
    dialogs.expectBox(DialogKind::Warning, "NOME existente no banco de dados!");
    form->btCadCli->click();
    EXPECT_EQ(dialogs.last().text, "NOME existente no banco de dados!");
    // In edit mode the caption is Alteração de Cadastro, where the same refusal on a new product
    // uses Cadastro.
    EXPECT_EQ(dialogs.last().caption, "Alteração de Cadastro");
    form->edNome->setText("AAA");
    form->edCodBarras->setText("7890000000024");
    dialogs.expectBox(DialogKind::Warning, "Cód. de Barras existente no banco de dados!");
    form->btCadCli->click();
    EXPECT_EQ(dialogs.last().text, "Cód. de Barras existente no banco de dados!");
    // AAA's own barcode back with its own name: the duplicate checks leave out the product being
    // edited, so the change is accepted.
    form->edCodBarras->setText("7890000000017");
    dialogs.answer(true);
    form->btCadCli->click();
    EXPECT_EQ(dialogs.last().text, "Produto Alterado com Sucesso");
}

// The product being edited is deleted (or removed outright) by another station before the confirm.
TEST_F(Produtos, EditingAProductDeletedElsewhereIsRefusedAndWritesNothing) {
    const int a = addProduto({.nome = "AAA"});
    const int b = addProduto({.nome = "BBB"});
    // A second connection plays the other station that removes the product after it is loaded.
    auto outra = TestDatabase::instance().openAnother("outraEstacao");
    mostra();
    // Both removals are covered: a soft delete with DEL='S' and a row removed outright.
    const std::pair<int, db::Sql> casos[] = {{a, "update produtos set DEL='S' where COD=:C"},
                                             {b, "delete from produtos where COD=:C"}};
    for (const auto& [cod, remocao] : casos) {
        seleciona(cod);
        form->btEditar->click();
        ASSERT_EQ(form->Modo(), "ALTERAR");
        // The removal happens after Editar loaded the product and before the confirm.
        db::Query(*outra, remocao).bind("C", cod).exec();
        form->edPrecoVenda->setNumber("9,00");
        dialogs.answer(true);
        dialogs.expectBox(DialogKind::Warning, "Este produto foi excluído em outra estação. Nada foi gravado.");
        form->btCadCli->click();
        EXPECT_EQ(dialogs.last().text, "Este produto foi excluído em outra estação. Nada foi gravado.")
            << cod;
        // No row carries the 9 typed, so the write was refused as a whole.
        EXPECT_EQ(scalar(testDb(), "select count(*) from produtos where PRECO=9").toInt(), 0) << cod;
        // The window drops back to New and the removed product leaves the list, so the next round
        // starts from New.
        EXPECT_EQ(form->Modo(), "INCLUIR") << cod;
        EXPECT_EQ(form->lista().rowOfKey(cod), -1) << cod;
    }
}

TEST_F(Produtos, PictureRules) {
    const QByteArray antes = pngBytes(Qt::green);
    const QByteArray depois = pngBytes(Qt::yellow);
    const int a = addProduto({.nome = "AAA", .image = pngBytes(Qt::red)});
    mostra();
    // Chosen before "Editar": forgotten.
    dialogs.nextFile(arquivo("antes.png", antes));
    form->btCaptura->click();
    seleciona(a);
    form->btEditar->click();
    dialogs.answer(true);
    form->btCadCli->click();
    // The red picture stays after the confirm, so a file chosen outside edit mode does not carry
    // into the edit.
    EXPECT_EQ(campo("select IMAGE from produtos where COD=:COD", a).toByteArray(), pngBytes(Qt::red));
    // Chosen after it: stored.
    seleciona(a);
    form->btEditar->click();
    dialogs.nextFile(arquivo("depois.png", depois));
    form->btCaptura->click();
    // The chosen picture is shown at once in place of the no-photo label.
    EXPECT_TRUE(form->ImageProd->isVisibleTo(form.get()));
    EXPECT_FALSE(form->SemFoto->isVisibleTo(form.get()));
    dialogs.answer(true);
    form->btCadCli->click();
    EXPECT_EQ(campo("select IMAGE from produtos where COD=:COD", a).toByteArray(), depois);
    // A file that cannot be read: a message, nothing written.
    seleciona(a);
    form->btEditar->click();
    const QString sumiu = arquivo("sumiu.png", depois);
    dialogs.nextFile(sumiu);
    form->btCaptura->click();
    // The file is removed after choosing and before the confirm, so the picture is read only when
    // the confirm writes.
    QFile::remove(sumiu);
    form->edDescricao->setText("MUDOU");
    dialogs.answer(true);
    dialogs.expectBox(DialogKind::Warning);
    form->btCadCli->click();
    EXPECT_EQ(dialogs.last().kind, DialogKind::Warning);
    EXPECT_TRUE(dialogs.last().text.startsWith("Não foi possível ler a foto"));
    // The description typed with it is not stored either: an unreadable picture stops the whole
    // write.
    EXPECT_TRUE(campo("select DESCRICAO from produtos where COD=:COD", a).toString().isEmpty());
    // A new product with a chosen picture stores it.
    form->btNovoClick();
    preenche("COM FOTO");
    dialogs.nextFile(arquivo("nova.png", antes));
    form->btCaptura->click();
    dialogs.answer(true);
    form->btCadCli->click();
    // In place of the logo, a new product stores the picture chosen for it.
    EXPECT_EQ(scalar(testDb(), "select IMAGE from produtos where NOME='COM FOTO'").toByteArray(), antes);
}

TEST_F(Produtos, ListShowsLiveProductsAndSearchesTheRowsInMemory) {
    const int b = addProduto({.nome = "BANANA", .barras = "7890000000024", .codPers = 20});
    const int a = addProduto({.nome = "ABACAXI", .barras = "7890000000017", .codPers = 30});
    // A deleted product and one of TIPO S are added so the list can be seen to leave both out.
    addProduto({.nome = "APAGADO", .del = "S"});
    addProduto({.nome = "SERVICO", .tipo = "S"});
    mostra();
    EXPECT_EQ(form->lista().rowCount(), 2);
    EXPECT_EQ(form->StatusBar1->currentMessage(), "Produtos Cadastrados: 2");
    // BANANA comes first because its CODPERS of 20 is below ABACAXI's 30, although its name sorts
    // later.
    EXPECT_EQ(form->lista().key(0), b); // by CODPERS
    const auto atual = [&] { return form->lista().key(form->gridProdutos->currentIndex().row()); };
    // Lowercase aba finds ABACAXI, so the name search ignores case.
    QTest::keyClicks(form->edBuscaNome, "aba");
    EXPECT_EQ(atual(), a);
    // Switching the search kind empties the search text.
    form->rbCodPers->click();
    EXPECT_TRUE(form->edBuscaNome->text().isEmpty());
    // A single 2 is enough to reach BANANA, whose CODPERS is 20.
    QTest::keyClicks(form->edBuscaNome, "2");
    EXPECT_EQ(atual(), b);
    form->rbCodBarras->click();
    // A whole barcode moves to ABACAXI, and then the edit is emptied.
    QTest::keyClicks(form->edBuscaNome, "7890000000017");
    EXPECT_EQ(atual(), a);
    EXPECT_TRUE(form->edBuscaNome->text().isEmpty()); // ready for the next scan
}

TEST_F(Produtos, CategoryFilterAndHeaderSort) {
    // APAGADA is soft-deleted right after the insert, so the filter combo must offer FRUTAS only.
    db::Query(testDb(), "insert into categprod (NOME) values ('FRUTAS'), ('APAGADA')").exec();
    db::Query(testDb(), "update categprod set DEL='S' where NOME='APAGADA'").exec();
    const int frutas = scalar(testDb(), "select COD from categprod where NOME='FRUTAS'").toInt();
    addProduto({.nome = "MACA", .codPers = 1, .categ = frutas});
    addProduto({.nome = "ZEBU", .codPers = 2});
    addProduto({.nome = "BOLA", .codPers = 3});
    mostra();
    EXPECT_EQ(form->cboProcuraCategProd->count(), 1); // live categories only
    form->cboProcuraCategProd->setKey(frutas);
    // The filter applies when the combo's exit handler runs, leaving only MACA.
    form->cboProcuraCategProdExit();
    ASSERT_EQ(form->lista().rowCount(), 1);
    EXPECT_EQ(form->lista().value(0, "NOME").toString(), "MACA");
    // Sorting shows every category again; the direction flips on each header click.
    const auto nomes = [&] {
        QStringList l;
        for (int r = 0; r < form->lista().rowCount(); ++r)
            l << form->lista().value(r, "NOME").toString();
        return l;
    };
    // The first click on the name column gives ZEBU, MACA, BOLA, descending, and drops the filter
    // to list all three.
    form->gridProdutos->horizontalHeader()->sectionClicked(TfrmProdutos::colNome);
    EXPECT_EQ(nomes(), QStringList({"ZEBU", "MACA", "BOLA"}));
    // The price click in between flips the direction once more, so the next name click sorts
    // descending again and the one after ascending.
    form->gridProdutos->horizontalHeader()->sectionClicked(TfrmProdutos::colPreco);
    EXPECT_EQ(form->lista().rowCount(), 3);
    form->gridProdutos->horizontalHeader()->sectionClicked(TfrmProdutos::colNome);
    EXPECT_EQ(nomes(), QStringList({"ZEBU", "MACA", "BOLA"}));
    form->gridProdutos->horizontalHeader()->sectionClicked(TfrmProdutos::colNome);
    EXPECT_EQ(nomes(), QStringList({"BOLA", "MACA", "ZEBU"}));
    form->gridProdutos->horizontalHeader()->sectionClicked(TfrmProdutos::colUnidade); // does nothing
    EXPECT_EQ(nomes(), QStringList({"BOLA", "MACA", "ZEBU"}));
    // Esc in the filter: every category again.
    form->cboProcuraCategProd->setKey(frutas);
    form->cboProcuraCategProdExit();
    form->cboProcuraCategProd->setFocus();
    // Esc clears the filter's key to -1 and lists all three, without closing the window.
    QTest::keyClick(form->cboProcuraCategProd, Qt::Key_Escape);
    EXPECT_EQ(form->cboProcuraCategProd->key(), -1);
    EXPECT_EQ(form->lista().rowCount(), 3);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Produtos, DeleteIsSoftAndHandlersOnAnEmptyListDoNothing) {
    // The apostrophe in the name must reach both the question and the update unchanged.
    const int a = addProduto({.nome = "D'OURO"});
    mostra();
    seleciona(a);
    dialogs.answer(true);
    form->btExcluir->click();
    // The first box is the question naming the product; the last is the success message.
    EXPECT_EQ(dialogs.shown().front().text, "Deseja Realmente Excluir o(a) Produto D'OURO?");
    EXPECT_EQ(dialogs.last().text, "Produto Deletado com Sucesso");
    // The row stays in the table with DEL set to S; only the list hides it.
    EXPECT_EQ(campo("select DEL from produtos where COD=:COD", a).toString(), "S");
    EXPECT_EQ(form->lista().rowCount(), 0);
    dialogs.clear();
    // With the list now empty, each of these handlers must do nothing, except AdvGlowButton1Click,
    // which shows the one box counted below.
    form->btExcluir->click();
    form->btEditar->click();
    form->gridProdutosClickCell(0);
    form->AdvGlowButton1Click(); // no product clicked: refused with a message
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(form->Modo(), "INCLUIR");
}

TEST(ProdutosDuasEstacoes, TheDuplicateTestWaitsForAnotherStationsWriteAndThenRefuses) {
    TestDatabase::instance().reset();
    // Only the first station's connection is opened here; the second opens its own inside the
    // thread.
    auto primeira = TestDatabase::instance().openAnother("estacao1");
    // Written by the thread and read only after join, which orders the write before the read;
    // terminou is atomic because it is read while the thread may still be running.
    std::optional<produtos::Mensagem> recusa;
    std::atomic<bool> terminou{false};
    std::thread segunda;
    {
        // The first station holds the named lock for as long as this block lasts, so the second
        // station's insert must wait on it.
        db::NamedLock trava(*primeira, produtos::TravaNomeBarras);
        segunda = std::thread([&] {
            auto c = TestDatabase::instance().openAnother("estacao2");
            produtos::DadosProduto d;
            d.nome = "LEITE";
            d.unidade = "UN";
            // A product that passes every field check, so only the duplicate name can refuse it.
            d.precoCompra = d.preco = d.margem = d.icms = d.precoAtacado = "1,00";
            d.estoqueMinimo = "1";
            recusa = produtos::incluiProduto(*c, d, QByteArray("x")).recusa;
            terminou = true;
        });
        // After 300 ms the thread must still be waiting on the lock, not have finished.
        QThread::msleep(300);
        EXPECT_FALSE(terminou.load());
        // LEITE is inserted while the lock is still held; the block's end then releases it, and
        // the waiting insert finds the name already taken.
        db::Query(*primeira, "insert into produtos (NOME) values ('LEITE')").exec();
    }
    segunda.join();
    ASSERT_TRUE(recusa.has_value());
    EXPECT_EQ(recusa->texto, "NOME existente no banco de dados!");
    // Only the first station's LEITE exists.
    EXPECT_EQ(scalar(testDb(), "select count(*) from produtos where NOME='LEITE'").toInt(), 1);
}

} // namespace

namespace {

TEST_F(Produtos, EnterMovesAlongTheFormAcrossBothPages) {
    mostra();
    form->edPrecoAtacado->setFocus();
    // Return on the last field of the first page moves to the second page's edICMS.
    QTest::keyClick(form->edPrecoAtacado, Qt::Key_Return);
    EXPECT_EQ(form->PageControl2->currentIndex(), 1);
    EXPECT_EQ(form->focusWidget(), form->edICMS);
    QTest::keyClick(form->edICMS, Qt::Key_Return);
    // Return on edICMS comes back to the first page at edQuant.
    EXPECT_EQ(form->PageControl2->currentIndex(), 0);
    EXPECT_EQ(form->focusWidget(), form->edQuant);
    QTest::keyClick(form->edQuant, Qt::Key_Return);
    QTest::keyClick(form->edQuantMinAtacado, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), form->btCadCli); // focused, not pressed
    // No box appeared, so the last Return only moved focus.
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
