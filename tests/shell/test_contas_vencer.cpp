// The due list shared by the main window's panel and the accounts window: which accounts are
// listed and with which status, settling from the pop-up (never twice), the automatic
// confirmation at login, and the account report of a period.
#include "kolva/platform/db/query.h"
#include "kolva/platform/report/layout.h"
#include "kolva/registers/TfrmContasPagarReceber.h"
#include "kolva/shell/TfrmInicial.h"
#include "kolva/shell/contas_vencer.h"
#include "kolva/shell/ui_lista_contas.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/shell_app.h"
#include "tests/support/testdb.h"
#include <QTest>
#include <gtest/gtest.h>

using namespace kolva;
using kolva::test::scalar;
using kolva::test::testDb;

namespace {

const QDate Hoje(2026, 3, 10);

int addFavorecido(const QString& nome, const QString& tipo) {
    db::Query q(testDb(), "insert into favorecidos (NOME, PESSOA, TIPO) values (:NOME, 'PJ', :TIPO)");
    q.bind("NOME", nome).bind("TIPO", tipo).exec();
    return static_cast<int>(q.lastInsertId());
}

int addConta(const QString& tipo, int dias, int fonte, double valor, const QString& doc,
             const QString& pago = QStringLiteral("N"), const QString& descricao = QString()) {
    db::Query q(testDb(), "insert into contas (TIPO, DATA, CODFONTE, VALOR, NDOCUMENTO, PAGO, DESCRICAO)"
                          " values (:TIPO, :DATA, :F, :V, :D, :P, :DS)");
    q.bind("TIPO", tipo)
        .bind("DATA", Hoje.addDays(dias))
        .bind("F", fonte)
        .bind("V", valor)
        .bind("D", doc)
        .bind("P", pago)
        .bind("DS", descricao)
        .exec();
    return static_cast<int>(q.lastInsertId());
}

class ContasVencer : public ::testing::Test {
protected:
    void SetUp() override {
        kolva::test::TestDatabase::instance().reset();
        luz = addFavorecido("CIA LUZ", "F");
        cli = addFavorecido("CLIENTE", "P");
        shell = std::make_unique<kolva::test::ShellApp>();
        main = shell->createMain();
    }
    void TearDown() override { dialogs.expectAllUsed(); }
    // Documents and statuses of the panel's list, in order.
    QStringList lista() const {
        QStringList out;
        for (int r = 0; r < main->ListaContas->topLevelItemCount(); ++r)
            out << main->ListaContas->topLevelItem(r)->text(ui::ListaContasView::colDocumento) + ":" +
                       QString::number(main->ListaContas->icone(r));
        return out;
    }
    void seleciona(ui::ListaContasView* l, const QString& doc) {
        for (int r = 0; r < l->topLevelItemCount(); ++r)
            if (l->topLevelItem(r)->text(ui::ListaContasView::colDocumento) == doc) {
                l->setCurrentItem(l->topLevelItem(r));
                return;
            }
        FAIL() << doc.toStdString();
    }

