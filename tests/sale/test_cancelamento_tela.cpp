// Cancellations, the supervisor pad, pre-sales and the customer panel as a cashier works them
// on the sale screen.
#include "kolva/platform/print/print_sink.h"
#include "kolva/sale/TfrmPDV.h"
#include "kolva/shell/TfrmVerificaUsuario.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/focus_shown.h"
#include "tests/support/shell_app.h"
#include "tests/support/venda_fixture.h"
#include <QDir>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;

namespace {

class CancelamentoTela : public ::testing::Test {
protected:
    void SetUp() override {
        TestDatabase::instance().reset();
        shell = std::make_unique<ShellApp>();
        pdv = shell->app->addForm(std::make_unique<TfrmPDV>());
        pad = shell->app->addForm(std::make_unique<TfrmVerificaUsuario>());
        shell->createMain()->show();
        shell->login("ADMIN", "123");
        ASSERT_TRUE(shell->inicial->isEnabled()) << dialogs.texts().join('|').toStdString();
        abreCaixa(testDb());
        impressoraBalcao(shell->app->settings());
        addProduto(testDb(), {1, "7890000000017", "AGUA MINERAL", 2.5});
        addProduto(testDb(), {2, "7890000000024", "PAO DE QUEIJO", 1.25});
        addProduto(testDb(), {3, "7890000000031", "CAFE", 8.9});
        dialogs.clear();
    }
    void TearDown() override {
        pdv = nullptr;
        shell.reset();
    }
    void key(QWidget* w, int k) { QTest::keyClick(w, static_cast<Qt::Key>(k)); }
    void key(int k) { key(pdv, k); }
    void scan(const QString& code) {
        QTest::keyClicks(pdv, code);
        key(Qt::Key_Return);
    }
    void tres() {
        scan("7890000000017");
        scan("7890000000024");
        scan("7890000000031");
    }
    int count(const db::Sql& sql) { return scalar(testDb(), sql).toInt(); }
    void senhaCancelar(const char* v) {
        db::Query(testDb(), "update config set SENHACANCELAR=:S").bind("S", QString::fromLatin1(v)).exec();
    }
    void escolheUsuario(const QString& login) {
        for (int i = 0; i < pad->lvUsuarios->count(); ++i)
            if (pad->lvUsuarios->item(i)->text() == login) pad->lvUsuarios->setCurrentRow(i);
    }
    void digitaNoPad(const QString& digitos) {
        for (QChar c : digitos)
            pad->btDigitos[c.digitValue()]->click();
    }

    FakeDialogs dialogs;
    print::CaptureSink sink{{"BALCAO"}, "BALCAO"};
    std::unique_ptr<ShellApp> shell;
    TfrmPDV* pdv = nullptr;
    TfrmVerificaUsuario* pad = nullptr;
};

} // namespace

