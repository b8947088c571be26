// Payment types and payees/payers: the shortcut captured from a key, the type and its paying
// source written together, renames carried over, the refusals, one name added by two stations at
// once; adding and soft deleting payees.
#include "kolva/platform/db/query.h"
#include "kolva/registers/TfrmCadFavorecidos.h"
#include "kolva/registers/TfrmCadTiposPagamento.h"
#include "kolva/registers/tipos_pagamento.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/faults.h"
#include "tests/support/lock_pause.h"
#include "tests/support/test_app.h"
#include "tests/support/testdb.h"
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace kolva;
using kolva::test::scalar;
using kolva::test::testDb;

namespace {

int addTipo(const QString& nome, const QString& sistema, int ordem) {
    db::Query q(testDb(), "insert into tipospagamento (NOME, SISTEMA, ORDEM) values (:N, :S, :O)");
    q.bind("N", nome).bind("S", sistema).bind("O", ordem).exec();
    return static_cast<int>(q.lastInsertId());
}

class TiposPagamento : public ::testing::Test {
protected:
    void SetUp() override {
        kolva::test::TestDatabase::instance().reset();
        testDb().execute("insert into contacorrente (COD, NOME, DEL) values (2, 'BANCO', 'N')");
        dinheiro = addTipo("DINHEIRO", "S", 1);
        app = std::make_unique<kolva::test::TestApp>();
        form = std::make_unique<TfrmCadTiposPagamento>();
        form->showForm();
    }
    void TearDown() override { dialogs.expectAllUsed(); }
    void seleciona(int cod) {
        form->lista().load(testDb(), tipos_pagamento::ListaSql);
        const int row = form->lista().rowOfKey(cod);
        ASSERT_GE(row, 0);
        form->grdTipos->setCurrentIndex(form->lista().index(row, 1));
    }
    void inclui(const QString& nome) {
        form->btNovo->click();
        QTest::keyClicks(form->edNome, nome);
        dialogs.answer(true);
        form->btConfirmar->click();
    }

    kolva::test::FakeDialogs dialogs;
    std::unique_ptr<kolva::test::TestApp> app;
    std::unique_ptr<TfrmCadTiposPagamento> form;
    int dinheiro = 0;
};

TEST_F(TiposPagamento, ShortcutCapturedFromTheKeyPressed) {
    struct Caso {
        Qt::Key key;
        const char* texto;
        int tecla;
        const char* rotulo;
    } casos[] = {{Qt::Key_F10, "", 121, "F10"},
                 {Qt::Key_F1, "", 112, "F1"},
                 {Qt::Key_F12, "", 123, ""},
                 {Qt::Key_A, "a", 65, "A"},
                 {Qt::Key_5, "5", 53, "5"}};
    for (const Caso& c : casos) {
        form->edAtalho->setFocus();
        QKeyEvent e(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.texto));
        QApplication::sendEvent(form->edAtalho, &e);
        EXPECT_EQ(form->teclaAtalho, c.tecla) << c.rotulo;
        EXPECT_EQ(form->edAtalho->text(), c.rotulo);
    }
    QTest::keyClick(form->edAtalho, Qt::Key_Delete);
    EXPECT_EQ(form->teclaAtalho, 0);
    EXPECT_EQ(form->edAtalho->text(), "");

    // A digit cannot be a shortcut.
    QTest::keyClicks(form->edNome, "PIX");
    QTest::keyClick(form->edAtalho, Qt::Key_7, Qt::NoModifier);
    dialogs.expectBox(ui::DialogKind::Warning, "Atalho inválido, não pode ser número!");
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Atalho inválido, não pode ser número!");
    EXPECT_EQ(scalar(testDb(), "select count(*) from tipospagamento").toInt(),
              4); // the seed's three and ours
}

