/*
 * Gives the products tests rows written straight into the database and a fixture that resets it,
 * stores a blue PNG as the config logo, and builds a TfrmProdutos. NovoProduto holds the columns a
 * test varies. addProduto fills the fixed ones and turns unset fields into typed NULLs. The
 * fixture's helpers show the window and wait for it to be active, click or select a product's name
 * cell, and fill a complete valid form. They also write image files into a temporary directory for
 * the file picker to return.
 */
#pragma once
// Rows and a shown products window for the products tests.
#include "kolva/platform/db/query.h"
#include "kolva/registers/TfrmProdutos.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_app.h"
#include "tests/support/testdb.h"
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace kolva::test {

// Encodes a 16x16 image of one color as PNG bytes in memory through a QBuffer. Both the config
// logo and product pictures are built this way, so tests can compare stored bytes with known ones.
inline QByteArray pngBytes(const QColor& color) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The defaults describe an active (DEL "N") product of type "P". In addProduto, codPers 0, categ
// -1 and an empty image each mean the column is left NULL.
struct NovoProduto {
    QString nome{};
    QString barras{};
    QString del = QStringLiteral("N");
    int codPers = 0;
    double quant = 0;
    QByteArray image{};
    int categ = -1;
    QString tipo = QStringLiteral("P");
};

// Each unset field is bound as a null QVariant of the column's type (Int or QByteArray) instead of
// 0 or empty bytes. For example, {"X", categ = 3} stores CODCATEG 3 but CODPERS and IMAGE as NULL.
// A codPers of 0 therefore always ends up NULL.
inline int addProduto(const NovoProduto& p) {
    db::Query q(testDb(),
                "insert into produtos (NOME, COD_BARRAS, DEL, CODPERS, QUANT, IMAGE, CODCATEG, TIPO, PRECO, "
                "PRECOCOMPRA, UNIDADE, ESTOQUEMINIMO) values (:NOME, :B, :DEL, :CP, :Q, :IMG, :CAT, :TIPO, "
                "10, 5, 'UN', 1)");
    q.bind("NOME", p.nome)
        .bind("B", p.barras)
        .bind("DEL", p.del)
        .bind("CP", p.codPers ? QVariant(p.codPers) : QVariant(QMetaType(QMetaType::Int)))
        .bind("Q", p.quant)
        .bind("IMG", p.image.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(p.image))
        .bind("CAT", p.categ < 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(p.categ))
        .bind("TIPO", p.tipo)
        .exec();
    return static_cast<int>(q.lastInsertId());
}

inline int addFornecedor(const QString& nome, const QString& del = QStringLiteral("N")) {
    db::Query q(testDb(), "insert into fornecedores (NOME, FONE, DEL) values (:NOME, '1234', :DEL)");
    q.bind("NOME", nome).bind("DEL", del).exec();
    return static_cast<int>(q.lastInsertId());
}

// Same contract as the customers' valor: sql must bind :COD.
inline QVariant campo(const db::Sql& sql, int cod) {
    return scalar(testDb(), sql, {{"COD", cod}});
}

class ProdutosTest : public ::testing::Test {
protected:
    // The logo is written to config after the reset and before the app and form exist. logo keeps
    // those bytes for later comparisons.
    void SetUp() override {
        TestDatabase::instance().reset();
        logo = pngBytes(Qt::blue);
        db::Query(testDb(), "update config set LOGOTIPO=:L").bind("L", logo).exec();
        app = std::make_unique<TestApp>();
        form = std::make_unique<TfrmProdutos>();
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    // The helper stops with a fatal failure if the window never becomes active.
    void mostra() {
        form->showForm();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The click goes through the viewport at the colNome cell so the grid's own mouse handling
    // runs. seleciona below only moves the current index and sends no click.
    void clica(int cod) {
        const int row = form->lista().rowOfKey(cod);
        ASSERT_GE(row, 0);
        const QRect r = form->gridProdutos->visualRect(form->lista().index(row, TfrmProdutos::colNome));
        QTest::mouseClick(form->gridProdutos->viewport(), Qt::LeftButton, {}, r.center());
    }
    void seleciona(int cod) {
        form->gridProdutos->setCurrentIndex(
            form->lista().index(form->lista().rowOfKey(cod), TfrmProdutos::colNome));
    }
    // A complete, valid form.
    void preenche(const QString& nome) {
        form->edNome->setText(nome);
        form->cboUnidade->setCurrentText("UN");
        // Prices are entered in the field's comma-decimal form, e.g. "5,00".
        form->edPrecoCompra->setNumber("5,00");
        form->edPrecoVenda->setNumber("8,00");
        form->edQuant->setText("3");
    }
    int produtos() { return scalar(testDb(), "select count(*) from produtos").toInt(); }
    // Writes bytes to nome inside the fixture's QTemporaryDir and returns the full path. The
    // directory and its files are removed when the fixture is destroyed.
    QString arquivo(const QString& nome, const QByteArray& bytes) {
        const QString path = dir.filePath(nome);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    FakeDialogs dialogs;
    std::unique_ptr<TestApp> app;
    std::unique_ptr<TfrmProdutos> form;
    QByteArray logo;
    // Declared last, so it is destroyed first, before form and app.
    QTemporaryDir dir;
};

} // namespace kolva::test
