// The register lists at their own column sizes: the longest documents and barcodes show whole.
#include "tests/registers/clientes_fixture.h"
#include "tests/registers/produtos_fixture.h"
#include <QHeaderView>

using namespace kolva;
using namespace kolva::test;

namespace {

// Each column is at least as wide as the grid's own measure of its cells and caption.
void esperaInteiras(QTableView* grade, std::initializer_list<int> colunas) {
    for (int c : colunas) {
        const QString titulo = grade->model()->headerData(c, Qt::Horizontal).toString();
        const QAbstractItemView* vista = grade; // the measure is public on the base
        EXPECT_GE(grade->columnWidth(c), vista->sizeHintForColumn(c)) << titulo.toStdString();
        EXPECT_GE(grade->columnWidth(c), grade->horizontalHeader()->sectionSizeHint(c))
            << titulo.toStdString();
    }
}

using ClientesColunas = ClientesTest;

TEST_F(ClientesColunas, TheDocumentsShowWhole) {
    db::Query(testDb(), "insert into clientes (NOME, PESSOA, CPF, RG) values "
                        "('MARIA DA SILVA', 'FISICA', '123.456.789-09', '12.345.678-90')")
        .exec();
    db::Query(testDb(), "insert into clientes (NOME, PESSOA, CNPJ, IE) values "
                        "('MERCADO BOM PRECO LTDA', 'JURIDICA', '12.345.678/0001-95', '123.456.789.110')")
        .exec();
    abre();
    ASSERT_EQ(form->lista().rowCount(), 2);
    esperaInteiras(form->gridClientes,
                   {TfrmClientes::colCpf, TfrmClientes::colRg, TfrmClientes::colCnpj, TfrmClientes::colIE});
    QHeaderView* cabecalho = form->gridClientes->horizontalHeader();
    for (int c = 0; c < form->lista().columnCount(); ++c)
        EXPECT_GE(cabecalho->sectionSize(c), cabecalho->sectionSizeHint(c))
            << form->lista().headerData(c, Qt::Horizontal).toString().toStdString();
}

TEST_F(ClientesColunas, TheRegistrationDateReadsDayMonthYear) {
    db::Query(testDb(), "insert into clientes (NOME, PESSOA, DATA_CADASTRO) values "
                        "('MARIA DA SILVA', 'FISICA', '2026-01-02')")
        .exec();
    abre();
    ASSERT_EQ(form->lista().rowCount(), 1);
    EXPECT_EQ(form->lista().index(0, TfrmClientes::colCadastro).data().toString(), "02/01/2026");
}

using ProdutosColunas = ProdutosTest;

TEST_F(ProdutosColunas, BarcodesOf13And14DigitsShowWhole) {
    addProduto({.nome = "REFRIGERANTE COLA 2L", .barras = "7891000100103"});
    addProduto({.nome = "BISCOITO RECHEADO", .barras = "17891000100100"});
    mostra();
    ASSERT_EQ(form->lista().rowCount(), 2);
    esperaInteiras(form->gridProdutos, {TfrmProdutos::colCodBarras});
}

} // namespace
