// The cash-register and movement reports against a real server: register totals and data sets,
// the listed period kept for the outputs, sales to the minute, the counter texts, files, and the
// reversal of a finished sale from the movement list.
#include "kolva/reports/TfrmRelCaixas.h"
#include "kolva/reports/TfrmRelCancelamentos.h"
#include "kolva/reports/TfrmRelEntradaProdutos.h"
#include "kolva/reports/TfrmRelEstoqueMinimo.h"
#include "kolva/reports/TfrmRelMovimento.h"
#include "kolva/reports/TfrmRelProdutosMaisVendidos.h"
#include "kolva/reports/TfrmRelTotalProdConsumidos.h"
#include "kolva/reports/TfrmRelatorioTermicoGeral.h"
#include "kolva/reports/rel_caixas.h"
#include "kolva/reports/rel_movimento.h"
#include "kolva/sale/TfrmPDV.h"
#include "kolva/sale/caixa_totais.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/shell_app.h"
#include "tests/support/venda_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::reports;
using namespace kolva::test;
using text::Currency;

namespace {

const QDate Ago1(2017, 8, 1), Ago2(2017, 8, 2), Ago3(2017, 8, 3);

int caixa(const QString& aberto, const QString& fechado, double valorA) {
    db::Query q(testDb(), "insert into caixa (CODUSUA, STATUS, DATAA, DATAF, VALORA, NOMEMAQUINA) "
                          "values (1, :S, :A, :F, :V, 'CAIXA01')");
    q.bind("S", fechado.isEmpty() ? "A" : "F")
        .bind("A", aberto)
        .bind("F", fechado.isEmpty() ? QVariant() : QVariant(fechado))
        .bind("V", valorA)
        .exec();
    return int(q.lastInsertId());
}

int venda(int codCaixa, const QString& quando, double valor, const char* aberto = "N", double desconto = 0,
          double pago = -1, double troco = 0) {
    db::Query q(testDb(),
                "insert into movimento (DATAHORA, ABERTO, VALOR, VALORPAGO, DESCONTO, TROCO, USUARIO, "
                "CODCAIXA, TIPO, CODCLI) values (:D, :A, :V, :P, :DE, :T, 1, :C, 'V', 1)");
    q.bind("D", quando)
        .bind("A", QString::fromLatin1(aberto))
        .bind("V", valor)
        .bind("P", pago < 0 ? valor : pago)
        .bind("DE", desconto)
        .bind("T", troco)
        .bind("C", codCaixa)
        .exec();
    return int(q.lastInsertId());
}

void item(int mov, int prod, const char* nome, double quant, double total, double custo = 0) {
    db::Query(testDb(),
              "insert into detmovimento (CODMOV, CODPROD, DESCRICAO, QUANT, PRECOPROD, PRECOCOMPRA) "
              "values (:M, :P, :N, :Q, :T, :C)")
        .bind("M", mov)
        .bind("P", prod)
        .bind("N", QString::fromUtf8(nome))
        .bind("Q", quant)
        .bind("T", total)
        .bind("C", custo)
        .exec();
}

void pagamento(int mov, const char* forma, double valor) {
    db::Query(testDb(), "insert into pagamentos (CODMOV, FORMA, VALOR, CODTIPOPAG) values (:M, :F, :V, 1)")
        .bind("M", mov)
        .bind("F", QString::fromLatin1(forma))
        .bind("V", valor)
        .exec();
}

void operacao(int codCaixa, const char* tipo, double valor, const char* motivo, int tipoPag = 1) {
    db::Query(testDb(),
              "insert into detcaixa (CODCAIXA, CODTIPOPAG, VALOR, TIPO, MOTIVO) values (:C, :TP, :V, :T, :M)")
        .bind("C", codCaixa)
        .bind("TP", tipoPag)
        .bind("V", valor)
        .bind("T", QString::fromLatin1(tipo))
        .bind("M", QString::fromUtf8(motivo))
        .exec();
}

Currency cur(double v) {
    return Currency(v);
}

// Register 1 (1 August): opening 100,00, one sale of 250,00 paid in cash, an entry of 20,00 and a
// withdrawal of 50,00. Register 2 (2 August, still open): opening 50,00 and an open sale of 30,00.
struct Caixas {
    int c1, c2, agua, pao;
    Caixas() {
        db::Query(testDb(), "insert ignore into clientes (COD, NOME) values (1, 'CONSUMIDOR')").exec();
        agua = addProduto(testDb(), {1, "7890000000017", "AGUA MINERAL", 125, 10});
        pao = addProduto(testDb(), {2, "7890000000024", "PAO", 1.5, 10});
        c1 = caixa("2017-08-01 08:00:00", "2017-08-01 18:00:00", 100);
        c2 = caixa("2017-08-02 09:00:00", "", 50);
        const int v1 = venda(c1, "2017-08-01 10:00:00", 250);
        item(v1, agua, "AGUA MINERAL", 2, 250);
        pagamento(v1, "Dinheiro", 250);
        operacao(c1, "P", 0, "");
        operacao(c1, "E", 20, "TROCO");
        operacao(c1, "S", 50, "SANGRIA D'AGUA");
        const int v2 = venda(c2, "2017-08-02 09:30:00", 30, "S");
        item(v2, pao, "PAO", 20, 30);
    }
};

class RelCaixasTest : public ::testing::Test {
protected:
    void SetUp() override { TestDatabase::instance().reset(); }
};

} // namespace

