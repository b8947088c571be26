// The customers window: the list, the save checks, the golden new customer with its address
// and phone all or nothing, writes to the loaded customer, the delete rules and the phone mask.
#include "tests/registers/clientes_fixture.h"
#include <QFile>
#include <QImage>

using namespace kolva;
using namespace kolva::test;
using kolva::ui::DialogKind;

namespace {

// Rules shown by the cases. Eight digits get a dash after the fourth, e.g. "1234-5678". Nine get
// one after the fifth, e.g. "12345-6789". A dash in the wrong place is moved to fit the digit
// count: "1234-56789" becomes "12345-6789". Seven or ten digits, and the empty string, come back
// unchanged.
TEST(MascaraFone, AfterEachKeyAsATable) {
    const char* cases[][2] = {
        {"12345678", "1234-5678"},    {"123456789", "12345-6789"},  {"1234-56789", "12345-6789"},
        {"12345-678", "1234-5678"},   {"1234567", "1234567"},       {"1234-5678", "1234-5678"},
        {"12345-6789", "12345-6789"}, {"1234567890", "1234567890"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clientes::mascaraFone(c[0]), c[1]) << c[0];
}

using Clientes = ClientesTest;

// CONSUMIDOR FINAL and the deleted ANA are left out, leaving BRUNO then CARLA. The opened window
// also starts in INCLUIR on the "Dados Cliente" tab with the config DDD "11".
TEST_F(Clientes, ListLeavesOutTheDefaultAndDeletedCustomers) {
    addCliente("CONSUMIDOR FINAL");
    const int a = addCliente("ANA");
    db::Query(testDb(), "update clientes set DEL='S' where NOME='ANA'").exec();
    const int b = addCliente("BRUNO");
    addCliente("CARLA");
    abre();
    EXPECT_EQ(form->windowTitle(), "Cadastro Clientes");
    EXPECT_EQ(form->lista().rowCount(), 2);
    EXPECT_LT(form->lista().rowOfKey(a), 0);
    EXPECT_EQ(form->lista().key(0), b);
    EXPECT_EQ(form->StatusBar1->currentMessage(), "Clientes Cadastrados: 2");
    EXPECT_EQ(form->Modo, "INCLUIR");
    EXPECT_EQ(form->pageClientes->tabText(form->pageClientes->currentIndex()), "Dados Cliente");
    EXPECT_EQ(form->edDDD->text(), "11");
    EXPECT_EQ(form->codListas(), 0);
    // The searches move the list without filtering it.
    QTest::keyClicks(form->edBuscaNome, "car");
    EXPECT_EQ(form->lista().value(form->gridClientes->currentIndex().row(), "NOME"), "CARLA");
    QTest::keyClicks(form->edCodigo, QString::number(b));
    EXPECT_EQ(form->codAtual(), b);
    EXPECT_EQ(form->lista().rowCount(), 2);
}

// Each case starts from btNovoClick, and F11 on the name field saves. A refusal must be a Warning
// captioned "Cadastro". An accepted save is confirmed, and the stored LIMITECREDITO is checked:
// "1.234,56" is read with dot thousands and comma decimals as 1234.56, and an empty limit stores
// 0. "31022017" is refused because February has no 31st day. "12,3,4" and "abc" are invalid
// amounts. The 14-digit amount exceeds the stated maximum. The blank birth date stores NULL, and
// only the two accepted cases leave rows.
TEST_F(Clientes, SaveChecksAsATable) {
    abre();
    struct Case {
        const char* nome;
        const char* data;
        const char* limite;
        const char* mensagem;
        const char* gravado; // LIMITECREDITO stored, empty: refused
    } const cases[] = {
        {"", "", "", "Preencher o campo NOME!", ""},
        {"ANA", "31022017", "", "Data de Nascimento Inválida!", ""},
        {"ANA", "", "12,3,4", "Limite de crédito inválido!", ""},
        {"ANA", "", "abc", "Limite de crédito inválido!", ""},
        {"ANA", "", "99999999999999",
         "Valor fora do limite permitido no campo Limite de Crédito (máximo 99.999.999.999,99).", ""},
        {"ANA", "", "1.234,56", "Cliente cadastrado com sucesso!", "1234.5600"},
        {"ANA", "", "", "Cliente cadastrado com sucesso!", "0.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nome) + "/" + c.data + "/" + c.limite);
        form->btNovoClick();
        dialogs.clear();
        digita(form->edNome, c.nome);
        digita(form->edDataNasc, c.data);
        digita(form->edLimiteCredito, c.limite);
        // Only an accepted save asks for confirmation, so only then is an answer queued.
        if (*c.gravado)
            dialogs.answer(true);
        else
            dialogs.expectBox(DialogKind::Warning, QString::fromUtf8(c.mensagem));
        QTest::keyClick(form->edNome, Qt::Key_F11);
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.mensagem));
        if (*c.gravado) {
            EXPECT_EQ(dialogs.last().caption, "Cadastro Clientes");
            EXPECT_DOUBLE_EQ(
                scalar(testDb(), "select LIMITECREDITO from clientes order by COD desc limit 1").toDouble(),
                QString(c.gravado).toDouble());
            EXPECT_TRUE(scalar(testDb(), "select DATANASC from clientes order by COD desc limit 1").isNull());
        } else {
            EXPECT_EQ(dialogs.last().caption, "Cadastro");
            EXPECT_EQ(dialogs.last().kind, DialogKind::Warning);
        }
    }
    EXPECT_EQ(scalar(testDb(), "select count(*) from clientes").toInt(), 2);
}

// Choosing Jurídica swaps the CPF field for the CNPJ field and relabels it "CNPJ:". On F11 the
// question captioned "Cadastro de Cliente" comes first, then the success message. The save writes
// the customer, its address and its phone, all linked by the new COD.
TEST_F(Clientes, GoldenNewCompanyWithAddressAndPhone) {
    abre();
    form->rbJuridica->click();
    EXPECT_TRUE(form->edCnpj->isVisibleTo(form.get()));
    EXPECT_FALSE(form->edCpf->isVisibleTo(form.get()));
    EXPECT_EQ(form->lbDoc1->text(), "CNPJ:");
    digita(form->edCnpj, "11222333000181");
    digita(form->edIE, "isento");
    digita(form->edNome, "d'ouro ltda");
    digita(form->edDataNasc, "05032018");
    digita(form->edFone, "33445566");
    // Masking happens while typing, before any save.
    EXPECT_EQ(form->edFone->text(), "3344-5566");
    digita(form->edEmail, "O'Neil@X.test");
    form->memoObs->setPlainText("\n  cliente antigo \r\n");
    form->cbContaBloqueada->setChecked(true);
    form->memoMotivo->setPlainText("cheque");
    form->pageClientes->setCurrentIndex(2);
    digita(form->edEndereco, "rua a");
    digita(form->edNumero, "10");
    digita(form->edCEP, "01001000");
    dialogs.answer(true);
    QTest::keyClick(form->edEndereco, Qt::Key_F11);
    EXPECT_EQ(dialogs.texts(),
              QStringList({"Deseja Confirmar a Inclusão?", "Cliente cadastrado com sucesso!"}));
    EXPECT_EQ(dialogs.shown().front().caption, "Cadastro de Cliente");
    EXPECT_EQ(dialogs.shown().front().kind, DialogKind::Question);

    // What is stored: PESSOA "JURÍDICA" and the masked CNPJ. IE and NOME are in capitals and keep
    // the apostrophe, while EMAIL is in small letters. OBS is trimmed of the blanks and line
    // breaks around it. CPF and RG are NULL, and with no picture chosen, fotoPadrao is stored.
    db::Query c(testDb(), "select * from clientes");
    c.exec();
    ASSERT_EQ(c.recordCount(), 1);
    const int cod = c.toInt("COD");
    EXPECT_EQ(c.str("PESSOA"), "JURÍDICA");
    EXPECT_EQ(c.str("CNPJ"), "11.222.333/0001-81");
    EXPECT_EQ(c.str("IE"), "ISENTO");
    EXPECT_TRUE(c.isNull("CPF"));
    EXPECT_TRUE(c.isNull("RG"));
    EXPECT_EQ(c.str("NOME"), "D'OURO LTDA");
    EXPECT_EQ(c.value("DATANASC").toDate(), QDate(2018, 3, 5));
    EXPECT_EQ(c.value("DATA_CADASTRO").toDate(), QDate(2026, 3, 10));
    EXPECT_EQ(c.str("EMAIL"), "o'neil@x.test");
    EXPECT_EQ(c.str("OBS"), "cliente antigo");
    EXPECT_EQ(c.str("CONTABLOQ"), "S");
    EXPECT_EQ(c.str("MOTIVOBLOQ"), "cheque");
    EXPECT_EQ(c.str("DEL"), "N");
    EXPECT_EQ(c.str("TIPOATENDIMENTO"), "E");
    EXPECT_EQ(c.bytes("FOTOCLIENTE"), TfrmClientes::fotoPadrao());
    // The address is stored in capitals with CEP masked as "01001-000". TMP and DEL are 'N'.
    EXPECT_EQ(
        scalar(testDb(), "select concat(CODCLI,'|',`END`,'|',NUM,'|',CEP,'|',TMP,'|',DEL) from detclientes")
            .toString(),
        QString::number(cod) + "|RUA A|10|01001-000|N|N");
    EXPECT_EQ(scalar(testDb(), "select concat(CODCLI,'|',DDD,'|',FONE) from TELEFONES").toString(),
              QString::number(cod) + "|11|3344-5566");
    EXPECT_EQ(form->Modo, "INCLUIR");
    EXPECT_EQ(form->lista().rowCount(), 1);

    // Loaded again it chooses "Jurídica" and shows what was stored.
    form->rbFisicaClick();
    carrega(cod);
    EXPECT_TRUE(form->rbJuridica->isChecked());
    EXPECT_EQ(form->edCnpj->text(), "11.222.333/0001-81");
    EXPECT_EQ(form->edDataNasc->text(), "05/03/2018");
    EXPECT_EQ(form->edFone->text(), "3344-5566");
    EXPECT_EQ(form->memoObs->toPlainText(), "cliente antigo");
    EXPECT_EQ(form->edLimiteCredito->text(), "0,00");
    EXPECT_TRUE(form->cbContaBloqueada->isChecked());
    EXPECT_EQ(form->btCadCli->text(), "Confirmar Alteração");
    EXPECT_FALSE(form->SemFoto->isVisibleTo(form.get()));
}

// The trigger makes every TELEFONES insert fail with the message "falha injetada". The save is all
// or nothing, so no customer or address row remains, and the error box carries that message.
TEST_F(Clientes, AFailedPhoneInsertLeavesNoCustomerNorAddress) {
    testDb().execute("create trigger falha_fone before insert on TELEFONES for each row "
                     "signal sqlstate '45000' set message_text='falha injetada'");
    abre();
    digita(form->edNome, "ANA");
    digita(form->edFone, "33445566");
    form->pageClientes->setCurrentIndex(2);
    digita(form->edEndereco, "RUA A");
    dialogs.answer(true);
    dialogs.expectBox(DialogKind::Error, "falha injetada");
    form->btCadCli->click();
    EXPECT_EQ(dialogs.last().kind, DialogKind::Error);
    EXPECT_EQ(scalar(testDb(), "select count(*) from clientes").toInt(), 0);
    EXPECT_EQ(scalar(testDb(), "select count(*) from detclientes").toInt(), 0);
    EXPECT_EQ(form->edNome->text(), "ANA"); // typed data stay
}

// A new customer with ANA's number is refused under "Cadastro". BRUNO, loaded and saved unchanged,
// passes because his own number is not tested. Giving him ANA's number is refused under "Alteração
// de Cadastro", and his phone row keeps "3333-4444".
TEST_F(Clientes, PhoneTakenRulesOnSave) {
    const int a = addCliente("ANA");
    addFone(a, "1111-2222");
    const int b = addCliente("BRUNO");
    const int foneB = addFone(b, "3333-4444");
    abre();
    digita(form->edNome, "CARLA");
    // Typed as digits, masked to "1111-2222", it then matches ANA's stored phone.
    digita(form->edFone, "11112222");
    dialogs.expectBox(DialogKind::Warning, "TELEFONE existente no banco de dados!");
    form->btCadCli->click();
    EXPECT_EQ(dialogs.last().text, "TELEFONE existente no banco de dados!");
    EXPECT_EQ(dialogs.last().caption, "Cadastro");
    // Editing B: an unchanged phone is not tested, another customer's number is refused.
    carrega(b);
    dialogs.answer(true);
    form->btCadCli->click();
    EXPECT_EQ(dialogs.last().text, "Cliente editado com sucesso!");
    carrega(b);
    digita(form->edFone, "11112222");
    dialogs.expectBox(DialogKind::Warning, "TELEFONE existente no banco de dados!");
    form->btCadCli->click();
    EXPECT_EQ(dialogs.last().text, "TELEFONE existente no banco de dados!");
    EXPECT_EQ(dialogs.last().caption, "Alteração de Cadastro");
    EXPECT_EQ(valor("select FONE from TELEFONES where COD=:COD", foneB).toString(), "3333-4444");
}

// After ANA is loaded and edited, clicking BRUNO and searching "CAR" move the current row to
// CARLA. The save still updates only ANA and her own phone row (foneA), not BRUNO's row with the
// same number. BRUNO's name and OBS stay.
TEST_F(Clientes, TheLoadedCustomerAndItsPhoneAreWrittenNotTheRowTheListMovedTo) {
    const int a = addCliente("ANA");
    const int foneA = addFone(a, "1111-2222");
    const int b = addCliente("BRUNO");
    // Rows written straight to the database skip the save-time phone check.
    const int foneB = addFone(b, "1111-2222"); // stored data may repeat a number
    const int semFone = addCliente("CARLA");
    abre();
    carrega(a);
    digita(form->edNome, "ANA MARIA");
    digita(form->edFone, "55556666");
    clica(b);
    QTest::keyClicks(form->edBuscaNome, "CAR");
    EXPECT_EQ(form->codAtual(), semFone);
    dialogs.answer(true);
    form->btCadCli->click();
    EXPECT_EQ(dialogs.last().text, "Cliente editado com sucesso!");
    EXPECT_EQ(valor("select NOME from clientes where COD=:COD", a).toString(), "ANA MARIA");
    EXPECT_EQ(valor("select NOME from clientes where COD=:COD", b).toString(), "BRUNO");
    EXPECT_EQ(valor("select NOME from clientes where COD=:COD", semFone).toString(), "CARLA");
    EXPECT_EQ(valor("select FONE from TELEFONES where COD=:COD", foneA).toString(), "5555-6666");
    EXPECT_EQ(valor("select FONE from TELEFONES where COD=:COD", foneB).toString(), "1111-2222");
    EXPECT_EQ(valor("select OBS from clientes where COD=:COD", b).toString(), "OBS DE BRUNO");

    // A customer without phone gets the typed one added; its picture stays when none is chosen.
    db::Query(testDb(), "update clientes set FOTOCLIENTE='abc' where NOME='CARLA'").exec();
    carrega(semFone);
    EXPECT_EQ(form->edFone->text(), "");
    EXPECT_EQ(form->memoObs->toPlainText(), "OBS DE CARLA");
    digita(form->edFone, "77778888");
    dialogs.answer(true);
    form->btCadCli->click();
    EXPECT_EQ(scalar(testDb(), "select count(*) from TELEFONES where CODCLI=:C and FONE='7777-8888'",
                     {{"C", semFone}})
                  .toInt(),
              1);
    EXPECT_EQ(valor("select FOTOCLIENTE from clientes where COD=:COD", semFone).toByteArray(), "abc");
}

TEST_F(Clientes, AnEditOfACustomerGoneElsewhereWritesNothing) {
    const int a = addCliente("ANA");
    const int foneA = addFone(a, "1111-2222");
    abre();
    carrega(a);
    digita(form->edFone, "55556666");
    digita(form->edNome, "ANA MARIA");
    // Every customer is hard-deleted after ANA was loaded. The save shows an Error with "não
    // existe mais", and ANA's phone row is not rewritten.
    testDb().execute("delete from clientes");
    dialogs.answer(true);
    dialogs.expectBox(DialogKind::Error);
    form->btCadCli->click();
    EXPECT_EQ(dialogs.last().kind, DialogKind::Error);
    EXPECT_TRUE(dialogs.last().text.contains("não existe mais")) << dialogs.last().text.toStdString();
    EXPECT_EQ(valor("select FONE from TELEFONES where COD=:COD", foneA).toString(), "1111-2222");
}

// Deleted at another station (marked DEL 'S') while the window showed it: the edit is refused.
TEST_F(Clientes, AnEditOfACustomerDeletedElsewhereWritesNothing) {
    const int a = addCliente("ANA");
    abre();
    carrega(a);
    digita(form->edNome, "ANA MARIA");
    // With no WHERE clause this marks every customer, which here is only ANA.
    testDb().execute("update clientes set DEL='S'");
    dialogs.answer(true);
    dialogs.expectBox(DialogKind::Error);
    form->btCadCli->click();
    EXPECT_TRUE(dialogs.last().text.contains("não existe mais")) << dialogs.last().text.toStdString();
    EXPECT_EQ(valor("select NOME from clientes where COD=:COD", a).toString(), "ANA");
}

TEST_F(Clientes, AChosenPictureBelongsToOneSaveOnly) {
    // The picture file goes into app->dir and its raw bytes are read back, so the stored
    // FOTOCLIENTE is compared byte for byte with the file.
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString arquivo = app->dir.path() + "/foto.png";
    ASSERT_TRUE(img.save(arquivo));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    abre();
    // Queues the path the fake file dialog returns when btCaptura opens it.
    dialogs.nextFile(arquivo);
    form->btCaptura->click();
    EXPECT_FALSE(form->SemFoto->isVisibleTo(form.get()));
    digita(form->edNome, "ANA");
    dialogs.answer(true);
    form->btCadCli->click();
    // BRUNO is saved next without choosing a picture, so he must get fotoPadrao, not ANA's
    // picture.
    digita(form->edNome, "BRUNO");
    dialogs.answer(true);
    form->btCadCli->click();
    EXPECT_EQ(scalar(testDb(), "select FOTOCLIENTE from clientes where NOME='ANA'").toByteArray(), bytes);
    EXPECT_EQ(scalar(testDb(), "select FOTOCLIENTE from clientes where NOME='BRUNO'").toByteArray(),
              TfrmClientes::fotoPadrao());
}

// MONETARIO decides. -0.01 blocks the delete with a message captioned "Exclusão de Cliente", DEL
// stays 'N' and the phone stays. 0 and NULL are asked the question with the name, then DEL becomes
// 'S' and the phone rows are removed while the address row remains. Each case adds a fresh D'AVILA
// and reopens the window.
TEST_F(Clientes, DeleteRulesAsATable) {
    struct Case {
        QVariant monetario;
        bool podeExcluir;
    } const cases[] = {{-0.01, false}, {0.0, true}, {QVariant(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monetario.toString().toStdString());
        dialogs.clear();
        const int cod = addCliente("D'AVILA", c.monetario);
        addFone(cod, "1234-5678");
        addEndereco(cod, "RUA B");
        abre();
        form->btNovoClick();
        // The row is found by key because a D'AVILA from an earlier case can still be listed.
        form->gridClientes->setCurrentIndex(form->lista().index(form->lista().rowOfKey(cod), 1));
        if (c.podeExcluir) dialogs.answer(true);
        form->btExcluir->click();
        if (c.podeExcluir) {
            EXPECT_EQ(dialogs.texts(), QStringList({"Deseja Realmente Excluir o(a) Cliente D'AVILA?",
                                                    "Deletado com Sucesso"}));
            EXPECT_EQ(valor("select DEL from clientes where COD=:COD", cod).toString(), "S");
            EXPECT_EQ(valor("select count(*) from TELEFONES where CODCLI=:COD", cod).toInt(), 0);
            EXPECT_EQ(valor("select count(*) from detclientes where CODCLI=:COD", cod).toInt(), 1);
        } else {
            EXPECT_EQ(dialogs.last().text, "Cliente não pode ser excluído pois existem débitos em seu nome!");
            EXPECT_EQ(dialogs.last().caption, "Exclusão de Cliente");
            EXPECT_EQ(valor("select DEL from clientes where COD=:COD", cod).toString(), "N");
            EXPECT_EQ(valor("select count(*) from TELEFONES where CODCLI=:COD", cod).toInt(), 1);
        }
    }
}

// "Editar" puts the focus on the loaded document, a full masked edit: typing replaces it from its
// first place on.
TEST_F(Clientes, ADocumentTypedAfterEditarReplacesTheLoadedOne) {
    struct Caso {
        const char* pessoa;
        db::Sql grava;
        const char* carregado;
        const char* digitado;
        const char* esperado;
    } const casos[] = {
        {"FISICA", "update clientes set CPF=:V where COD=:C", "529.982.247-25", "11122233344",
         "111.222.333-44"},
        {"JURÍDICA", "update clientes set CNPJ=:V where COD=:C", "11.222.333/0001-81", "44555666000172",
         "44.555.666/0001-72"},
    };
    // Each customer is named after its PESSOA and gets its document written directly in masked
    // form.
    QList<int> cods;
    for (const Caso& c : casos) {
        cods << addCliente(QString::fromUtf8(c.pessoa), 0, QString::fromUtf8(c.pessoa));
        db::Query(testDb(), c.grava).bind("V", c.carregado).bind("C", cods.last()).exec();
    }
    abre();
    // The window is made active because the test then reads QApplication::focusWidget.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (int i = 0; i < 2; ++i) {
        const Caso& c = casos[i];
        SCOPED_TRACE(c.pessoa);
        form->btNovoClick();
        ASSERT_NO_FATAL_FAILURE(clica(cods[i]));
        // Clicking Editar must focus the document field that matches the loaded PESSOA. Typing the
        // 11 or 14 digits then replaces the loaded value from its first position, e.g.
        // "11122233344" shows as "111.222.333-44".
        QTest::mouseClick(form->btEditar, Qt::LeftButton);
        QLineEdit* documento = QString::fromUtf8(c.pessoa) == clientes::Fisica ? form->edCpf : form->edCnpj;
        ASSERT_EQ(QApplication::focusWidget(), documento);
        ASSERT_EQ(documento->text(), c.carregado);
        QTest::keyClicks(documento, c.digitado);
        EXPECT_EQ(documento->text(), c.esperado);
    }
}

// Eight digits mask as 4-4. A ninth regroups as 5-4 ("33445-5667"), and Backspace returns to
// "3344-5566". Return moves the focus to edLimiteCredito. F12 empties name and phone and puts the
// focus on edCpf.
TEST_F(Clientes, PhoneTypingAndKeys) {
    abre();
    form->edFone->setFocus();
    QTest::keyClicks(form->edFone, "33445566");
    EXPECT_EQ(form->edFone->text(), "3344-5566");
    QTest::keyClick(form->edFone, Qt::Key_7);
    EXPECT_EQ(form->edFone->text(), "33445-5667");
    QTest::keyClick(form->edFone, Qt::Key_Backspace);
    EXPECT_EQ(form->edFone->text(), "3344-5566");
    // Enter chain and F12.
    QTest::keyClick(form->edFone, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), form->edLimiteCredito);
    digita(form->edNome, "X");
    QTest::keyClick(form->edNome, Qt::Key_F12);
    EXPECT_EQ(form->edNome->text(), "");
    EXPECT_EQ(form->edFone->text(), "");
    EXPECT_EQ(form->focusWidget(), form->edCpf);
}

} // namespace