TEST_F(TiposPagamento, InsertWritesTheTypeAndItsPayingSourceTogether) {
    EXPECT_EQ(form->seOrdem->value(), 4);
    EXPECT_EQ(form->cbContaCorrente->key(), 1);
    QTest::keyClicks(form->edNome, "D'OURO CARD");
    QTest::keyClick(form->edAtalho, Qt::Key_F10);
    form->chkPrazo->click();
    EXPECT_TRUE(form->seTaxa->isEnabled());
    form->sePrazo->setValue(30);
    form->seTaxa->setText("2,5");
    form->chkConfirmarAuto->setChecked(true);
    form->cbContaCorrente->setKey(2);
    form->edSigla->setText("DOC");
    form->cbCodPagamento->setCurrentIndex(2);
    form->cbBandeira->setCurrentIndex(4);
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Tipo de pagamento Incluso com Sucesso");
    EXPECT_EQ(scalar(testDb(), "select concat_ws('|', ORDEM, ATALHO, ATALHOREAL, PRAZO, TAXA, CONFIRMAAUTO,"
                               " CODCONTA, SIGLA, TIPOPAGAMENTO, BANDEIRA, SISTEMA) from tipospagamento"
                               " where NOME=\"D'OURO CARD\"")
                  .toString(),
              "4|121|F10|30|2.5000|S|2|DO|3|99|N");
    EXPECT_EQ(scalar(testDb(), "select concat_ws('|', PESSOA, TIPO, CODCONTA, DEL) from favorecidos"
                               " where NOME=\"D'OURO CARD\"")
                  .toString(),
              "PJ|P|2|N");
    // Back to a new entry.
    EXPECT_EQ(form->btConfirmar->text(), "Confirmar Inclusão");
    EXPECT_EQ(form->seOrdem->value(), 5);

    // Duplicate name: refused, nothing written.
    dialogs.expectBox(ui::DialogKind::Warning, "Tipo de pagamento já cadastrado!");
    inclui("D'OURO CARD");
    EXPECT_EQ(dialogs.last().text, "Tipo de pagamento já cadastrado!");
    EXPECT_EQ(scalar(testDb(), "select count(*) from favorecidos").toInt(), 1);

    // A failing paying-source insert leaves no type behind.
    {
        kolva::test::FailingWrite falha("favorecidos", kolva::test::FailingWrite::Insert, 1);
        dialogs.expectBox(ui::DialogKind::Error);
        inclui("VALE");
    }
    EXPECT_EQ(scalar(testDb(), "select count(*) from tipospagamento where NOME='VALE'").toInt(), 0);
}

TEST_F(TiposPagamento, RenameCarriesOverAndUncheckedTermClearsTermAndFee) {
    QTest::keyClicks(form->edNome, "CARTAO");
    form->chkPrazo->click();
    form->sePrazo->setValue(30);
    form->seTaxa->setText("3");
    dialogs.answer(true);
    form->btConfirmar->click();
    inclui("PIX");
    const int cartao = scalar(testDb(), "select COD from tipospagamento where NOME='CARTAO'").toInt();
    seleciona(cartao);
    form->btEditarClick();
    EXPECT_EQ(form->btConfirmar->text(), "Confirmar Alteração");
    EXPECT_FALSE(form->grdTipos->isEnabled());
    EXPECT_TRUE(form->chkPrazo->isChecked());
    // Another type's name: refused.
    form->edNome->setText("PIX");
    dialogs.answer(true);
    dialogs.expectBox(ui::DialogKind::Warning, "Tipo de pagamento já cadastrado!");
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Tipo de pagamento já cadastrado!");
    EXPECT_EQ(dialogs.last().caption, "Alteração Tipos de Pagamento");

    form->edNome->setText("CARTAO CREDITO");
    form->chkPrazo->click(); // unchecked
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Tipo de pagamento Alterado com Sucesso");
    EXPECT_EQ(scalar(testDb(),
                     "select concat_ws('|', NOME, ifnull(PRAZO,'-'), ifnull(TAXA,'-')) from tipospagamento"
                     " where COD=:C",
                     {{"C", cartao}})
                  .toString(),
              "CARTAO CREDITO|-|-");
    EXPECT_EQ(scalar(testDb(), "select count(*) from favorecidos where NOME='CARTAO CREDITO'").toInt(), 1);
    EXPECT_EQ(scalar(testDb(), "select count(*) from favorecidos where NOME='CARTAO'").toInt(), 0);
}

TEST_F(TiposPagamento, SystemTypesAndTypesWithOpenAccountsAreKept) {
    seleciona(dinheiro);
    dialogs.expectBox(ui::DialogKind::Warning, "Tipos de pagamento não pode ser editado");
    form->btEditarClick();
    EXPECT_EQ(dialogs.last().text, "Tipos de pagamento não pode ser editado");
    dialogs.expectBox(ui::DialogKind::Warning, "Tipos de pagamento não pode ser excluído");
    form->btExcluirClick();
    EXPECT_EQ(dialogs.last().text, "Tipos de pagamento não pode ser excluído");

    inclui("BOLETO");
    const int boleto = scalar(testDb(), "select COD from tipospagamento where NOME='BOLETO'").toInt();
    const int fonte = scalar(testDb(), "select COD from favorecidos where NOME='BOLETO'").toInt();
    testDb().execute("insert into contas (TIPO, PAGO, VALOR, DATA) values ('R', 'N', 10, '2026-03-01')");
    db::Query(testDb(), "update contas set CODFONTE=:F").bind("F", fonte).exec();
    seleciona(boleto);
    dialogs.expectBox(ui::DialogKind::Warning, "Existe pagamento em aberto para esse tipo!");
    form->btExcluirClick();
    EXPECT_EQ(dialogs.last().text, "Existe pagamento em aberto para esse tipo!");
    EXPECT_EQ(dialogs.last().caption, "Exclusão Tipos de Pagamento");

    testDb().execute("update contas set PAGO='S'");
    seleciona(boleto);
    dialogs.answer(true);
    form->btExcluirClick();
    EXPECT_EQ(dialogs.shown()[dialogs.shown().size() - 2].text,
              "Confirma exclusão do tipo de pagamento BOLETO ?");
    EXPECT_EQ(dialogs.last().text, "Tipos de pagamento excluído");
    EXPECT_EQ(scalar(testDb(), "select count(*) from tipospagamento where NOME='BOLETO'").toInt(), 0);
    EXPECT_EQ(scalar(testDb(), "select count(*) from favorecidos where NOME='BOLETO'").toInt(), 1);
}