TEST_F(RelCaixasTest, TotalsOfOneRegisterAndOfTwoTogether) {
    Caixas f;
    struct Case {
        QList<int> list;
        double a, p, g, e, s, fat, t;
    } cases[] = {
        {{f.c1}, 100, 250, 250, 20, 50, 220, 320},
        // the open sale of the second register counts in the products, not in the payments
        {{f.c1, f.c2}, 150, 280, 250, 20, 50, 250, 370},
        {{f.c2}, 50, 30, 0, 0, 0, 30, 50},
        {{}, 0, 0, 0, 0, 0, 0, 0},
        {{9999}, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto t = sale::CaixaTotais::ler(testDb(), c.list);
        EXPECT_EQ(t.abertura, cur(c.a)) << c.list.size();
        EXPECT_EQ(t.produtos, cur(c.p));
        EXPECT_EQ(t.pagamentos, cur(c.g));
        EXPECT_EQ(t.entradas, cur(c.e));
        EXPECT_EQ(t.saidas, cur(c.s));
        EXPECT_EQ(t.faturamento(), cur(c.fat));
        EXPECT_EQ(t.total(), cur(c.t));
    }
}

TEST_F(RelCaixasTest, DataSetsOfTheRegisterList) {
    Caixas f;
    const CaixaDados d = CaixaDados::ler(testDb(), {f.c1, f.c2});
    ASSERT_EQ(d.produtos->rowCount(), 2);
    EXPECT_EQ(d.produtos->value(0, d.produtos->column("NOME")).toString(), "AGUA MINERAL");
    EXPECT_EQ(sale::moneyOf(d.produtos->value(1, d.produtos->column("SomaQuant"))), cur(20));
    // every operation kind counts in the lines by payment type: 0 + 20 + 50
    ASSERT_EQ(d.detCaixa->rowCount(), 1);
    EXPECT_EQ(sale::moneyOf(d.detCaixa->value(0, d.detCaixa->column("VALOR"))), cur(70));
    ASSERT_EQ(d.entradas->rowCount(), 1);
    ASSERT_EQ(d.saidas->rowCount(), 1);
    EXPECT_EQ(d.saidas->value(0, d.saidas->column("MOTIVO")).toString(), "SANGRIA D'AGUA");
    ASSERT_EQ(d.pagamentos->rowCount(), 1);
    EXPECT_EQ(sale::moneyOf(d.pagamentos->value(0, d.pagamentos->column("SomaValor"))), cur(250));
}

TEST_F(RelCaixasTest, CounterTextOfOneRegisterWithProducts) {
    Caixas f;
    const CaixaDados d = CaixaDados::ler(testDb(), {f.c1});
    CaixaLabels l{"ADMIN", "01/08/2017 - 08:00", "ADMIN", "01/08/2017 - 18:00", d.totais};
    ThermalReportFrame frame;
    const QString rule = " -------------------------------------------";
    const QString expected = " Resp. abertura  : ADMIN                   \r\n"
                             " Abertura  : 01/08/2017 - 08:00      \r\n"
                             " Resp. fechamento: ADMIN                   \r\n"
                             " Fechamento: 01/08/2017 - 18:00      \r\n" +
                             rule +
                             "\r\n"
                             " Valor Produtos: R$ 250,00               \r\n"
                             " Valor Entradas: R$ 20,00                \r\n"
                             " Valor Saidas  : R$ 50,00                \r\n"
                             " Valor Abertura: R$ 100,00               \r\n"
                             " Valor Fecham. : R$ 220,00               \r\n"
                             " Valor T. Caixa: R$ 320,00               \r\n" +
                             rule + "\r\n PROD.                     QUANT    VALOR\r\n" + rule +
                             "\r\n AGUA MINERAL                   2     250,00\r\n" + rule + "\r\n";
    EXPECT_EQ(caixaThermalBody(frame, l, d.produtos.get(), true), expected);
    // without products the text stops at the totals' rule
    EXPECT_EQ(caixaThermalBody(frame, l, d.produtos.get(), false), expected.left(expected.indexOf(" PROD.")));
}

namespace {

class RelWindows : public ::testing::Test {
protected:
    void SetUp() override {
        TestDatabase::instance().reset();
        shell = std::make_unique<ShellApp>();
        shell->clock.set(QDateTime(QDate(2017, 8, 31), QTime(18, 5)));
        pdv = shell->app->addForm(std::make_unique<TfrmPDV>());
        termica = shell->app->addForm(std::make_unique<TfrmRelatorioTermicoGeral>());
        caixas = shell->app->addForm(std::make_unique<TfrmRelCaixas>());
        mov = shell->app->addForm(std::make_unique<TfrmRelMovimento>());
        shell->createMain()->show();
        shell->login("ADMIN", "123");
        ASSERT_TRUE(shell->inicial->isEnabled()) << dialogs.texts().join('|').toStdString();
        auto& s = shell->app->settings();
        s.write("RETRAIRIMPRESSORA", "0");
        s.write("LINHASRODAPEIMPRESSORA", "0");
        dialogs.clear();
    }
    void TearDown() override { shell.reset(); }
    QString file(const QString& name) const { return shell->dir.filePath(name); }

    FakeDialogs dialogs;
    std::unique_ptr<ShellApp> shell;
    TfrmPDV* pdv = nullptr;
    TfrmRelatorioTermicoGeral* termica = nullptr;
    TfrmRelCaixas* caixas = nullptr;
    TfrmRelMovimento* mov = nullptr;
};

} // namespace

TEST_F(RelWindows, CaixasOutputsKeepTheListedPeriodAndRegisters) {
    Caixas f;
    caixas->showForm();
    caixas->cboDataIni->setDate(Ago1);
    caixas->cboDataFim->setDate(Ago2);
    // nothing listed yet: "Unificado" has an empty list and the outputs do nothing
    caixas->chkUnificado->setChecked(true);
    caixas->btPDF->click();
    EXPECT_TRUE(dialogs.shown().empty());
    caixas->btVisualizar->click();
    EXPECT_EQ(caixas->grdMov->model()->rowCount(), 2);
    // dates changed after the listing: the outputs still go by the listed period
    caixas->cboDataIni->setDate(Ago3);
    caixas->cboDataFim->setDate(Ago3);
    caixas->btPDF->click();
    QList<int> listed = caixas->listaCaixas();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (QList<int>{f.c1, f.c2}));
    EXPECT_TRUE(QFile::exists(file("CAIXA_01-08-2017a02-08-2017.PDF")))
        << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(caixas->labels().respAbertura, "UNIFICADO");
    EXPECT_EQ(caixas->labels().abertura, "01/08/2017");
    EXPECT_EQ(caixas->labels().fechamento, "02/08/2017");
    EXPECT_EQ(caixas->labels().totais.total(), cur(370));

    // one register: its closing day names the file, the logged-in user closes it
    caixas->chkUnificado->setChecked(false);
    const int row = caixas->grdMov->model()->index(0, 0).data().toInt() == f.c1 ? 0 : 1;
    caixas->grdMov->setCurrentIndex(caixas->grdMov->model()->index(row, 0));
    caixas->btExcel->click();
    EXPECT_TRUE(QFile::exists(file("CAIXA_01-08-2017.XLS")));
    EXPECT_EQ(caixas->labels().respFechamento, "ADMIN");
    EXPECT_EQ(caixas->labels().fechamento, "01/08/2017 - 18:00");

    caixas->btImprimir->click();
    EXPECT_TRUE(caixas->rdoComProdutos->isChecked());
    caixas->rdoSemProdutos->setChecked(true);
    caixas->btTermica->click();
    EXPECT_TRUE(
        termica->text().startsWith(" ********* RELATORIO DE CAIXA ********\r\n Resp. abertura  : ADMIN"));
    EXPECT_FALSE(termica->text().contains("PROD."));
    EXPECT_TRUE(termica->text().contains(" Valor T. Caixa: R$ 320,00"));
}

