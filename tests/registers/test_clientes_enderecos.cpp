// Addresses, special prices and phones of a customer, the postal-code page look-up and the
// customer list export: each write goes to the customer (or row) on screen.
#include "kolva/platform/report/layout.h"
#include "kolva/registers/clientes_relatorio.h"
#include "tests/registers/clientes_fixture.h"
#include "tests/support/focus_shown.h"
#include <QFile>

using namespace kolva;
using namespace kolva::test;
using kolva::ui::DialogKind;

namespace {

using Enderecos = ClientesTest;

TEST_F(Enderecos, AddressesGoToTheCustomerWhoseListIsShown) {
    const int a = addCliente("ANA");
    const int b = addCliente("BRUNO");
    addEndereco(a, "RUA VELHA", "S");
    abre();
    // After a reset no customer is chosen: the address is refused, not given to the first one.
    form->pageClientes->setCurrentIndex(2);
    digita(form->edEndereco, "RUA A");
    dialogs.expectBox(DialogKind::Warning,
                      "É necessário selecionar um cliente para concluir a inclusão do endereço!");
    form->btConfirmaEndereco->click();
    EXPECT_EQ(dialogs.last().text,
              "É necessário selecionar um cliente para concluir a inclusão do endereço!");
    EXPECT_EQ(dialogs.last().caption, "Cadastro de Endereço");

    clica(b);
    EXPECT_EQ(form->codListas(), b);
    form->gridClientes->setCurrentIndex(form->lista().index(form->lista().rowOfKey(a), 1)); // list moves on
    digita(form->edEndereco, "");
    dialogs.expectBox(DialogKind::Warning, "Endereço inválido!");
    form->btConfirmaEndereco->click();
    EXPECT_EQ(dialogs.last().text, "Endereço inválido!");
    digita(form->edEndereco, "rua d'ajuda");
    digita(form->edNumero, "5");
    form->memoReferencia->setPlainText("perto da praça");
    dialogs.answer(true);
    QTest::keyClick(form->memoReferencia, Qt::Key_Return); // Enter in the reference confirms
    EXPECT_EQ(dialogs.texts().mid(dialogs.texts().size() - 2),
              QStringList({"Confirmar a inclusão de endereço?", "Endereço cadastrado com sucesso!"}));
    EXPECT_EQ(scalar(testDb(),
                     "select concat(CODCLI,'|',`END`,'|',NUM,'|',REFERENCIA,'|',TMP) from detclientes "
                     "where DEL='N'")
                  .toString(),
              QString::number(b) + "|RUA D'AJUDA|5|perto da praça|N");
    EXPECT_EQ(form->Modo, "INCLUIR"); // every confirmation ends with the reset
    EXPECT_EQ(form->codListas(), 0);

    // Answering No still resets.
    clica(a);
    EXPECT_EQ(form->enderecos().rowCount(), 0); // the deleted address is not listed
    digita(form->edEndereco, "RUA X");
    dialogs.answer(false);
    form->btConfirmaEndereco->click();
    EXPECT_EQ(form->edEndereco->text(), "");
    EXPECT_EQ(scalar(testDb(), "select count(*) from detclientes").toInt(), 2);
}

// Tab on the page "Endereços" goes as the page reads, top to bottom and left to right: the fields,
// the buttons under them, then the address list; each shows the focus, the list also while empty.
TEST_F(Enderecos, TabFollowsTheAddressPageAsItReads) {
    abre();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->pageClientes->setCurrentIndex(2);
    ASSERT_EQ(form->focusWidget(), form->edCEP);
    ASSERT_EQ(form->enderecos().rowCount(), 0);
    const QList<QWidget*> ordem = {
        form->btConsultaCep,      form->edEndereco,         form->edNumero,    form->edComplemento,
        form->edBairro,           form->edCidade,           form->edUF,        form->memoReferencia,
        form->btConfirmaEndereco, form->btCancelarEndereco, form->grdEnderecos};
    for (QWidget* esperado : ordem) {
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(form->focusWidget(), esperado) << form->focusWidget()->objectName().toStdString()
                                                 << " in place of " << esperado->objectName().toStdString();
        EXPECT_TRUE(focusShown(esperado)) << esperado->objectName().toStdString();
    }
}

TEST_F(Enderecos, AnAddressChangeWritesTheAddressDoubleClickedAndDeleteIsSoft) {
    const int a = addCliente("ANA");
    const int r1 = addEndereco(a, "RUA UM");
    const int r2 = addEndereco(a, "RUA DOIS");
    abre();
    clica(a);
    ASSERT_EQ(form->enderecos().rowCount(), 2);
    duploClique(form->grdEnderecos, form->enderecos().rowOfKey(r1));
    EXPECT_EQ(form->btConfirmaEndereco->text(), "(F11) Confirmar Alteração");
    EXPECT_EQ(form->edEndereco->text(), "RUA UM");
    form->grdEnderecos->setCurrentIndex(form->enderecos().index(form->enderecos().rowOfKey(r2), 0));
    digita(form->edEndereco, "RUA UM A");
    dialogs.answer(true);
    form->btConfirmaEndereco->click();
    EXPECT_EQ(dialogs.last().text, "Endereço alterado com sucesso!");
    EXPECT_EQ(dialogs.last().caption, "Alteração de Endereço");
    EXPECT_EQ(valor("select `END` from detclientes where COD=:COD", r1).toString(), "RUA UM A");
    EXPECT_EQ(valor("select `END` from detclientes where COD=:COD", r2).toString(), "RUA DOIS");
    EXPECT_EQ(form->btConfirmaEndereco->text(), "(F11) Confirmar Inclusão");

    clica(a);
    form->grdEnderecos->setCurrentIndex(form->enderecos().index(form->enderecos().rowOfKey(r2), 0));
    dialogs.answer(true);
    form->popExcluirEnderecoSelecionadoClick();
    EXPECT_EQ(
        dialogs.texts().mid(dialogs.texts().size() - 2),
        QStringList({"Deseja realmente excluir o Endereço RUA DOIS?", "Endereço deletado com sucesso!"}));
    EXPECT_EQ(valor("select DEL from detclientes where COD=:COD", r2).toString(), "S");
    EXPECT_EQ(form->enderecos().rowCount(), 1);
}

TEST_F(Enderecos, SpecialPricesBelongToTheCustomerOnScreen) {
    const int a = addCliente("ANA");
    const int b = addCliente("BRUNO");
    addProduto("ARROZ", 20.0);
    const int feijao = addProduto("FEIJAO", 8.5);
    abre();
    clica(a);
    form->pageClientes->setCurrentIndex(3);
    form->gridClientes->setCurrentIndex(form->lista().index(form->lista().rowOfKey(b), 1));
    QTest::keyClicks(form->edProcuraProduto, "FEI");
    QTest::keyClick(form->edProcuraProduto, Qt::Key_Return);
    QTest::keyClicks(form->edProcuraProduto, "FEI");
    QTest::keyClick(form->edProcuraProduto, Qt::Key_Return);
    EXPECT_EQ(form->edProcuraProduto->text(), "");
    ASSERT_EQ(form->precos().rowCount(), 2); // the same product twice
    EXPECT_EQ(scalar(testDb(),
                     "select count(*) from produtosclientes where CODCLI=:C and CODPROD=:P and VALOR=8.5",
                     {{"C", a}, {"P", feijao}})
                  .toInt(),
              2);
    EXPECT_EQ(scalar(testDb(), "select count(*) from produtosclientes where CODCLI=:C", {{"C", b}}).toInt(),
              0);

    // The price cell takes a Brazilian amount.
    const int primeiro = form->precos().key(0);
    EXPECT_TRUE(form->precos().setData(form->precos().index(0, 1), "12,50"));
    EXPECT_DOUBLE_EQ(valor("select VALOR from produtosclientes where COD=:COD", primeiro).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(
        valor("select VALOR from produtosclientes where COD=:COD", form->precos().key(1)).toDouble(), 8.5);

    dialogs.answer(true);
    duploClique(form->DBAdvGrid2, 0);
    EXPECT_EQ(dialogs.last().text, "Deseja realmente excluir o produto FEIJAO?");
    EXPECT_EQ(form->precos().rowCount(), 1);
    EXPECT_EQ(valor("select count(*) from produtosclientes where COD=:COD", primeiro).toInt(), 0);
}

TEST_F(Enderecos, NewCustomerWithAStreetTypedIsSavedWholeFromTheAddressPage) {
    abre();
    digita(form->edNome, "ANA");
    form->pageClientes->setCurrentIndex(2);
    digita(form->edEndereco, "RUA A");
    dialogs.answer(true);
    form->btConfirmaEndereco->click();
    EXPECT_EQ(dialogs.last().text, "Cliente cadastrado com sucesso!");
    EXPECT_EQ(scalar(testDb(), "select count(*) from detclientes d join clientes c on c.COD=d.CODCLI "
                               "where c.NOME='ANA' and d.`END`='RUA A'")
                  .toInt(),
              1);
}

TEST_F(Enderecos, PhoneListWindow) {
    const int a = addCliente("ANA");
    const int foneA = addFone(a, "1111-2222");
    const int b = addCliente("BRUNO");
    const int foneB = addFone(b, "1111-2222"); // an old duplicate of another customer
    abre();
    clica(a);
    form->btTelefones->click();
    EXPECT_EQ(fones->codCli(), a);
    EXPECT_EQ(fones->windowTitle(), "frmClientesFones");
    EXPECT_EQ(fones->telefones().rowCount(), 1);
    EXPECT_TRUE(fones->btEditFones->isEnabled());
    EXPECT_FALSE(fones->btExcluir->isEnabled());

    // The list moves on; the window keeps its customer.
    form->gridClientes->setCurrentIndex(form->lista().index(form->lista().rowOfKey(b), 1));
    struct Case {
        const char* digitado;
        const char* mensagem; // empty: added
        bool aviso;           // shown as a warning box
    } const cases[] = {
        {"1234567", "O número de telefone não foi digitado corretamente!", false},
        {"", "O número de telefone não foi digitado corretamente!", false},
        {"11112222", "Número de telefone já existente!", true},
        {"12345678", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digitado);
        dialogs.clear();
        if (c.aviso) dialogs.expectBox(DialogKind::Warning, QString::fromUtf8(c.mensagem));
        fones->edFone->clear();
        QTest::keyClicks(fones->edFone, c.digitado);
        QTest::keyClick(fones->edFone, Qt::Key_Return);
        if (*c.mensagem)
            EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.mensagem));
        else
            EXPECT_TRUE(dialogs.shown().empty());
    }
    EXPECT_EQ(
        scalar(testDb(), "select concat(CODCLI,'|',DDD) from TELEFONES where FONE='1234-5678'").toString(),
        QString::number(a) + "|11");
    EXPECT_EQ(fones->telefones().rowCount(), 2);
    EXPECT_TRUE(fones->btExcluir->isEnabled());

