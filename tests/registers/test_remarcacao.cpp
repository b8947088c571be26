// Price re-marking: staging in the grid, the confirm and the cancel over every product of the
// table, and the category filter of the list.
#include "kolva/registers/TfrmRemarcacao.h"
#include "kolva/registers/remarcacao.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_app.h"
#include "tests/support/testdb.h"
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolva;
using kolva::test::scalar;
using kolva::test::testDb;
using kolva::ui::DialogKind;

namespace {

struct Linha {
    const char* nome;
    double preco;
    double remarcar;
    const char* del;
    int categ;
    // after a confirm, after a cancel
    double precoConfirma, remarcarConfirma, precoCancela, remarcarCancela;
};

const std::vector<Linha> Linhas = {
    {"STAGED", 10, 12.5, "N", 1, 12.5, 0, 10, 0}, {"ZERO", 10, 0, "N", 1, 10, 0, 10, 0},
    {"NEGATIVE", 10, -3, "N", 1, 10, 0, 10, 0},   {"DELETED", 10, 15, "S", 1, 10, 15, 10, 15},
    {"OTHERCATEG", 10, 20, "N", 2, 20, 0, 10, 0}, // hidden by the filter, applied all the same
};

class Remarcacao : public ::testing::Test {
protected:
    void SetUp() override {
        kolva::test::TestDatabase::instance().reset();
        for (const char* c : {"MERCEARIA", "BEBIDAS"})
            db::Query(testDb(), "insert into categprod (NOME) values (:N)")
                .bind("N", QString::fromLatin1(c))
                .exec();
        for (const Linha& l : Linhas)
            db::Query(testDb(), "insert into produtos (NOME, PRECO, PRECOCOMPRA, REMARCAR, DEL, CODCATEG) "
                                "values (:N, :P, 4, :R, :D, :C)")
                .bind("N", QString::fromLatin1(l.nome))
                .bind("P", l.preco)
                .bind("R", l.remarcar)
                .bind("D", QString::fromLatin1(l.del))
                .bind("C", l.categ)
                .exec();
        db::Query(testDb(), "insert into produtos (NOME, PRECO, TIPO) values ('SERVICO', 1, 'S')").exec();
        app = std::make_unique<kolva::test::TestApp>();
        form = std::make_unique<TfrmRemarcacao>();
        form->showForm();
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    double de(const char* coluna, const char* nome) {
        db::Query q(testDb(), "select PRECO, REMARCAR, PRECOCOMPRA from produtos where NOME=:N");
        q.bind("N", QString::fromLatin1(nome)).exec();
        return q.toDouble(QString::fromLatin1(coluna));
    }
    void filtra(int categ) {
        form->cboProcuraCategProd->setKey(categ);
        form->cboProcuraCategProdCloseUp();
    }

    kolva::test::FakeDialogs dialogs;
    std::unique_ptr<kolva::test::TestApp> app;
    std::unique_ptr<TfrmRemarcacao> form;
};

TEST_F(Remarcacao, ConfirmAppliesStagedPricesAboveZeroAndResetsEveryLiveStagedValue) {
    filtra(1);
    dialogs.answer(false);
    form->btCadCli->click();
    EXPECT_EQ(de("PRECO", "STAGED"), 10.0);
    dialogs.answer(true);
    form->btCadCli->click();
    EXPECT_EQ(dialogs.last().text, "Remarcação realizada com sucesso");
    EXPECT_EQ(dialogs.last().caption, "Remarcação de Produtos");
    for (const Linha& l : Linhas) {
        EXPECT_EQ(de("PRECO", l.nome), l.precoConfirma) << l.nome;
        EXPECT_EQ(de("REMARCAR", l.nome), l.remarcarConfirma) << l.nome;
        EXPECT_EQ(de("PRECOCOMPRA", l.nome), 4.0) << l.nome;
    }
}

TEST_F(Remarcacao, CancelDiscardsEveryLiveStagedValueAndKeepsPrices) {
    dialogs.answer(true);
    form->AdvGlowButton3->click();
    EXPECT_EQ(dialogs.last().text, "Remarcação cancelada com sucesso");
    for (const Linha& l : Linhas) {
        EXPECT_EQ(de("PRECO", l.nome), l.precoCancela) << l.nome;
        EXPECT_EQ(de("REMARCAR", l.nome), l.remarcarCancela) << l.nome;
    }
}

TEST_F(Remarcacao, APriceStagedByAnotherStationAfterTheListWasReadIsAppliedNotLost) {
    db::Query(testDb(), "update produtos set REMARCAR=7.77 where NOME='ZERO'").exec();
    dialogs.answer(true);
    form->btCadCli->click();
    EXPECT_NEAR(de("PRECO", "ZERO"), 7.77, 1e-9);
    EXPECT_EQ(de("REMARCAR", "ZERO"), 0.0);
}

TEST_F(Remarcacao, TheGridStagesAmountsAndRefusesOtherText) {
    ui::RowTableModel& l = form->lista();
    const int row = l.findEqual("NOME", "ZERO");
    ASSERT_GE(row, 0);
    EXPECT_TRUE(l.setData(l.index(row, TfrmRemarcacao::colRemarcar), "13,50", Qt::EditRole));
    EXPECT_EQ(de("REMARCAR", "ZERO"), 13.5);
    dialogs.expectBox(DialogKind::Warning, "Valor inválido!");
    EXPECT_FALSE(l.setData(l.index(row, TfrmRemarcacao::colRemarcar), "treze", Qt::EditRole));
    EXPECT_EQ(dialogs.last().kind, DialogKind::Warning);
    EXPECT_EQ(de("REMARCAR", "ZERO"), 13.5);
    EXPECT_EQ(l.data(l.index(row, TfrmRemarcacao::colRemarcar)).toString(), "R$ 13,50");
}

TEST_F(Remarcacao, TheFirstListHasEveryLiveProductTheFilterOnlyProducts) {
    EXPECT_EQ(form->lista().rowCount(), 5); // four live products and the service
    filtra(-1);
    EXPECT_EQ(form->lista().rowCount(), 4);
    filtra(2);
    EXPECT_EQ(form->lista().rowCount(), 1);
    QTest::keyClick(form->cboProcuraCategProd, Qt::Key_Escape);
    EXPECT_EQ(form->cboProcuraCategProd->key(), -1);
    EXPECT_EQ(form->lista().rowCount(), 4);
}

// Typed with keys into the focused cell, as a user does: a value too big for the column is refused with
// the field and its largest value, the program goes on and the staged value stays as it was.
TEST_F(Remarcacao, AValueTooBigForTheColumnIsRefusedInPortugueseAndNothingIsWritten) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const int row = form->lista().findEqual("NOME", "STAGED");
    ASSERT_GE(row, 0);
    const auto digita = [&](const QString& texto) {
        form->grdServicos->setFocus();
        form->grdServicos->setCurrentIndex(form->lista().index(row, TfrmRemarcacao::colRemarcar));
        for (const QChar c : texto)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The editor hands its text over in a queued call, through the event loop.
        EXPECT_TRUE(QTest::qWaitFor([] { return !qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
    };
    const QString antes = form->lista().index(row, TfrmRemarcacao::colRemarcar).data().toString();
    const QString esperado =
        QStringLiteral("Valor fora do limite permitido no campo Remarcação (máximo 99.999.999.999,99).");
    dialogs.expectBox(DialogKind::Warning, esperado);
    EXPECT_NO_THROW(digita("99999999999999"));
    EXPECT_EQ(dialogs.last().text, esperado);
    EXPECT_EQ(form->lista().index(row, TfrmRemarcacao::colRemarcar).data().toString(), antes);
    EXPECT_EQ(de("REMARCAR", "STAGED"), 12.5);
    digita("14");
    EXPECT_EQ(de("REMARCAR", "STAGED"), 14.0);

    // Text: refused under the caption of the window's other boxes; the cell is edited again.
    const QString naoNumero = QStringLiteral("\"abc\" não é um número. Digite um número em \"Remarcação\".");
    dialogs.expectBox(DialogKind::Warning, naoNumero);
    form->grdServicos->setFocus();
    form->grdServicos->setCurrentIndex(form->lista().index(row, TfrmRemarcacao::colRemarcar));
    for (const QChar c : QStringLiteral("abc"))
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.last().text == naoNumero; }));
    EXPECT_EQ(dialogs.last().caption, "Remarcação de Produtos");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return qobject_cast<QLineEdit*>(QApplication::focusWidget()) &&
               form->grdServicos->isAncestorOf(QApplication::focusWidget());
    }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(de("REMARCAR", "STAGED"), 14.0);
}

} // namespace