TEST_F(RelWindows, MovimentoListsFinishedSalesToTheMinute) {
    Caixas f;
    const int c = caixa("2017-08-03 07:00:00", "", 0);
    venda(c, "2017-08-03 07:59:59", 1);
    const int in1 = venda(c, "2017-08-03 08:00:00", 10, "N", 1, 20, 11);
    const int in2 = venda(c, "2017-08-03 18:00:00", 5.5);
    venda(c, "2017-08-03 18:00:01", 7);
    venda(c, "2017-08-03 12:00:00", 9, "S"); // open
    mov->showForm();
    // nothing writes the hours in config: the whole day
    EXPECT_EQ(mov->edHoraIni->text(), "00:00");
    EXPECT_EQ(mov->edHoraFim->text(), "23:59");
    mov->cboDataIni->setDate(Ago3);
    mov->cboDataFim->setDate(Ago3);
    mov->edHoraIni->setText("08:00");
    mov->edHoraFim->setText("18:00");
    mov->btVisualizar->click();
    const auto& l = *mov->dados().lista;
    ASSERT_EQ(l.rowCount(), 2);
    EXPECT_EQ(l.value(0, l.column("COD")).toInt(), in1);
    EXPECT_EQ(l.value(1, l.column("COD")).toInt(), in2);
    EXPECT_EQ(mov->lblSomaValorTotal->text(), "R$ 15,50");
    EXPECT_EQ(mov->lblSomaDescontos->text(), "R$ 1,00");
    EXPECT_EQ(mov->lblSomaValorPago->text(), "R$ 25,50");
    EXPECT_EQ(mov->lblSomaTroco->text(), "R$ 11,00");

    // a blank hour: said, and the list stays as it was
    mov->edHoraFim->setText("");
    dialogs.expectBox(ui::DialogKind::Error, "Hora inválida: \":\". Informe a hora no formato hh:mm.");
    mov->btVisualizar->click();
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(mov->dados().lista->rowCount(), 2);
    mov->edHoraFim->setText("18:00");

    mov->btPDF->click();
    EXPECT_TRUE(QFile::exists(file("RELMOV_03-08-2017.PDF")) ||
                QFile::exists(file("RELMOV_03-08-2017a03-08-2017.PDF")));
}

