// Tools of the products window: "Gerar" and the padding of typed barcodes, the supplier
// links of the clicked product, and the NCM and CEST pickers.
#include "kolva/registers/produtos.h"
#include "kolva/shell/helpers.h"
#include "tests/registers/produtos_fixture.h"

using namespace kolva;
using namespace kolva::test;
using kolva::ui::DialogKind;

namespace {

// Checks the tools of the products window through the ProdutosTest fixture. These are the Gerar
// button that builds a barcode from the table's next key, the padding and check of barcodes typed
// by hand, the links between the last clicked product and its suppliers, and the NCM and CEST
// pickers read from the IBPT and cest tables. Each test shows the window, acts through its
// buttons, edits and keys, and then reads both the widgets and the tables. FakeDialogs stands in
// for the message boxes and their answers.
class Ferramentas : public ProdutosTest {};

TEST_F(Ferramentas, GerarUsesTheNextKeyWithTheCheckDigitAndWritesNothing) {
    mostra();
    form->btGerarCodigo->click();
    // On an empty table the generated code is this one, and generating it inserts nothing.
    EXPECT_EQ(form->edCodBarras->text(), "7890000000017");
    EXPECT_EQ(produtos(), 0);
    // Setting auto_increment to 57 makes 57 the next key, which the code's first twelve digits end
    // in.
    db::Query(testDb(), "alter table produtos auto_increment = 57").exec();
    form->btGerarCodigo->click();
    const QString codigo = form->edCodBarras->text();
    EXPECT_EQ(codigo.left(12), "789000000057");
    // The thirteenth digit is the EAN13 check digit of the first twelve, so the code passes
    // ValidaCodBar.
    EXPECT_EQ(codigo, "789000000057" + shell::EAN13("789000000057"));
    EXPECT_TRUE(shell::ValidaCodBar(codigo));
}

TEST_F(Ferramentas, LeavingTheBarcodeEditPadsANumberToThirteenDigits) {
    mostra();
    struct Case {
        const char* digitado;
        const char* depois;
        bool mensagem;
    };
    // Numbers are padded with leading zeros to thirteen digits, text with a letter stays as typed
    // and shows a message, and an empty edit stays empty without one.
    for (const Case c : {Case{"123", "0000000000123", false}, Case{"124", "0000000000124", false},
                         Case{"12A", "12A", true}, Case{"", "", false}}) {
        SCOPED_TRACE(c.digitado);
        dialogs.clear();
        form->edCodBarras->setFocus();
        form->edCodBarras->setText(c.digitado);
        // Moving the focus to edCodPer is what runs the barcode edit's leave handling.
        form->edCodPer->setFocus();
        EXPECT_EQ(form->edCodBarras->text(), c.depois);
        EXPECT_EQ(dialogs.shown().size(), c.mensagem ? 1u : 0u);
        if (c.mensagem) {
            EXPECT_EQ(dialogs.last().text, "Código de Barras Inválido");
        }
    }
    // "124" padded still fails the check digit at the confirm; "123" passes it.
    preenche("PADDED");
    form->edCodBarras->setText("0000000000124");
    // Padding adds no check digit: 124 padded fails it at the confirm, which puts the focus back
    // on the barcode, while 123 padded passes.
    dialogs.expectBox(DialogKind::Warning, "Código de barras inválido!");
    form->btCadCli->click();
    EXPECT_EQ(dialogs.last().text, "Código de barras inválido!");
    EXPECT_EQ(form->focusWidget(), form->edCodBarras);
    form->edCodBarras->setText("0000000000123");
    dialogs.answer(true);
    form->btCadCli->click();
    EXPECT_EQ(dialogs.last().text, "Produto Incluso com Sucesso");
}

TEST_F(Ferramentas, SupplierLinksBelongToTheProductLastClicked) {
    const int a = addProduto({.nome = "ABACAXI"});
    const int b = addProduto({.nome = "BANANA"});
    const int f1 = addFornecedor("D'OURO LTDA");
    // A soft-deleted supplier, still offered in the combo below.
    addFornecedor("ANTIGO", "S");
    mostra();
    // Nothing clicked since the window was shown: refused.
    form->AdvGlowButton1Click();
    EXPECT_EQ(dialogs.last().kind, DialogKind::Plain);
    // From here on, links are made for ABACAXI, the product clicked.
    clica(a);
    EXPECT_EQ(form->cboFornecedor->count(), 2); // deleted suppliers are offered too
    // In the order they were registered, not by name.
    EXPECT_EQ(form->cboFornecedor->itemText(0), "D'OURO LTDA");
    EXPECT_EQ(form->cboFornecedor->itemText(1), "ANTIGO");
    // No supplier chosen: refused, nothing written.
    form->cboFornecedor->setKey(-1);
    form->AdvGlowButton1->click();
    EXPECT_EQ(dialogs.last().text, "Escolha um fornecedor!");
    // The link table stays empty after the refusal.
    EXPECT_EQ(scalar(testDb(), "select count(*) from produtosforncedores").toInt(), 0);

    form->cboFornecedor->setKey(f1);
    QTest::keyClicks(form->edBuscaNome, "BAN"); // the grid moves to BANANA
    ASSERT_EQ(form->lista().key(form->gridProdutos->currentIndex().row()), b);
    form->AdvGlowButton1->click();
    EXPECT_EQ(dialogs.last().text, "Fornecedor cadastrado com sucesso!");
    // The link is written for ABACAXI, the product clicked, not BANANA where the search left the
    // grid.
    EXPECT_EQ(
        scalar(testDb(), "select CODPROD from produtosforncedores where CODFORN=:F", {{"F", f1}}).toInt(), a);
    // On success the supplier combo is emptied and the links grid shows the new supplier.
    EXPECT_EQ(form->cboFornecedor->key(), -1);
    ASSERT_EQ(form->links().rowCount(), 1);
    EXPECT_EQ(form->links().value(0, "NOME").toString(), "D'OURO LTDA");

    form->cboFornecedor->setKey(f1);
    // Linking the same supplier to the same product again is refused, and the count stays at 1.
    form->AdvGlowButton1->click();
    EXPECT_EQ(dialogs.last().text, "Fornecedor já cadastrado para esse produto!");
    EXPECT_EQ(scalar(testDb(), "select count(*) from produtosforncedores").toInt(), 1);

    // Removing asks first; Cancel keeps the link.
    dialogs.answer(false);
    // Double-clicking a link asks before removing it; the queued No keeps it.
    form->grdServicosDblClickCell(0);
    EXPECT_EQ(dialogs.last().text, "Deseja Realmente Excluir o(a) fornecedor D'OURO LTDA?");
    EXPECT_EQ(scalar(testDb(), "select count(*) from produtosforncedores").toInt(), 1);
    dialogs.answer(true);
    form->grdServicos->setCurrentIndex(form->links().index(0, 0));
    // The menu item removes the selected link after a Yes; both suppliers stay in fornecedores.
    form->MenuItem2->trigger();
    EXPECT_EQ(dialogs.last().text, "Fornecedor Deletado com Sucesso");
    EXPECT_EQ(scalar(testDb(), "select count(*) from produtosforncedores").toInt(), 0);
    EXPECT_EQ(scalar(testDb(), "select count(*) from fornecedores").toInt(), 2);
    EXPECT_EQ(form->links().rowCount(), 0);
    // New forgets the clicked product.
    form->btNovoClick();
    dialogs.clear();
    // After New there is no clicked product, so the button only shows its refusal.
    form->AdvGlowButton1Click();
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(scalar(testDb(), "select count(*) from produtosforncedores").toInt(), 0);
}

TEST_F(Ferramentas, NcmPickerMovesOnAWholeCodeOrADescriptionBeginningAndFillsTheForm) {
    db::Query(testDb(),
              "insert into IBPT (NCM, EX, DESCRICAO, NACIONAL) values "
              "('01012100', 0, 'CAVALOS REPRODUTORES', 4.2), ('22021000', 1, 'AGUAS MINERAIS', 13.45), "
              "('22030000', 2, 'CERVEJAS DE MALTE', 20)")
        .exec();
    mostra();
    form->btBuscarNCM->click();
    ASSERT_TRUE(form->panelNCM->isVisible());
    EXPECT_EQ(form->focusWidget(), form->edBuscaNCM);
    const auto atual = [&] { return form->GridNCM->currentIndex().row(); };
    QTest::keyClicks(form->edBuscaNCM, "2202");
    // A code search moves only on a whole code: 2202 leaves the grid on row 0, and 22021000 then
    // moves it to AGUAS MINERAIS on row 1.
    EXPECT_EQ(atual(), 0); // a partial code does not move
    QTest::keyClicks(form->edBuscaNCM, "1000");
    EXPECT_EQ(atual(), 1);
    form->rbDescricaoNCM->setChecked(true);
    form->edBuscaNCM->clear();
    // A description search matches the beginning and ignores case: cerv reaches CERVEJAS DE MALTE.
    QTest::keyClicks(form->edBuscaNCM, "cerv");
    EXPECT_EQ(atual(), 2);
    // Return takes the current row: edNCM gets its code, edCodDescricaoNCM its EX value of 2, and
    // the panel closes.
    QTest::keyClick(form->edBuscaNCM, Qt::Key_Return);
    EXPECT_FALSE(form->panelNCM->isVisible());
    EXPECT_EQ(form->edNCM->text(), "22030000");
    EXPECT_EQ(form->edCodDescricaoNCM->text(), "2");
    // Cancel changes nothing.
    form->btBuscarNCM->click();
    form->btCancelNCM->click();
    EXPECT_EQ(form->edNCM->text(), "22030000");
}

TEST_F(Ferramentas, CestPickerSearchesByCodeNcmOrDescription) {
    db::Query(testDb(), "insert into cest (CEST, NCM, DESCRICAO) values ('0100100', '38140000', 'TINTAS'), "
                        "('0300700', '22021000', 'AGUA MINERAL'), ('1700100', '19053100', 'BISCOITOS')")
        .exec();
    mostra();
    form->btAbrirCEST->click();
    ASSERT_TRUE(form->panelCEST->isVisible());
    const auto atual = [&] { return form->GridCEST->currentIndex().row(); };
    // The search starts by CEST code; the whole code 0300700 moves to row 1.
    QTest::keyClicks(form->edBuscaCEST, "0300700");
    EXPECT_EQ(atual(), 1);
    form->rbNCMCest->setChecked(true);
    form->edBuscaCEST->clear();
    // By NCM, 19053100 reaches BISCOITOS on row 2.
    QTest::keyClicks(form->edBuscaCEST, "19053100");
    EXPECT_EQ(atual(), 2);
    form->rbDescricaoCEST->setChecked(true);
    form->edBuscaCEST->clear();
    QTest::keyClicks(form->edBuscaCEST, "tin");
    EXPECT_EQ(atual(), 0);
    // OK copies the current row's CEST into the form and hides the panel.
    form->btOKCEST->click();
    EXPECT_FALSE(form->panelCEST->isVisible());
    EXPECT_EQ(form->edCEST->text(), "0100100");
}

TEST_F(Ferramentas, AMissingReferenceTableIsReportedAndThePanelStaysHidden) {
    mostra();
    // Both reference tables are dropped after the window is shown, so the messages come from
    // opening each picker.
    db::Query(testDb(), "drop table IBPT").exec();
    db::Query(testDb(), "drop table cest").exec();
    form->btBuscarNCM->click();
    EXPECT_EQ(dialogs.last().kind, DialogKind::Information);
    EXPECT_EQ(dialogs.last().caption, "Consulta IBPT");
    // A missing IBPT table is reported as an Information box with its own caption, and the panel
    // stays hidden.
    EXPECT_EQ(dialogs.last().text, "Tabela IBPT inexistente!");
    EXPECT_FALSE(form->panelNCM->isVisible());
    form->btAbrirCEST->click();
    EXPECT_EQ(dialogs.last().caption, "Consulta CEST");
    EXPECT_EQ(dialogs.last().text, "Tabela CEST inexistente!");
    EXPECT_FALSE(form->panelCEST->isVisible());
}

} // namespace
