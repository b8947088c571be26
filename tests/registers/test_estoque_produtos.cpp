// The stock list "Estoque Produtos": the lines of the products list as it stands, in its order,
// with their formats, shown in the preview from the printer-type panel.
#include "kolva/platform/report/layout.h"
#include "kolva/platform/report/ui_preview.h"
#include "kolva/registers/estoque_produtos.h"
#include "tests/registers/produtos_fixture.h"
#include <QHeaderView>

using namespace kolva;
using namespace kolva::test;

namespace {

// The texts of every detail line of the layout, cells joined by "|".
QStringList linhas(const report::Layout& layout) {
    QStringList out;
    for (const report::PlacedBand& b : layout.bands()) {
        if (b.role != report::BandRole::Detail) continue;
        QStringList cells;
        for (const report::PlacedItem& i : layout.bandItems(b))
            if (i.item->kind == report::ItemKind::Field) cells << i.text;
        out << cells.join('|');
    }
    return out;
}

QStringList textos(const report::Layout& layout, int page) {
    QStringList out;
    for (const report::PlacedItem& i : layout.items(page))
        if (!i.text.isEmpty()) out << i.text;
    return out;
}

TEST(EstoqueProdutos, OneLinePerRowWithItsFormatsTheHeadsAndThePrintingTime) {
    report::TableData dados({"NOME", "QUANT", "ESTOQUEMINIMO", "PRECO", "UNIDADE"});
    dados.addRow({"D'OURO", 1234.5, 2, 10, "UN"});
    dados.addRow({"ARROZ", -1, QVariant(), 0.333, "KG"});
    const report::Report r =
        produtos::relatorioEstoque(dados, QImage(), QDateTime(QDate(2026, 3, 10), QTime(9, 30, 5)));
    const report::Layout layout(r);
    ASSERT_EQ(layout.pageCount(), 1);
    EXPECT_EQ(linhas(layout), QStringList({"D'OURO|1.234,50|2,00|10,00|UN", "ARROZ|-1,00||0,33|KG"}));
    const QStringList t = textos(layout, 0);
    for (const char* s : {"Estoque Produtos", "Produtos", "Quant.", "Estoque Min.", "Preço de venda",
                          "Unidade", "Relatório emitido em: ", "10/03/2026 09:30:05"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
}

class Estoque : public ProdutosTest {};

TEST_F(Estoque, TraditionalPrintsTheListAsFilteredAndSortedInThePreview) {
    db::Query(testDb(), "insert into categprod (NOME) values ('FRUTAS')").exec();
    const int frutas = scalar(testDb(), "select COD from categprod").toInt();
    addProduto({.nome = "MACA", .codPers = 1, .quant = 4, .categ = frutas});
    addProduto({.nome = "BANANA", .codPers = 2, .quant = 2.5, .categ = frutas});
    addProduto({.nome = "SABAO", .codPers = 3});
    mostra();
    form->cboProcuraCategProd->setKey(frutas);
    form->cboProcuraCategProdExit();
    form->gridProdutos->horizontalHeader()->sectionClicked(
        TfrmProdutos::colNome); // NOME DESC, all categories
    form->gridProdutos->horizontalHeader()->sectionClicked(TfrmProdutos::colNome); // NOME ASC

    form->spdImprimir->click();
    ASSERT_TRUE(form->panelImpressora->isVisible());
    form->AdvOfficeImage2->click();
    EXPECT_FALSE(form->panelImpressora->isVisible());

    form->spdImprimir->click();
    QStringList impresso;
    QString titulo;
    dialogs.onModal([&](QDialog& d) {
        auto* preview = dynamic_cast<report::ReportPreview*>(&d);
        EXPECT_NE(preview, nullptr);
        if (preview) {
            impresso = linhas(preview->layout());
            titulo = preview->windowTitle();
        }
        return int(QDialog::Rejected);
    });
    form->btImprimeNormal->click();
    EXPECT_FALSE(form->panelImpressora->isVisible());
    EXPECT_EQ(titulo, "Estoque Produtos");
    EXPECT_EQ(impresso, QStringList({"BANANA|2,50|1,00|10,00|UN", "MACA|4,00|1,00|10,00|UN",
                                     "SABAO|0,00|1,00|10,00|UN"}));
}

TEST_F(Estoque, AnEmptyListPrintsABlankReport) {
    mostra();
    form->spdImprimir->click();
    int paginas = -1;
    QStringList impresso{"x"};
    dialogs.onModal([&](QDialog& d) {
        auto& preview = dynamic_cast<report::ReportPreview&>(d);
        paginas = preview.layout().pageCount();
        impresso = linhas(preview.layout());
        return int(QDialog::Rejected);
    });
    form->btImprimeNormal->click();
    EXPECT_EQ(paginas, 1);
    EXPECT_TRUE(impresso.isEmpty());
}

} // namespace
