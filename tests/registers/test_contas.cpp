// Payables and receivables: amounts as typed, the entry panel's writes (new, edit of the loaded
// account, never reopening a settled one), the replicated series and its dates, the quick payee.
#include "kolva/platform/db/query.h"
#include "kolva/registers/TfrmContasPagarReceber.h"
#include "kolva/registers/contas.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/faults.h"
#include "tests/support/test_app.h"
#include "tests/support/testdb.h"
#include <QTest>
#include <gtest/gtest.h>

using namespace kolva;
using kolva::test::scalar;
using kolva::test::testDb;

namespace {

int addFavorecido(const QString& nome, const QString& tipo) {
    db::Query q(testDb(), "insert into favorecidos (NOME, PESSOA, TIPO) values (:NOME, 'PJ', :TIPO)");
    q.bind("NOME", nome).bind("TIPO", tipo).exec();
    return static_cast<int>(q.lastInsertId());
}

int addConta(const QString& tipo, const QDate& data, int fonte, double valor, const QString& doc,
             const QString& pago = QStringLiteral("N")) {
    db::Query q(testDb(), "insert into contas (TIPO, DATA, CODFONTE, VALOR, NDOCUMENTO, DESCRICAO, PAGO)"
                          " values (:TIPO, :DATA, :F, :V, :D, 'DESCR', :P)");
    q.bind("TIPO", tipo)
        .bind("DATA", data)
        .bind("F", fonte)
        .bind("V", valor)
        .bind("D", doc)
        .bind("P", pago)
        .exec();
    return static_cast<int>(q.lastInsertId());
}

int contasCount() {
    return scalar(testDb(), "select count(*) from contas").toInt();
}

QStringList datasGravadas() {
    db::Query q(testDb(), "select DATA from contas order by COD");
    q.exec();
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << q.at(r, 0).toDate().toString(Qt::ISODate);
    return out;
}

TEST(ContasLogica, ValueAsTyped) {
    struct Caso {
        const char* texto;
        std::optional<qint64> raw;
    } casos[] = {{"1500,00", 15000000}, {"0,75", 7500},        {"1500", 15000000}, {"1.500,00", std::nullopt},
                 {"", std::nullopt},    {"abc", std::nullopt}, {"1,5", 15000},     {"  ", std::nullopt}};
    for (const Caso& c : casos) {
        const auto v = contas::parseValor(QString::fromUtf8(c.texto));
        ASSERT_EQ(v.has_value(), c.raw.has_value()) << c.texto;
        if (v) {
            EXPECT_EQ(v->raw(), *c.raw) << c.texto;
        }
    }
}

TEST(ContasLogica, SeriesDates) {
    using F = contas::Frequencia;
    struct Caso {
        QDate inicio;
        int vezes;
        F freq;
        QStringList esperado;
    } casos[] = {
        {QDate(2026, 1, 31), 3, F::Mensal, {"2026-01-31", "2026-02-28", "2026-03-28"}},
        {QDate(2028, 1, 31), 3, F::Mensal, {"2028-01-31", "2028-02-29", "2028-03-29"}},
        {QDate(2026, 5, 10), 2, F::Quinzenal, {"2026-05-10", "2026-05-24"}},
        {QDate(2026, 5, 10), 2, F::Semanal, {"2026-05-10", "2026-05-17"}},
        {QDate(2026, 11, 30), 3, F::Trimestral, {"2026-11-30", "2027-02-28", "2027-05-28"}},
        {QDate(2026, 8, 31), 2, F::Semestral, {"2026-08-31", "2027-02-28"}},
        {QDate(2028, 2, 29), 3, F::Anual, {"2028-02-29", "2029-02-28", "2030-02-28"}},
        {QDate(2026, 1, 31), 0, F::Mensal, {}},
    };
    for (const Caso& c : casos) {
        QStringList got;
        for (const QDate& d : contas::datasSerie(c.inicio, c.vezes, c.freq))
            got << d.toString(Qt::ISODate);
        EXPECT_EQ(got, c.esperado) << c.inicio.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(contas::parseVezes("0"), 0);
    EXPECT_EQ(contas::parseVezes("999"), 999);
    EXPECT_FALSE(contas::parseVezes("1000"));
    EXPECT_FALSE(contas::parseVezes("-1"));
    EXPECT_FALSE(contas::parseVezes("x"));
    EXPECT_FALSE(contas::parseVezes(""));
}

class Contas : public ::testing::Test {
protected:
    void SetUp() override {
        kolva::test::TestDatabase::instance().reset();
        luz = addFavorecido("CIA LUZ", "F");
        agua = addFavorecido("AGUA SA", "F");
        cliente = addFavorecido("CLIENTE X", "P");
        app = std::make_unique<kolva::test::TestApp>(); // today 10/03/2026
        form = std::make_unique<TfrmContasPagarReceber>();
        form->showForm();
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    TfrmContasPagarReceber::Lado& P() { return form->pagar; }
    void abrePagar() { form->tabConta->setCurrentIndex(TfrmContasPagarReceber::pgPagar); }
    void preenche(int fonte, const QString& valor, const QString& doc = "NF1") {
        P().edNumDocu->setText(doc);
        P().cboFavorecido->setKey(fonte);
        P().edValor->clear();
        QTest::keyClicks(P().edValor, valor);
    }
    void selecionaConta(int cod) {
        const int row = P().lista->rowOfKey(cod);
        ASSERT_GE(row, 0);
        P().grid->setCurrentIndex(P().lista->index(row, 0));
    }

    kolva::test::FakeDialogs dialogs;
    std::unique_ptr<kolva::test::TestApp> app;
    std::unique_ptr<TfrmContasPagarReceber> form;
    int luz = 0, agua = 0, cliente = 0;
};

TEST_F(Contas, NewAccountRefusesBadValuesAndBindsAmountsAsNumbers) {
    abrePagar();
    P().btNovaConta->click();
    EXPECT_TRUE(P().panelConta->isVisible());
    EXPECT_EQ(P().btConfirmar->text(), "Confirmar Inclusão");
    EXPECT_EQ(P().cboVencimento->date(), QDate(2026, 3, 10));
    // Only payees are offered.
    EXPECT_EQ(P().cboFavorecido->count(), 2);

    P().edValor->setText("10,00");
    dialogs.expectBox(ui::DialogKind::Warning, "Favorecido Inválido");
    P().btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Favorecido Inválido");
    EXPECT_EQ(dialogs.last().caption, "Contas a Pagar");
    for (const char* ruim : {"1.500,00", "", "12a"}) {
        preenche(luz, ruim);
        dialogs.expectBox(ui::DialogKind::Warning, "Valor Inválido");
        P().btConfirmar->click();
        EXPECT_EQ(dialogs.last().text, "Valor Inválido") << ruim;
    }
    EXPECT_EQ(contasCount(), 0);

    preenche(luz, "1500,00", "A");
    P().memoDescricao->setPlainText("energia");
    P().btConfirmar->click();
    preenche(agua, "0,75", "B");
    P().btConfirmar->click();
    EXPECT_EQ(dialogs.shown().size(), 4u); // only the refusals
    EXPECT_EQ(scalar(testDb(), "select VALOR from contas where NDOCUMENTO='A'").toDouble(), 1500.0);
    EXPECT_EQ(scalar(testDb(), "select VALOR from contas where NDOCUMENTO='B'").toDouble(), 0.75);
    EXPECT_EQ(scalar(testDb(), "select concat(TIPO,PAGO,CODFONTE,DESCRICAO) from contas where NDOCUMENTO='A'")
                  .toString(),
              QString("PN%1energia").arg(luz));
    // The panel stays open for the next one, the due date kept.
    EXPECT_TRUE(P().panelConta->isVisible());
    EXPECT_TRUE(P().edNumDocu->text().isEmpty());
    EXPECT_EQ(P().cboFavorecido->key(), -1);
    EXPECT_EQ(P().lista->rowCount(), 2);
}

TEST_F(Contas, EditWritesTheLoadedAccountAndNeverReopensASettledOne) {
    const int a = addConta("P", QDate(2026, 3, 12), luz, 100, "A");
    const int b = addConta("P", QDate(2026, 3, 15), agua, 200, "B");
    abrePagar();
    selecionaConta(a);
    P().btEditarConta->click();
    EXPECT_EQ(P().btConfirmar->text(), "Confirmar Altaração");
    EXPECT_EQ(P().btCancelar->text(), "Cancelar Altaração");
    EXPECT_FALSE(P().btReplicar->isEnabled());
    EXPECT_EQ(P().edValor->text(), "100");
    // The grid's current row moves; the edit still goes to the loaded account.
    selecionaConta(b);
    preenche(agua, "123,45", "A2");
    P().memoDescricao->setPlainText("nova");
    P().btConfirmar->click();
    EXPECT_FALSE(P().panelConta->isVisible());
    EXPECT_EQ(
        scalar(testDb(),
               "select concat(NDOCUMENTO,'|',VALOR,'|',CODFONTE,'|',DESCRICAO) from contas where COD=:C",
               {{"C", a}})
            .toString(),
        QString("A2|123.4500|%1|nova").arg(agua));
    EXPECT_EQ(scalar(testDb(), "select NDOCUMENTO from contas where COD=:C", {{"C", b}}).toString(), "B");

    // Settled on another station while the panel is open: not reopened, the user is told.
    selecionaConta(b);
    P().btEditarConta->click();
    testDb().execute("update contas set PAGO='S'");
    dialogs.expectBox(ui::DialogKind::Warning);
    P().btConfirmar->click();
    EXPECT_EQ(dialogs.last().kind, ui::DialogKind::Warning);
    EXPECT_EQ(scalar(testDb(), "select count(*) from contas where PAGO='N'").toInt(), 0);
    EXPECT_EQ(P().lista->rowCount(), 0);
}

TEST_F(Contas, ReplicationWritesTheSeriesFromTodayAllOrNothing) {
    abrePagar();
    P().btNovaConta->click();
    preenche(luz, "100,00");
    P().cboVencimento->setDate(QDate(2026, 6, 1)); // the series ignores it
    P().btReplicar->click();
    ASSERT_TRUE(P().panelReplicar->isVisible());

    P().edNumVezes->setText("x");
    dialogs.expectBox(ui::DialogKind::Warning, "Número de vezes inválido");
    P().btConfirmaReplica->click();
    EXPECT_EQ(dialogs.last().text, "Número de vezes inválido");
    P().edNumVezes->setText("1000");
    dialogs.expectBox(ui::DialogKind::Warning, "Número de vezes inválido");
    P().btConfirmaReplica->click();
    EXPECT_EQ(dialogs.last().text, "Número de vezes inválido");
    P().edNumVezes->setText("3");
    dialogs.expectBox(ui::DialogKind::Warning, "Escolha uma frequencia!");
    P().btConfirmaReplica->click();
    EXPECT_EQ(dialogs.last().text, "Escolha uma frequencia!");
    P().rdoFrequencia->button(int(contas::Frequencia::Mensal))->setChecked(true);
    P().cboFavorecido->setKey(-1);
    dialogs.expectBox(ui::DialogKind::Warning, "Favorecido Inválido");
    P().btConfirmaReplica->click();
    EXPECT_EQ(dialogs.last().text, "Favorecido Inválido");
    EXPECT_EQ(contasCount(), 0);

    P().cboFavorecido->setKey(luz);
    {
        kolva::test::FailingWrite falha("contas", kolva::test::FailingWrite::Insert, 2);
        dialogs.expectBox(ui::DialogKind::Error);
        P().btConfirmaReplica->click();
        EXPECT_EQ(dialogs.last().kind, ui::DialogKind::Error);
    }
    EXPECT_EQ(contasCount(), 0);

    P().btConfirmaReplica->click();
    EXPECT_EQ(datasGravadas(), (QStringList{"2026-03-10", "2026-04-10", "2026-05-10"}));
    EXPECT_FALSE(P().panelReplicar->isVisible());
    EXPECT_FALSE(P().panelConta->isVisible());
    EXPECT_EQ(P().lista->rowCount(), 3);

    // Zero times writes nothing and closes both panels.
    P().btNovaConta->click();
    preenche(luz, "5");
    P().btReplicar->click();
    P().edNumVezes->setText("0");
    P().rdoFrequencia->button(0)->setChecked(true);
    P().btConfirmaReplica->click();
    EXPECT_EQ(contasCount(), 3);
    EXPECT_FALSE(P().panelConta->isVisible());
}

TEST_F(Contas, DeleteAndQuickPayer) {
    const int a = addConta("R", QDate(2026, 3, 12), cliente, 100, "A");
    form->tabConta->setCurrentIndex(TfrmContasPagarReceber::pgReceber);
    auto& R = form->receber;
    ASSERT_EQ(R.lista->rowCount(), 1);
    R.grid->setCurrentIndex(R.lista->index(0, 0));
    dialogs.answer(false);
    R.btExcluirConta->click();
    EXPECT_EQ(contasCount(), 1);
    dialogs.answer(true);
    R.btExcluirConta->click();
    EXPECT_EQ(dialogs.last().text, "Confirma exclusão da conta?");
    EXPECT_EQ(dialogs.last().caption, "Exclusão Conta");
    EXPECT_EQ(scalar(testDb(), "select count(*) from contas where COD=:C", {{"C", a}}).toInt(), 0);

    // An account settled at another station after the list was read is not deleted.
    const int b = addConta("R", QDate(2026, 3, 13), cliente, 50, "B");
    form->tabConta->setCurrentIndex(TfrmContasPagarReceber::pgPagar);
    form->tabConta->setCurrentIndex(TfrmContasPagarReceber::pgReceber);
    ASSERT_EQ(R.lista->rowCount(), 1);
    R.grid->setCurrentIndex(R.lista->index(0, 0));
    db::Query(testDb(), "update contas set PAGO='S' where COD=:C").bind("C", b).exec();
    dialogs.answer(true);
    dialogs.expectBox(ui::DialogKind::Warning,
                      "Esta conta não está mais como listada: foi liquidada ou excluída em outra estação. "
                      "Nada foi excluído.");
    R.btExcluirConta->click();
    EXPECT_EQ(scalar(testDb(), "select PAGO from contas where COD=:C", {{"C", b}}).toString(), "S");
    EXPECT_EQ(R.lista->rowCount(), 0);

    R.btNovaConta->click();
    R.imgNovo->click();
    dialogs.expectBox(ui::DialogKind::Warning, "Nome Favorecido Inválido!");
    R.btConfirmaNovo->click();
    EXPECT_EQ(dialogs.last().text, "Nome Favorecido Inválido!");
    EXPECT_EQ(dialogs.last().caption, "Nova Fonte Pagadora");
    QTest::keyClicks(R.edNomeNovo, "NOVO PAGADOR");
    dialogs.expectBox(ui::DialogKind::Warning, "Escolha um Tipo de Pessoa!");
    R.btConfirmaNovo->click();
    EXPECT_EQ(dialogs.last().text, "Escolha um Tipo de Pessoa!");
    R.rdoTipoPessoa->button(0)->setChecked(true);
    QTest::keyClick(R.edNomeNovo, Qt::Key_Return);
    const int novo =
        scalar(testDb(), "select COD from favorecidos where NOME='NOVO PAGADOR' and TIPO='P' and PESSOA='PF'")
            .toInt();
    EXPECT_GT(novo, 0);
    EXPECT_EQ(R.cboFavorecido->key(), novo);
    EXPECT_FALSE(R.panelNovo->isVisible());
}

} // namespace