    // Editing changes the chosen row by its COD, never the other customer's equal number.
    fones->gridTelefones->setCurrentIndex(fones->telefones().index(fones->telefones().rowOfKey(foneA), 0));
    QTest::keyClicks(fones->edFone, "998887777");
    EXPECT_EQ(fones->edFone->text(), "99888-7777");
    fones->btEditFones->click();
    EXPECT_EQ(valor("select FONE from TELEFONES where COD=:COD", foneA).toString(), "99888-7777");
    EXPECT_EQ(valor("select FONE from TELEFONES where COD=:COD", foneB).toString(), "1111-2222");

    fones->gridTelefones->setCurrentIndex(fones->telefones().index(fones->telefones().rowOfKey(foneA), 0));
    dialogs.answer(true);
    fones->btExcluir->click();
    EXPECT_EQ(dialogs.last().text, "Deseja deletar o número 99888-7777?");
    EXPECT_EQ(dialogs.last().caption, "Cadastro de Telefones");
    EXPECT_EQ(valor("select count(*) from TELEFONES where COD=:COD", foneA).toInt(), 0);
    EXPECT_EQ(fones->telefones().rowCount(), 1);
    EXPECT_TRUE(fones->btExcluir->isEnabled()); // Verifica runs again only when shown or adding
}