// Tab goes through the period as it stands: date, hour, date, hour (a date takes a Tab for each of
// its parts before it lets the focus go).
TEST_F(RelWindows, TabFollowsThePeriodDateHourDateHour) {
    mov->showForm();
    mov->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mov));
    mov->cboDataIni->setFocus();
    QList<QWidget*> reached;
    for (int i = 0; i < 12 && reached.size() < 4; ++i) {
        QWidget* now = QApplication::focusWidget();
        if (reached.isEmpty() || reached.back() != now) reached << now;
        QTest::keyClick(now, Qt::Key_Tab);
    }
    EXPECT_EQ(reached, (QList<QWidget*>{mov->cboDataIni, mov->edHoraIni, mov->cboDataFim, mov->edHoraFim}));
}

TEST_F(RelWindows, MovimentoCounterTextOfAnEmptyPeriodAtR2) {
    shell->app->settings().write("RETRAIRIMPRESSORA", "2");
    mov->showForm();
    mov->cboDataIni->setDate(Ago1);
    mov->cboDataFim->setDate(Ago1);
    mov->btTermica->click();
    const QString rule(40, '-'); // 42 - R; each line 40 columns wide
    const QString expected = " ********* RELATORIO DE MOVIMENTO ********\r\n"
                             "Data/Hora Inicial: 01/08/2017 00:00     \r\n"
                             "Data/Hora Final:   01/08/2017 23:59     \r\n" +
                             rule +
                             "\r\n"
                             "COD.      DATAHORA\r\n"
                             "V. TOTAL      DESC.     V. PAGO.     TROCO\r\n" +
                             rule + "\r\n" + rule +
                             "\r\n"
                             "VALOR TOTAL:                        0,00\r\n"
                             "DESCONTOS:                          0,00\r\n"
                             "VALOR PAGO:                         0,00\r\n"
                             "TROCO:                              0,00\r\n";
    EXPECT_EQ(termica->text().toStdString(), expected.toStdString());
}