// Two stations confirming the same new name at once: the first one's name check locks the place of
// the name, so the second one's insert waits for it, and one type is stored. The other station is
// refused, with the name taken or, when the server picks it out of two crossing inserts, with
// nothing of it written.
TEST_F(TiposPagamento, TwoStationsAddingOneNameAtOnceStoreItOnce) {
    std::optional<tipos_pagamento::Resultado> primeira, segunda;
    const auto inclui = [](std::optional<tipos_pagamento::Resultado>& resultado) {
        return [&resultado](db::Connection& c) {
            tipos_pagamento::TipoPagamento t;
            t.nome = QStringLiteral("PIX");
            t.ordem = tipos_pagamento::proximaOrdem(c);
            t.codConta = 1;
            resultado = tipos_pagamento::incluiTipo(c, t, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        };
    };
    kolva::test::PausaEscrita pausa(QStringLiteral("tipospagamento"), kolva::test::PausaEscrita::Insert);
    EXPECT_TRUE(kolva::test::corrida(pausa, inclui(primeira), inclui(segunda)).esperou)
        << "the second station did not wait for the first one's insert";
    EXPECT_EQ(scalar(testDb(), "select count(*) from tipospagamento where NOME='PIX'").toInt(), 1);
    EXPECT_EQ(scalar(testDb(), "select count(*) from favorecidos where NOME='PIX'").toInt(), 1);
    EXPECT_EQ(primeira, tipos_pagamento::Resultado::Gravado);
    EXPECT_EQ(segunda, tipos_pagamento::Resultado::NomeExistente) << "told the name is taken";
}

class Favorecidos : public ::testing::Test {
protected:
    void SetUp() override {
        kolva::test::TestDatabase::instance().reset();
        testDb().execute("insert into favorecidos (NOME, PESSOA, TIPO) values ('OUTRO', 'PJ', 'X')");
        app = std::make_unique<kolva::test::TestApp>();
        form = std::make_unique<TfrmCadFavorecidos>();
        form->showForm();
    }
    void TearDown() override { dialogs.expectAllUsed(); }
    kolva::test::FakeDialogs dialogs;
    std::unique_ptr<kolva::test::TestApp> app;
    std::unique_ptr<TfrmCadFavorecidos> form;
};

TEST_F(Favorecidos, AddRefusalsTypeColumnAndSoftDelete) {
    ASSERT_EQ(form->lista().rowCount(), 1);
    EXPECT_EQ(form->lista().index(0, TfrmCadFavorecidos::colTipo).data().toString(), "Fonte Pagadora");
    dialogs.expectBox(ui::DialogKind::Warning, "Nome Inválido!");
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Nome Inválido!");
    QTest::keyClicks(form->edNome, "LUZ");
    dialogs.expectBox(ui::DialogKind::Warning, "Escolha um Tipo de Pessoa!");
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Escolha um Tipo de Pessoa!");
    form->rdoFisica->setChecked(true);
    dialogs.expectBox(ui::DialogKind::Warning, "Escolha um Tipo!");
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Escolha um Tipo!");
    EXPECT_EQ(dialogs.last().caption, "Cadastro Favorecido/Fonte Pagadora");
    form->cboTipo->setCurrentIndex(0);
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Favorecido/Fonte Pagadora Incluso com Sucesso");
    ASSERT_EQ(form->lista().rowCount(), 2);
    EXPECT_EQ(form->lista().index(0, TfrmCadFavorecidos::colNome).data().toString(), "LUZ");
    EXPECT_EQ(form->lista().index(0, TfrmCadFavorecidos::colTipo).data().toString(), "Favorecido");
    EXPECT_EQ(form->lista().index(0, TfrmCadFavorecidos::colPessoa).data().toString(), "PF");
    EXPECT_TRUE(form->edNome->text().isEmpty());

    form->grdInsumos->setCurrentIndex(form->lista().index(0, 0));
    dialogs.answer(true);
    form->btExcluir->click();
    EXPECT_EQ(dialogs.last().text, "Exclusão realizada com sucesso.");
    EXPECT_EQ(scalar(testDb(), "select DEL from favorecidos where NOME='LUZ'").toString(), "S");
    EXPECT_EQ(form->lista().rowCount(), 1);
}

} // namespace