QByteArray pagina(bool comTags, bool cincoTags = false) {
    const QByteArray tag = "<span class=\"respostadestaque\">";
    QByteArray p = "<html>\r\n<body>\r\n";
    if (comTags) {
        p += "\t" + tag + "\r\n";
        p += "\t\tPra\xe7\x61 da S\xe9 - lado \xedmpar\r\n";
        p += "</span>\n";
        // The district starts at position 98 of the line with tabs counted as four blanks.
        p += "\t" + QByteArray(97 - 4 - tag.size(), ' ') + tag + "S\xe9 </span><br/>\n";
        p += tag + "\n";
        p += "   S\xe3o Paulo  \n";
        p += "</span>\n";
        p += "  /SP\n";
        p += tag + "01001-000</span>\n";
        if (cincoTags) p += QByteArray(98 - tag.size(), ' ') + tag + "Rua Nova</span><br/>\n";
    }
    p += "</body></html>\r\n";
    return p;
}

TEST_F(Enderecos, CepPageLookUpRequestAndReplies) {
    abre();
    form->pageClientes->setCurrentIndex(2);
    digita(form->edNumero, "10");
    peer.reply(200, pagina(true));
    QTest::keyClicks(form->edCEP, "0a1001-000");
    EXPECT_EQ(form->edCEP->text(), "01001-000"); // letters and the typed hyphen dropped, its own added
    EXPECT_EQ(peer.connections(), 0);
    QTest::keyClick(form->edCEP, Qt::Key_Return); // the next key looks it up and moves on
    EXPECT_EQ(form->focusWidget(), form->edEndereco);
    ASSERT_EQ(peer.requests().size(), 1);
    const QByteArray req = peer.requests().first();
    EXPECT_TRUE(req.startsWith("POST /movel/buscaCepConfirma.do HTTP/1.1\r\n")) << req.constData();
    EXPECT_TRUE(req.contains("\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV2\r\n"));
    EXPECT_TRUE(req.contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
    EXPECT_TRUE(req.endsWith("\r\n\r\ncepEntrada=01001-000&metodo=buscarCep")) << req.constData();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(form->edEndereco->text(), QString::fromUtf8("PRAÇA DA SÉ - LADO ÍMPAR"));
    EXPECT_EQ(form->edBairro->text(), QString::fromUtf8("SÉ"));
    EXPECT_EQ(form->edCidade->text(), QString::fromUtf8("SÃO PAULO"));
    EXPECT_EQ(form->edUF->text(), "SP");
    EXPECT_EQ(form->edNumero->text(), "10");

    peer.reply(200, pagina(true, true));
    form->btConsultaCep->click();
    EXPECT_EQ(form->edEndereco->text(), "RUA NOVA");

    // A page without tag lines empties the four edits without a message.
    peer.reply(200, pagina(false));
    form->btConsultaCep->click();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(form->edEndereco->text(), "");
    EXPECT_EQ(form->edUF->text(), "");
}

TEST_F(Enderecos, CepPageFailuresAndTyping) {
    abre();
    form->pageClientes->setCurrentIndex(2);
    digita(form->edEndereco, "RUA VELHA");
    form->edCEP->setFocus();
    QTest::keyClicks(form->edCEP, "12345");
    EXPECT_EQ(form->edCEP->text(), "12345");
    QTest::keyClick(form->edCEP, Qt::Key_Backspace); // the hyphen comes and goes; the digit stays
    EXPECT_EQ(form->edCEP->text(), "12345");
    QTest::keyClick(form->edCEP, Qt::Key_Left); // the hyphen comes, the caret goes before it
    EXPECT_EQ(form->edCEP->text(), "12345-");
    QTest::keyClick(form->edCEP, Qt::Key_Backspace);
    EXPECT_EQ(form->edCEP->text(), "1234-");
    form->edCEP->setText("1234");
    QTest::keyClicks(form->edCEP, "5678");
    EXPECT_EQ(form->edCEP->text(), "12345-678");
    form->edCEP->setText("12345");
    QTest::keyClick(form->edCEP, Qt::Key_Return); // Enter too: the hyphen, then the street
    EXPECT_EQ(form->edCEP->text(), "12345-");
    EXPECT_EQ(form->focusWidget(), form->edEndereco);
    form->edCEP->setFocus();
    form->edCEP->setText("12345-678");

    const auto falha = [&](const char* trace) {
        SCOPED_TRACE(trace);
        dialogs.clear();
        dialogs.expectBox(DialogKind::Warning, "CEP incorreto, ou problema ao consultar na internet");
        form->btConsultaCep->click();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.last().text, "CEP incorreto, ou problema ao consultar na internet");
        EXPECT_EQ(dialogs.last().caption, "Consulta CEP");
        EXPECT_EQ(form->edEndereco->text(), "RUA VELHA");
    };
    QByteArray ultima = "<html>\n<span class=\"respostadestaque\">";
    peer.reply(200, ultima); // the tag on the last line: the street line is missing
    falha("tag on the last line");
    peer.reply(500, pagina(true));
    falha("500");
    peer.closeWithoutAnswer();
    falha("closed");
    peer.stall();
    falha("stall");

    const int antes = peer.connections();
    form->edCEP->setText("00999-99");
    dialogs.clear();
    dialogs.expectBox(DialogKind::Warning, "CEP deve ter 8 dígitos. (Apenas números)");
    form->btConsultaCep->click();
    EXPECT_EQ(dialogs.last().text, "CEP deve ter 8 dígitos. (Apenas números)");
    EXPECT_EQ(peer.connections(), antes);
}