TEST_F(RelWindows, ReversalFromTheListAndAStaleSecondTry) {
    shell->session().ControleEstoque = true;
    Caixas f;
    mov->showForm();
    mov->cboDataIni->setDate(Ago1);
    mov->cboDataFim->setDate(Ago1);
    mov->btVisualizar->click();
    ASSERT_EQ(mov->dados().lista->rowCount(), 1);
    const int cod = mov->dados().lista->value(0, 0).toInt();
    const double estoque =
        scalar(testDb(), "select QUANT from produtos where COD=:C", {{"C", f.agua}}).toDouble();
    mov->grdMov->setCurrentIndex(mov->grdMov->model()->index(0, 0));
    dialogs.answer(true);
    mov->CancelarMovimento1Click();
    EXPECT_EQ(dialogs.last().text, "Movimento estornado com sucesso!");
    EXPECT_EQ(mov->grdMov->model()->rowCount(), 0);
    EXPECT_EQ(mov->lblSomaValorTotal->text(), "R$ 250,00"); // sums wait for the next reading
    EXPECT_EQ(scalar(testDb(), "select count(*) from movimento where COD=:C", {{"C", cod}}).toInt(), 0);
    EXPECT_EQ(scalar(testDb(), "select count(*) from pagamentos where CODMOV=:C", {{"C", cod}}).toInt(), 0);
    EXPECT_EQ(scalar(testDb(), "select count(*) from detmovimento where CODMOV=:C", {{"C", cod}}).toInt(), 1);
    EXPECT_EQ(
        scalar(testDb(), "select count(*) from movcancelados where CODMOVANTIGO=:C", {{"C", cod}}).toInt(),
        1);
    EXPECT_DOUBLE_EQ(scalar(testDb(), "select QUANT from produtos where COD=:C", {{"C", f.agua}}).toDouble(),
                     estoque + 2);

    // a second window still listing the sale: the reversal says it is gone and writes nothing
    TfrmRelMovimento stale;
    stale.showForm();
    stale.cboDataIni->setDate(Ago1);
    stale.cboDataFim->setDate(Ago1);
    db::Query(testDb(), "insert into movimento (COD, DATAHORA, ABERTO, VALOR, CODCLI) values (:C, "
                        "'2017-08-01 10:00:00', 'N', 1, 1)")
        .bind("C", cod)
        .exec();
    stale.btVisualizar->click();
    db::Query(testDb(), "delete from movimento where COD=:C").bind("C", cod).exec();
    stale.grdMov->setCurrentIndex(stale.grdMov->model()->index(0, 0));
    dialogs.clear();
    dialogs.answer(true);
    stale.CancelarMovimento1Click();
    EXPECT_FALSE(dialogs.texts().contains("Movimento estornado com sucesso!"));
    EXPECT_EQ(scalar(testDb(), "select count(*) from movcancelados").toInt(), 1);
    EXPECT_DOUBLE_EQ(scalar(testDb(), "select QUANT from produtos where COD=:C", {{"C", f.agua}}).toDouble(),
                     estoque + 2);
}

// Each report window as its user sees it (KOLVA_SCREENSHOTS names the folder; skipped otherwise).
TEST_F(RelWindows, Screens) {
    if (qEnvironmentVariableIsEmpty("KOLVA_SCREENSHOTS")) GTEST_SKIP();
    Caixas f;
    const QString out = qEnvironmentVariable("KOLVA_SCREENSHOTS");
    caixas->showForm();
    caixas->cboDataIni->setDate(Ago1);
    caixas->cboDataFim->setDate(Ago2);
    caixas->btVisualizar->click();
    caixas->btImprimir->click();
    caixas->grab().save(out + "/relcaixas.png");
    mov->showForm();
    mov->cboDataIni->setDate(Ago1);
    mov->btVisualizar->click();
    mov->grab().save(out + "/relmovimento.png");
    std::vector<ReportFrame*> others = {shell->app->addForm(std::make_unique<TfrmRelTotalProdConsumidos>()),
                                        shell->app->addForm(std::make_unique<TfrmRelEstoqueMinimo>()),
                                        shell->app->addForm(std::make_unique<TfrmRelEntradaProdutos>()),
                                        shell->app->addForm(std::make_unique<TfrmRelCancelamentos>()),
                                        shell->app->addForm(std::make_unique<TfrmRelProdutosMaisVendidos>())};
    const char* names[] = {"relprodcons", "relestoquemin", "relentradaprod", "relcancelamentos",
                           "relmaisvendidos"};
    for (size_t i = 0; i < others.size(); ++i) {
        others[i]->showForm();
        others[i]->cboDataIni->setDate(Ago1);
        others[i]->btVisualizar->click();
        others[i]->grab().save(out + "/" + names[i] + ".png");
    }
    caixas->btTermica->click();
    termica->grab().save(out + "/relcaixas_termica.png");
}