TEST_F(CancelamentoTela, ItemAndSaleCancelledThroughTheConfirmationPanel) {
    shell->session().ImprimeItemAtivo = true;
    shell->inicial->btPDVCaixa->click();
    tres();
    key(Qt::Key_Up);
    key(Qt::Key_F5);
    ASSERT_TRUE(pdv->panelConfirmaPreVenda->isVisible());
    EXPECT_EQ(pdv->panelConfirmaPreVenda->title(), QStringLiteral("Confirmação Cancelamento Item"));
    EXPECT_EQ(pdv->lbConfirmaTexto->text(), QStringLiteral("Confirma cancelamento do item?"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(pdv->panelConfirmaPreVenda->isVisible());
    EXPECT_EQ(count("select count(*) from detmovimento"), 3);
    key(Qt::Key_F5);
    key(Qt::Key_Return);
    EXPECT_FALSE(pdv->panelConfirmaPreVenda->isVisible());
    EXPECT_EQ(count("select count(*) from detmovimento where CODPROD=2"), 0);
    EXPECT_EQ(pdv->gridClientes->model()->rowCount(), 2);
    EXPECT_EQ(pdv->panelTotalPagar->text(), "11,40");
    ASSERT_EQ(sink.jobs().size(), 5u);
    EXPECT_TRUE(sink.jobs().back().data.contains("Cancelamento item:002  7890000000024"));

    // Down the list, F5 twice: an open sale without items has nothing to cancel.
    key(Qt::Key_F5);
    key(Qt::Key_Return);
    key(Qt::Key_F5);
    key(Qt::Key_Return);
    EXPECT_EQ(pdv->panelVenda->text(), "Venda Aberta");
    dialogs.clear();
    key(Qt::Key_F5);
    EXPECT_FALSE(pdv->panelConfirmaPreVenda->isVisible());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Não existe venda aberta para ser finalizada!"));
    EXPECT_EQ(count("select count(*) from cancelamento"), 3);

    scan("7890000000017");
    key(Qt::Key_F6);
    EXPECT_EQ(pdv->panelConfirmaPreVenda->title(), QStringLiteral("Confirmação Cancelamento Venda"));
    EXPECT_EQ(pdv->lbConfirmaTexto->text(), QStringLiteral("Confirma cancelamento da venda?"));
    pdv->btSimConfirma->click();
    EXPECT_EQ(count("select count(*) from movimento"), 0);
    EXPECT_EQ(pdv->panelVenda->text(), "Venda Fechada");
    EXPECT_EQ(pdv->gridClientes->model()->rowCount(), 0);
    EXPECT_EQ(count("select count(*) from cancelamento"), 4);
}

// The panels that Enter and Esc answer have buttons for the touch screen only: Tab frames none of
// them, and after Tab Enter still says yes and Esc no.
TEST_F(CancelamentoTela, TabFramesNoPanelButtonEnterAndEscStillAnswer) {
    for (QGroupBox* painel : {pdv->panelConfirmaPreVenda, pdv->panelNumPrevenda, pdv->panelPreVendas})
        for (QAbstractButton* b : painel->findChildren<QAbstractButton*>())
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
    shell->inicial->btPDVCaixa->click();
    tres();
    struct Caso {
        int abre;
        int responde;
        int itens; // left in the sale
    };
    for (const Caso& c : {Caso{Qt::Key_F5, Qt::Key_Escape, 3}, Caso{Qt::Key_F5, Qt::Key_Return, 2},
                          Caso{Qt::Key_F6, Qt::Key_Escape, 2}, Caso{Qt::Key_F6, Qt::Key_Return, 0}}) {
        SCOPED_TRACE(QKeySequence(c.abre).toString().toStdString() + " " +
                     QKeySequence(c.responde).toString().toStdString());
        key(c.abre);
        ASSERT_TRUE(pdv->panelConfirmaPreVenda->isVisible());
        // The keys go where the focus is, as from the keyboard.
        const auto focado = [&] { return pdv->focusWidget() ? pdv->focusWidget() : pdv; };
        key(focado(), Qt::Key_Tab);
        key(focado(), Qt::Key_Tab);
        EXPECT_NE(pdv->focusWidget(), pdv->btSimConfirma);
        EXPECT_NE(pdv->focusWidget(), pdv->btNaoConfirma);
        key(focado(), c.responde);
        EXPECT_FALSE(pdv->panelConfirmaPreVenda->isVisible());
        EXPECT_EQ(count("select count(*) from detmovimento"), c.itens);
        EXPECT_EQ(count("select count(*) from movimento"), c.itens > 0 ? 1 : 0);
    }
}

TEST_F(CancelamentoTela, TheSupervisorPadAuthorisesTheCancellation) {
    const QStringList sem = {"PODECANCELARPEDIDO=N"};
    addUser(testDb(), "OPER", "77", "FUNC", &sem);
    addUser(testDb(), "GARCOM", "1", "GAR", nullptr);
    senhaCancelar("S");
    shell->inicial->btPDVCaixa->click();
    tres();
    key(Qt::Key_F5);
    key(Qt::Key_Return);
    ASSERT_TRUE(pad->isVisible());
    EXPECT_TRUE(pdv->panelConfirmaPreVenda->isVisible());
    EXPECT_EQ(count("select count(*) from detmovimento"), 3);
    EXPECT_EQ(pad->lvUsuarios->count(), 2); // ADMIN and OPER; no waiter
    EXPECT_EQ(pad->OperacaoPendente, "REMOVERITEM");
    EXPECT_EQ(pad->edSenha->echoMode(), QLineEdit::Password);

    // Wrong password: the pad stays with its text.
    escolheUsuario("ADMIN");
    digitaNoPad("12");
    dialogs.expectBox(ui::DialogKind::Warning, QStringLiteral("Senha Inválida!"));
    key(pad, Qt::Key_Return);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("Verifica Usuário"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Senha Inválida!"));
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->edSenha->text(), "12");

    // Escape closes the pad; the item stays and so does the confirmation.
    key(pad, Qt::Key_Escape);
    EXPECT_FALSE(pad->isVisible());
    EXPECT_TRUE(pdv->panelConfirmaPreVenda->isVisible());
    EXPECT_EQ(count("select count(*) from detmovimento"), 3);

    // A user without the permission: refused, the pad closes.
    key(Qt::Key_Return);
    ASSERT_TRUE(pad->isVisible());
    EXPECT_TRUE(pad->edSenha->text().isEmpty());
    escolheUsuario("OPER");
    QTest::keyClicks(pad->edSenha, "77");
    dialogs.expectBox(ui::DialogKind::Warning,
                      QStringLiteral("Usuário não tem permissão para cancelar item!"));
    key(pad, Qt::Key_Return);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("Cancelamento Item"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Usuário não tem permissão para cancelar item!"));
    EXPECT_FALSE(pad->isVisible());
    EXPECT_EQ(count("select count(*) from detmovimento"), 3);

    // The administrator authorises: the item goes and the confirmation hides.
    key(Qt::Key_Return);
    escolheUsuario("ADMIN");
    digitaNoPad("9");
    pad->btLimpar->click();
    digitaNoPad("123");
    pad->btEnter->click();
    EXPECT_FALSE(pad->isVisible());
    EXPECT_FALSE(pdv->panelConfirmaPreVenda->isVisible());
    EXPECT_EQ(count("select count(*) from detmovimento"), 2);

    // The whole sale, refused to OPER with its own message.
    key(Qt::Key_F6);
    key(Qt::Key_Return);
    EXPECT_EQ(pad->OperacaoPendente, "CANCELARVENDA");
    escolheUsuario("OPER");
    digitaNoPad("77");
    dialogs.expectBox(ui::DialogKind::Warning,
                      QStringLiteral("Usuário não tem permissão para cancelar venda!"));
    key(pad, Qt::Key_Return);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("Cancelamento Venda"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Usuário não tem permissão para cancelar venda!"));
    EXPECT_EQ(count("select count(*) from movimento"), 1);
}

TEST_F(CancelamentoTela, APreSaleTakenAtOneStationIsPaidAtTheTill) {
    shell->inicial->btPDVPreVenda->click();
    tres();
    const int pre = pdv->venda().VendaAtual;
    key(Qt::Key_F4);
    EXPECT_EQ(pdv->panelConfirmaPreVenda->title(), QStringLiteral("Confirmação Pré-Venda"));
    key(Qt::Key_Return);
    ASSERT_TRUE(pdv->panelNumPrevenda->isVisible());
    EXPECT_EQ(pdv->panelNumPrevenda->title(), QStringLiteral("Confirmação Pré-Venda"));
    EXPECT_EQ(pdv->lbNumeroPreVenda->text(), QString::number(pre));
    const auto jobs = sink.jobs().size();
    key(Qt::Key_Return); // IMPRIMIR (Enter)
    EXPECT_FALSE(pdv->panelNumPrevenda->isVisible());
    ASSERT_EQ(sink.jobs().size(), jobs + 1);
    EXPECT_TRUE(sink.jobs().back().data.contains(QString::number(pre).toLatin1()));
    EXPECT_EQ(pdv->venda().VendaAtual, 0);
    EXPECT_EQ(pdv->panelVenda->text(), "Venda Fechada");
    EXPECT_EQ(scalar(testDb(), "select concat(ABERTO, TIPO) from movimento").toString(), "NP");
    pdv->close();

    // A second pre-sale waits as well; the till takes the first by its number.
    db::Query(testDb(),
              "insert into movimento (ABERTO, TIPO, DATAHORA) values ('N', 'P', '2026-03-10 10:00:00')")
        .exec();
    shell->inicial->btPDVCaixa->click();
    key(Qt::Key_F8);
    ASSERT_TRUE(pdv->panelPreVendas->isVisible());
    EXPECT_EQ(pdv->panelPreVendas->title(), QStringLiteral("Importação Pré-Venda"));
    EXPECT_EQ(pdv->focusWidget(), pdv->edNumPreVenda);
    const QAbstractItemModel* lista = pdv->gridPreVendas->model();
    ASSERT_EQ(lista->rowCount(), 2);
    const int linhaPre = lista->index(0, 0).data().toInt() == pre ? 0 : 1;
    EXPECT_EQ(lista->index(linhaPre, 1).data().toString(), "10/03/2026 09:30:00");
    EXPECT_EQ(lista->index(1 - linhaPre, 1).data().toString(), "10/03/2026 10:00:00");
    // A click shows a pre-sale's items; a number not in the list leaves the list where it was.
    pdv->gridPreVendasClickCell(1 - linhaPre);
    EXPECT_EQ(pdv->gridDetPreVendas->model()->rowCount(), 0);
    QTest::keyClicks(pdv->edNumPreVenda, "99999");
    key(Qt::Key_Return);
    EXPECT_EQ(pdv->gridPreVendas->currentIndex().row(), 1 - linhaPre);
    pdv->edNumPreVenda->clear();
    QTest::keyClicks(pdv->edNumPreVenda, QString::number(pre));
    key(Qt::Key_Return);
    EXPECT_EQ(pdv->gridPreVendas->currentIndex().row(), linhaPre);
    ASSERT_EQ(pdv->gridDetPreVendas->model()->rowCount(), 3);
    EXPECT_EQ(pdv->gridDetPreVendas->model()->index(2, 1).data().toString(), "CAFE");
    EXPECT_EQ(pdv->gridDetPreVendas->model()->index(2, 4).data().toString(), "8,90");
    key(Qt::Key_F10);
    EXPECT_FALSE(pdv->panelPreVendas->isVisible());
    EXPECT_EQ(pdv->panelConfirmaPreVenda->title(), QStringLiteral("Confirmação Importação Pré-Venda"));
    EXPECT_EQ(pdv->lbConfirmaTexto->text(), QStringLiteral("Confirma importação pré-venda?"));
    key(Qt::Key_Return);
    EXPECT_EQ(pdv->venda().VendaAtual, pre);
    EXPECT_EQ(pdv->panelVenda->text(), "Venda Aberta");
    EXPECT_EQ(pdv->panelTotalPagar->text(), "12,65");
    EXPECT_EQ(pdv->gridClientes->model()->rowCount(), 3);

    // Another till takes the waiting one between the list and the confirmation.
    pdv->venda().PreparaPDV();
    db::Query(testDb(), "update movimento set ABERTO='N', TIPO='P' where COD=:C").bind("C", pre).exec();
    pdv->mostraEstado();
    key(Qt::Key_F8);
    ASSERT_EQ(pdv->gridPreVendas->model()->rowCount(), 2);
    pdv->gridPreVendasClickCell(linhaPre);
    key(Qt::Key_F10);
    db::Query(testDb(), "update movimento set ABERTO='S', TIPO='V', MAQUINA='CAIXA09' where COD=:C")
        .bind("C", pre)
        .exec();
    dialogs.clear();
    key(Qt::Key_Return);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(
        dialogs.last().text,
        QStringLiteral("A pré-venda %1 não está mais disponível: já foi importada ou cancelada.").arg(pre));
    EXPECT_EQ(pdv->venda().VendaAtual, 0);
    EXPECT_TRUE(pdv->panelPreVendas->isVisible());
    EXPECT_EQ(pdv->gridPreVendas->model()->rowCount(), 1);
    key(Qt::Key_Escape);
    db::Query(testDb(), "update movimento set MAQUINA='CAIXA01' where COD=:C").bind("C", pre).exec();
    pdv->RecuperaUltimaVenda(QString());
    ASSERT_EQ(pdv->venda().VendaAtual, pre);

    // F8 with a sale open; and the list without what was taken.
    dialogs.clear();
    key(Qt::Key_F8);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Já existe uma venda aberta!"));
    key(Qt::Key_F6);
    key(Qt::Key_Return);
    key(Qt::Key_F8);
    EXPECT_EQ(pdv->gridPreVendas->model()->rowCount(), 1);
    db::Query(testDb(), "delete from movimento where ABERTO='N'").exec();
    key(Qt::Key_Escape);
    key(Qt::Key_F8);
    EXPECT_EQ(pdv->gridPreVendas->model()->rowCount(), 0);
    dialogs.clear();
    key(Qt::Key_F10);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Nenhuma pré-venda selecionada para importação!"));
    EXPECT_TRUE(pdv->panelPreVendas->isVisible());
    EXPECT_FALSE(pdv->panelConfirmaPreVenda->isVisible());
}

TEST_F(CancelamentoTela, TheCustomerIsFoundByTaxNumberOrNameAndConfirmed) {
    db::Query(testDb(), "insert into clientes (NOME, CPF, CNPJ, DEL) values "
                        "('CONSUMIDOR FINAL', NULL, NULL, 'N'), "
                        "('MARIA SILVA', '123.456.789-01', NULL, 'N'), "
                        "('MERCADO BOM', NULL, '12.345.678/0001-90', 'N'), "
                        "('MARCOS', '111.222.333-44', NULL, 'N'), "
                        "('MARIA APAGADA', '999.999.999-99', NULL, 'S'), "
                        "('500 MILHAS', NULL, NULL, 'N'), ('50% DESCONTOS', NULL, NULL, 'N'), "
                        "('D''AVILA', NULL, NULL, 'N')")
        .exec();
    shell->inicial->btPDVCaixa->click();
    key(Qt::Key_F7);
    ASSERT_TRUE(pdv->panelCliente->isVisible());
    EXPECT_EQ(pdv->panelCliente->title(), "Consulta de Clientes");
    EXPECT_TRUE(pdv->rbCNPJ->isChecked());
    EXPECT_EQ(pdv->lbTipoProcura->text(), "Digite o CNPJ:");
    ASSERT_EQ(pdv->gridListaClientes->model()->rowCount(), 6);
    struct Caso {
        const char* digitado;
        const char* texto;
        const char* prompt;
        const char* escolhido;
    };
    const Caso casos[] = {
        {"12345678901", "123.456.789-01", "Digite o CPF:", "MARIA SILVA"},
        {"12345678000190", "12.345.678/0001-90", "Digite o CNPJ:", "MERCADO BOM"},
        {"12.345.678/0001-90", "12.345.678/0001-90", "Digite o CNPJ:", "MERCADO BOM"},
        {"mar", "MAR", "Digite o Nome do Contrato:", "MARIA SILVA"},
        {"marc", "MARC", "Digite o Nome do Contrato:", "MARCOS"},
        {"11122233344", "111.222.333-44", "Digite o CPF:", "MARCOS"},
        {"12345", "12345", "Digite o CNPJ:", "MARIA SILVA"}, // not yet a number to look up
        {"d'av", "D'AV", "Digite o Nome do Contrato:", "D'AVILA"},
        {"50%", "50%", "Digite o Nome do Contrato:", "50% DESCONTOS"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        pdv->rbCNPJ->click();
        EXPECT_TRUE(pdv->edDados->text().isEmpty());
        pdv->gridListaClientes->selectRow(0);
        QTest::keyClicks(pdv->edDados, QString::fromUtf8(c.digitado));
        EXPECT_EQ(pdv->edDados->text(), QString::fromUtf8(c.texto));
        EXPECT_EQ(pdv->lbTipoProcura->text(), QString::fromUtf8(c.prompt));
        EXPECT_EQ(pdv->gridListaClientes->currentIndex().siblingAtColumn(1).data().toString(),
                  QString::fromUtf8(c.escolhido));
    }
    // Tab from the search: the list, then "Confirmar", each shown focused; Enter on the focused
    // "Confirmar" confirms the highlighted customer. Tab goes round the panel.
    {
        pdv->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pdv));
        ASSERT_EQ(pdv->focusWidget(), pdv->edDados);
        key(pdv->edDados, Qt::Key_Tab);
        EXPECT_TRUE(focusShown(pdv->gridListaClientes));
        // The arrows move the focused list; Confirmar takes the customer they reached.
        const int antes = pdv->gridListaClientes->currentIndex().row();
        ASSERT_GT(antes, 0);
        key(pdv->gridListaClientes, Qt::Key_Up);
        EXPECT_EQ(pdv->gridListaClientes->currentIndex().row(), antes - 1);
        key(pdv->gridListaClientes, Qt::Key_Down);
        EXPECT_EQ(pdv->gridListaClientes->currentIndex().row(), antes);
        key(pdv->gridListaClientes, Qt::Key_Tab);
        EXPECT_TRUE(focusShown(pdv->btConfirmaCliente));
        EXPECT_FALSE(focusShown(pdv->gridListaClientes));
        dialogs.answer(false);
        key(pdv->btConfirmaCliente, Qt::Key_Return);
        EXPECT_EQ(dialogs.last().text, "Confirma venda para cliente 50% DESCONTOS?");
        EXPECT_TRUE(pdv->panelCliente->isVisible());
        key(pdv->btConfirmaCliente, Qt::Key_Tab);
        EXPECT_EQ(pdv->focusWidget(), pdv->edDados);
    }
    // Clicking "C.P.F" empties the search and changes the prompt only.
    pdv->rbCPF->click();
    EXPECT_TRUE(pdv->edDados->text().isEmpty());
    EXPECT_EQ(pdv->lbTipoProcura->text(), "Digite o CPF:");

    // Chosen without a sale: written into the sale its first item opens.
    QTest::keyClicks(pdv->edDados, "marcos");
    dialogs.answer(true);
    pdv->btConfirmaCliente->click();
    EXPECT_EQ(dialogs.last().text, "Confirma venda para cliente MARCOS?");
    EXPECT_FALSE(pdv->panelCliente->isVisible());
    EXPECT_EQ(pdv->panelOperador->text(), "Kolva - Operador: ADMIN - VENDA AO CLIENTE: MARCOS");
    scan("7890000000017");
    EXPECT_EQ(scalar(testDb(), "select c.NOME from movimento m join clientes c on c.COD=m.CODCLI").toString(),
              "MARCOS");
    // Changed with the sale open: the sale row follows; No changes nothing.
    key(Qt::Key_F7);
    QTest::keyClicks(pdv->edDados, "123.456.789-01");
    dialogs.answer(false);
    pdv->btConfirmaCliente->click();
    EXPECT_TRUE(pdv->panelCliente->isVisible());
    dialogs.answer(true);
    pdv->btConfirmaCliente->click();
    EXPECT_EQ(scalar(testDb(), "select c.NOME from movimento m join clientes c on c.COD=m.CODCLI").toString(),
              "MARIA SILVA");
    EXPECT_EQ(pdv->panelOperador->text(), "Kolva - Operador: ADMIN - VENDA AO CLIENTE: MARIA SILVA");
    dialogs.expectAllUsed();

    // An empty list confirms nothing.
    db::Query(testDb(), "update clientes set DEL='S' where NOME<>'CONSUMIDOR FINAL'").exec();
    key(Qt::Key_F7);
    pdv->btConfirmaCliente->click();
    EXPECT_EQ(dialogs.last().text, "Nenhum cliente selecionado!");
    EXPECT_TRUE(pdv->panelCliente->isVisible());
}

TEST_F(CancelamentoTela, ScreenshotsAt1366x768) {
    const QByteArray out = qgetenv("KOLVA_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "KOLVA_SCREENSHOT_DIR not set";
    const QDir dir(QString::fromLocal8Bit(out));
    db::Query(testDb(), "insert into clientes (NOME, CPF, CNPJ, PESSOA, DEL) values "
                        "('MARIA SILVA', '123.456.789-01', NULL, 'F', 'N'), "
                        "('MERCADO BOM', NULL, '12.345.678/0001-90', 'J', 'N')")
        .exec();
    shell->inicial->btPDVPreVenda->click();
    pdv->showNormal();
    pdv->resize(1366, 768);
    QTest::qWait(50);
    tres();
    key(Qt::Key_F4);
    pdv->grab().save(dir.filePath("pdv_confirma.png"));
    key(Qt::Key_Return);
    pdv->grab().save(dir.filePath("pdv_numero_prevenda.png"));
    key(Qt::Key_Escape);
    pdv->close();
    shell->inicial->btPDVCaixa->click();
    pdv->showNormal();
    pdv->resize(1366, 768);
    QTest::qWait(50);
    key(Qt::Key_F8);
    key(Qt::Key_Return);
    pdv->grab().save(dir.filePath("pdv_importa.png"));
    key(Qt::Key_Escape);
    key(Qt::Key_F7);
    QTest::keyClicks(pdv->edDados, "12345678901");
    pdv->grab().save(dir.filePath("pdv_cliente.png"));
    pdv->btFecharCliente->click();
    scan("7890000000017");
    key(Qt::Key_F5);
    senhaCancelar("S");
    pdv->venda().abreTela(shell->app->settings());
    key(Qt::Key_Return);
    QTest::qWait(50);
    pad->grab().save(dir.filePath("verifica_usuario.png"));
}

// A row picked with the mouse is the current item: F5 removes it, and Up/Down move from it.
TEST_F(CancelamentoTela, AClickedRowIsTheItemThatF5Removes) {
    shell->inicial->btPDVCaixa->click();
    tres();
    auto clica = [&](int row) {
        QAbstractItemModel* m = pdv->gridClientes->model();
        QTest::mouseClick(pdv->gridClientes->viewport(), Qt::LeftButton, {},
                          pdv->gridClientes->visualRect(m->index(row, 1)).center());
    };
    clica(0);
    key(Qt::Key_Down);
    key(Qt::Key_F5);
    key(Qt::Key_Return);
    EXPECT_EQ(count("select count(*) from detmovimento where CODPROD=2"), 0); // PAO DE QUEIJO
    clica(0);
    key(Qt::Key_F5);
    key(Qt::Key_Return);
    EXPECT_EQ(count("select count(*) from detmovimento where CODPROD=1"), 0); // AGUA MINERAL
    EXPECT_EQ(count("select CODPROD from detmovimento"), 3);                  // CAFE stays
}