TEST_F(Enderecos, ExportListsTheSelectedLiveCustomersWithTheirAddresses) {
    const int a = addCliente("ANA");
    addEndereco(a, "RUA UM");
    addEndereco(a, "RUA APAGADA", "S"); // an address's own DEL is not looked at
    addFone(a, "1111-2222");
    addFone(a, "3333-4444");
    addCliente("BRUNO SEM ENDERECO");
    const int morto = addCliente("MORTO");
    addEndereco(morto, "RUA MORTA");
    db::Query(testDb(), "update clientes set DEL='S' where NOME='MORTO'").exec();
    addCliente("OUTRO TIPO");
    db::Query(testDb(), "update clientes set TIPOATENDIMENTO='B' where NOME='OUTRO TIPO'").exec();

    auto r = clientes::relatorioClientes(testDb(), QDateTime(QDate(2018, 3, 5), QTime(10, 0)));
    QStringList linhas;
    for (const auto& row : r->linhas->rows())
        linhas << row.value("NOME").toString() + "|" + row.value("END").toString();
    EXPECT_EQ(linhas, QStringList({"ANA|RUA UM", "ANA|RUA APAGADA", "BRUNO SEM ENDERECO|"}));
    const report::Layout layout(r->report);
    QStringList textos;
    for (int p = 0; p < layout.pageCount(); ++p)
        for (const auto& item : layout.items(p))
            textos << item.text;
    for (const char* t : {"Relatório de Clientes", "Nome", "E-Mail", "Endereço", "CEP", "Telefone",
                          "Relatório Impresso em:", "05/03/2018 10:00:00", "RUA UM"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(textos.contains("1111-2222\n3333-4444"));
    EXPECT_EQ(textos.count("ANA"), 1); // one group header per customer

    // Through the window: the files are named by the day and replaced.
    app->clock.set(QDateTime(QDate(2018, 3, 5), QTime(10, 0)));
    abre();
    const QString pdf = app->dir.path() + "/RELATORIO_CLIENTES_05-03-2018.PDF";
    const QString xls = app->dir.path() + "/RELATORIO_CLIENTES_05-03-2018.XLS";
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("velho");
    }
    form->btExportar->click();
    EXPECT_TRUE(form->panelExport->isVisibleTo(form.get()));
    form->btExportPDF->click();
    EXPECT_EQ(dialogs.last().text,
              "Relatório exportado com sucesso!\rObs: O mesmo encontra-se no diretório do programa Kolva");
    EXPECT_EQ(dialogs.last().caption, "Exportação Relatório");
    EXPECT_EQ(dialogs.last().kind, DialogKind::Information);
    EXPECT_FALSE(form->panelExport->isVisibleTo(form.get()));
    EXPECT_TRUE(form->gridClientes->isVisibleTo(form.get()));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    form->btExportar->click();
    form->btExportExcel->click();
    QFile x(xls);
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    EXPECT_TRUE(x.readAll().startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")));
}

} // namespace