    kolva::test::FakeDialogs dialogs;
    std::unique_ptr<kolva::test::ShellApp> shell;
    TfrmInicial* main = nullptr;
    int luz = 0, cli = 0;
};

TEST_F(ContasVencer, ListedAccountsAndTheirStatusByDayCount) {
    addConta("P", -1, luz, 10, "P-ONTEM");
    addConta("P", 0, luz, 10, "P-HOJE");
    addConta("P", 5, luz, 10, "P-5");
    addConta("P", 11, luz, 10, "P-11");
    addConta("P", -3, luz, 10, "P-PAGA", "S");
    addConta("R", -1, cli, 10, "R-ONTEM");
    addConta("R", 0, cli, 10, "R-HOJE");
    addConta("R", 3, cli, 10, "R-3");
    addConta("R", 20, cli, 10, "R-20");
    addConta("P", 1, 9999, 10, "SEM-FONTE");

    main->edQuantDias->setText("10");
    EXPECT_EQ(lista(), (QStringList{"P-ONTEM:4", "P-HOJE:0", "P-5:1", "R-ONTEM:2", "R-HOJE:2", "R-3:3"}));
    main->edQuantDias->setText("0");
    EXPECT_EQ(lista(), (QStringList{"P-ONTEM:4", "P-HOJE:0", "R-ONTEM:2", "R-HOJE:2"}));
    main->edQuantDias->setText("-1");
    EXPECT_EQ(lista(), (QStringList{"P-ONTEM:4"}));
    // Not a number, or empty: the list stays.
    main->edQuantDias->setText("1x");
    main->edQuantDias->setText("");
    EXPECT_EQ(lista(), (QStringList{"P-ONTEM:4"}));
    // Huge counts are clamped.
    main->edQuantDias->setText("99999999999999999999");
    EXPECT_EQ(lista().size(), 8);

    const QTreeWidgetItem* it = main->ListaContas->topLevelItem(0);
    EXPECT_EQ(it->text(ui::ListaContasView::colData), "09/03/2026");
    EXPECT_EQ(it->text(ui::ListaContasView::colNome), "CIA LUZ");
    EXPECT_EQ(it->text(ui::ListaContasView::colValor), "R$ 10,00");
    EXPECT_TRUE(main->ListaContas->isColumnHidden(ui::ListaContasView::colCod));

    // The accounts window fills its own list the same way; "Somente vencidas" is the -1 list.
    auto* form = shell->app->addForm(std::make_unique<TfrmContasPagarReceber>());
    main->edQuantDias->setText("10");
    form->showForm();
    EXPECT_EQ(form->edQuantDias->text(), "10");
    EXPECT_EQ(form->ListaContas->topLevelItemCount(), 6);
    form->chkSomenteVencidas->click();
    EXPECT_EQ(form->ListaContas->topLevelItemCount(), 1);
    form->chkSomenteVencidas->click();
    EXPECT_EQ(form->ListaContas->topLevelItemCount(), 6);
}

TEST_F(ContasVencer, SettlingAsksOnceAndNeverSettlesTwice) {
    addConta("P", 2, luz, 1500.5, "NF1");
    addConta("R", 1, cli, 20, "NF2");
    main->edQuantDias->setText("10");
    seleciona(main->ListaContas, "NF1");
    dialogs.answer(false);
    main->ListaContas->popPagarConta->trigger();
    EXPECT_EQ(dialogs.last().text,
              "Confirma pagamento conta do favorecido: CIA LUZ no valor de: R$ 1.500,50 ?");
    EXPECT_EQ(dialogs.last().caption, "Pagamento Conta");
    EXPECT_EQ(lista().size(), 2);

    dialogs.answer(true);
    main->ListaContas->popPagarConta->trigger();
    EXPECT_EQ(dialogs.last().text, "Conta paga com sucesso!");
    EXPECT_EQ(scalar(testDb(), "select PAGO from contas where NDOCUMENTO='NF1'").toString(), "S");
    EXPECT_EQ(lista(), (QStringList{"NF2:3"}));

    // Settled on another station meanwhile: the user is told, no success, the list refreshed.
    seleciona(main->ListaContas, "NF2");
    testDb().execute("update contas set PAGO='S' where NDOCUMENTO='NF2'");
    dialogs.clear();
    dialogs.answer(true);
    dialogs.expectBox(ui::DialogKind::Warning);
    main->ListaContas->popReceberConta->trigger();
    EXPECT_EQ(dialogs.shown()[0].text,
              "Confirma recebimento conta da fonte: CLIENTE no valor de: R$ 20,00 ?");
    EXPECT_EQ(dialogs.last().kind, ui::DialogKind::Warning);
    EXPECT_FALSE(dialogs.texts().contains("Conta recebida com sucesso!"));
    EXPECT_TRUE(lista().isEmpty());

    // Nothing selected: nothing happens.
    main->ListaContas->popPagarConta->trigger();
}

TEST_F(ContasVencer, AccountsWindowWritesRefreshThePanelWithTheLastValidDayCount) {
    main->edQuantDias->setText("10");
    main->edQuantDias->setText("abc"); // a bad days field never fails a write
    auto* form = shell->app->addForm(std::make_unique<TfrmContasPagarReceber>());
    form->showForm();
    form->tabConta->setCurrentIndex(TfrmContasPagarReceber::pgPagar);
    auto& P = form->pagar;
    P.btNovaConta->click();
    P.edNumDocu->setText("NOVA");
    P.cboVencimento->setDate(Hoje.addDays(3));
    P.cboFavorecido->setKey(luz);
    P.edValor->setText("5");
    P.btConfirmar->click();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(lista(), (QStringList{"NOVA:1"}));

    P.btNovaConta->click();
    P.edNumDocu->setText("SERIE");
    P.cboFavorecido->setKey(luz);
    P.edValor->setText("7,5");
    P.btReplicar->click();
    P.edNumVezes->setText("2");
    P.rdoFrequencia->button(int(contas::Frequencia::Semanal))->setChecked(true);
    P.btConfirmaReplica->click();
    EXPECT_EQ(lista(), (QStringList{"SERIE:0", "NOVA:1", "SERIE:1"}));
}

TEST_F(ContasVencer, EveryLoginConfirmsAutomaticReceivablesAndRefreshesThePanel) {
    testDb().execute("insert into tipospagamento (NOME, CONFIRMAAUTO) values ('CARTAO', 'S')");
    const int cartao = addFavorecido("CARTAO", "P");
    addConta("R", 0, cartao, 10, "AUTO");
    addConta("P", 2, luz, 10, "P1");
    shell->app->settings().write(QStringLiteral("NUMDIASCONTA"), QStringLiteral("10"));
    main->show();
    shell->login("ADMIN", "123");
    ASSERT_TRUE(main->isEnabled());
    EXPECT_EQ(dialogs.texts(), QStringList{"Contas automáticas recebidas com sucesso!"});
    EXPECT_EQ(main->edQuantDias->text(), "10");
    EXPECT_EQ(lista(), (QStringList{"P1:1"}));

    // Another station adds an account; the next login with the same day count shows it.
    addConta("P", 3, luz, 10, "P2");
    main->menuTrocaUsuarioClick();
    shell->login("ADMIN", "123");
    EXPECT_EQ(lista(), (QStringList{"P1:1", "P2:1"}));
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

TEST_F(ContasVencer, AutomaticConfirmationOfDueReceivables) {
    testDb().execute(
        "insert into tipospagamento (NOME, CONFIRMAAUTO) values ('CARTAO', 'S'), ('BOLETO', 'N')");
    const int cartao = addFavorecido("CARTAO", "P");
    const int boleto = addFavorecido("BOLETO", "P");
    main->ConfirmaRecebimentosAuto();
    EXPECT_TRUE(dialogs.shown().empty());

    addConta("R", -2, cartao, 10, "A");
    addConta("R", 0, cartao, 10, "B");
    addConta("R", -5, cartao, 10, "C");
    addConta("R", 1, cartao, 10, "FUTURA");
    addConta("R", -1, boleto, 10, "BOLETO");
    addConta("P", -1, cartao, 10, "PAGAR");
    main->ConfirmaRecebimentosAuto();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().text, "Contas automáticas recebidas com sucesso!");
    EXPECT_EQ(dialogs.last().caption, "Recebimento Conta");
    db::Query q(testDb(), "select group_concat(NDOCUMENTO order by NDOCUMENTO) from contas where PAGO='S'");
    q.exec();
    EXPECT_EQ(q.at(0, 0).toString(), "A,B,C");
    main->ConfirmaRecebimentosAuto();
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

TEST_F(ContasVencer, AccountReportOfAMonthFilteredByPayee) {
    const int agua = addFavorecido("AGUA", "F");
    // Due dates relative to 10/03/2026.
    addConta("P", -9, luz, 1000.25, "L1", "S", "energia fevereiro");
    addConta("P", 5, agua, 1250.50, "A1", "S");
    addConta("P", 21, luz, 999, "FORA", "S"); // 31/03 is in, 01/04 is not
    addConta("P", 22, luz, 7, "ABRIL", "S");
    addConta("P", 1, luz, 3, "ABERTA");
    auto* form = shell->app->addForm(std::make_unique<TfrmContasPagarReceber>());
    form->showForm();
    form->tabConta->setCurrentIndex(TfrmContasPagarReceber::pgRelatorios);
    form->cboDataIni->setDate(QDate(2026, 3, 1));
    form->cboDataFim->setDate(QDate(2026, 3, 31));
    form->btVisualizarClick(); // no type: nothing
    EXPECT_EQ(form->relatorio().rowCount(), 0);
    form->rdoTipos->button(0)->click();
    EXPECT_EQ(form->cboFonte->count(), 2);
    form->btVisualizarClick();
    EXPECT_EQ(form->relatorio().headerData(0, Qt::Horizontal).toString(), "Data Vencimento");
    EXPECT_EQ(form->relatorio().headerData(2, Qt::Horizontal).toString(), "Favorecido");
    ASSERT_EQ(form->relatorio().rowCount(), 3);

    form->cboFonte->setKey(agua);
    form->btVisualizarClick();
    ASSERT_EQ(form->relatorio().rowCount(), 1);
    // Escape in the picker drops the payee filter.
    QTest::keyClick(form->cboFonte, Qt::Key_Escape);
    EXPECT_EQ(form->cboFonte->key(), -1);
    EXPECT_TRUE(form->isVisible());
    form->btVisualizarClick();
    EXPECT_EQ(form->relatorio().rowCount(), 3);

    // The page report: title, period, heads, rows and the total.
    struct Dados : report::DataSource {
        const ui::RowTableModel& m;
        explicit Dados(const ui::RowTableModel& m) : m(m) {}
        int rowCount() const override { return m.rowCount(); }
        int column(const QString& n) const override { return m.fieldIndex(n); }
        QVariant value(int r, int c) const override { return m.fieldValue(r, c); }
    } dados(form->relatorio());
    form->cboFonte->setKey(-1);
    form->rdoTipos->button(0)->setChecked(true);
    const auto rel =
        contas::relatorioContas(dados, contas::rotulosRelatorio(contas::TipoRelatorio::Pagas),
                                QDate(2026, 3, 1), QDate(2026, 3, 31), QDateTime(Hoje, QTime(9, 30)));
    report::Layout layout(rel);
    ASSERT_EQ(layout.pageCount(), 1);
    QStringList textos;
    for (const report::PlacedItem& i : layout.items(0))
        if (!i.text.isEmpty()) textos << i.text;
    const QStringList esperado = {"Relatório Contas Pagas",
                                  "01/03/2026",
                                  "a",
                                  "31/03/2026",
                                  "Data Pagamento",
                                  "N. Documento",
                                  "Favorecido",
                                  "Descrição",
                                  "Valor Pago",
                                  "01/03/2026",
                                  "L1",
                                  "CIA LUZ",
                                  "energia fevereiro",
                                  "1.000,25",
                                  "15/03/2026",
                                  "A1",
                                  "AGUA",
                                  "1.250,50",
                                  "31/03/2026",
                                  "FORA",
                                  "CIA LUZ",
                                  "999,00",
                                  "Total:",
                                  "3.249,75",
                                  "Relatório impresso em: ",
                                  "10/03/2026 09:30:00"};
    EXPECT_EQ(textos, esperado);

    // Switching to payers drops the payee choice.
    form->cboFonte->setKey(luz);
    form->rdoTipos->button(1)->click();
    EXPECT_EQ(form->cboFonte->key(), -1);
}

} // namespace
