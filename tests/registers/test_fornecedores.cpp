// The suppliers window: CNPJ check, masked values as stored, the uniqueness tests of an
// edit, writes to the loaded supplier, soft delete and the CEP web service over HTTP.
#include "kolva/platform/db/query.h"
#include "kolva/registers/TfrmFornecedores.h"
#include "kolva/registers/cep.h"
#include "kolva/registers/documentos.h"
#include "kolva/registers/ui_mascaras.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/http_peer.h"
#include "tests/support/test_app.h"
#include "tests/support/testdb.h"
#include <QTest>
#include <gtest/gtest.h>

using namespace kolva;
using kolva::test::scalar;
using kolva::test::testDb;
using kolva::ui::DialogKind;

namespace {

// Inserts a supplier directly, bypassing the window's checks. DEL "S" makes a soft-deleted row.
int addFornecedor(const QString& nome, const QString& cnpj, const QString& email = {},
                  const QString& del = QStringLiteral("N")) {
    db::Query q(testDb(), "insert into fornecedores (NOME, CNPJ, EMAIL, DEL) values (:N, :C, :E, :D)");
    q.bind("N", nome).bind("C", cnpj).bind("E", email).bind("D", del).exec();
    return static_cast<int>(q.lastInsertId());
}

// Reads one column of the supplier with the given COD as text.
QString campo(int cod, const db::Sql& sql) {
    return scalar(testDb(), sql, {{"COD", cod}}).toString();
}

// validaCnpj returns an error text, or an empty one when the number passes. Masked and bare digits
// are both accepted. All-equal digits are refused. A mask with only blanks counts as empty.
// Anything short of 14 digits, or holding a non-digit, gets the length message.
TEST(Cnpj, CheckDigitsAsATable) {
    struct Case {
        const char* texto;
        const char* erro;
    } const cases[] = {
        {"11.222.333/0001-81", ""},
        {"11222333000181", ""},
        {"11.222.333/0001-82", "CNPJ inválido."},
        {"11.222.333/0084-09", ""}, // both check digits come out of a remainder below 2
        {"00.000.000/0000-00", "CNPJ inválido."},
        {"11.111.111/1111-11", "CNPJ inválido."},
        {"  .   .   /    -  ", "CNPJ não pode ser vazio."},
        {"", "CNPJ não pode ser vazio."},
        {"11.222.333/0001-8 ", "CNPJ deve ter 14 dígitos. (Apenas números)"},
        {"1122233300018", "CNPJ deve ter 14 dígitos. (Apenas números)"},
        {"11.222.333/0001-8A", "CNPJ deve ter 14 dígitos. (Apenas números)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(documentos::validaCnpj(QString::fromUtf8(c.texto)), QString::fromUtf8(c.erro));
    }
    EXPECT_EQ(documentos::validaCep("01001-000"), "");
    EXPECT_EQ(documentos::validaCep("00999-999"), "CEP inválido !");
    // validaCep accepts this because it drops the hyphen and checks only the 8 digits.
    EXPECT_EQ(documentos::validaCep("0100-1000"), ""); // the hyphen is ignored wherever it is
    EXPECT_EQ(documentos::validaCep("0100100"), "CEP deve ter 8 dígitos. (Apenas números)");
    EXPECT_EQ(documentos::validaCep("01001-   "), "CEP deve ter 8 dígitos. (Apenas números)");
    EXPECT_EQ(documentos::formataCep("01001000"), "01001-000");
}

// The CEP web service setting points at the local HTTP peer, and the CEP timings are set, before
// the window is built and shown.
class Fornecedores : public ::testing::Test {
protected:
    void SetUp() override {
        kolva::test::TestDatabase::instance().reset();
        app = std::make_unique<kolva::test::TestApp>();
        app->app.settings().write(cep::ChaveWebService, QString::fromLatin1(peer.base()));
        cep::setTempos(2000, 1500);
        form = std::make_unique<TfrmFornecedores>();
        form->showForm();
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    // Clears the edit and types from position 0, so masked edits receive keystrokes from the start
    // as a user's typing would.
    void digita(QLineEdit* e, const QString& texto) {
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        e->setCursorPosition(0);
        QTest::keyClicks(e, texto);
    }
    // Resets the window with New and then double-clicks the supplier's row, which loads it for
    // editing. The assert checks that the loaded code is that supplier's.
    void carrega(int cod) {
        form->btNovoClick();
        const int row = form->lista().rowOfKey(cod);
        ASSERT_GE(row, 0);
        const QRect r = form->gridFornecedores->visualRect(form->lista().index(row, 1));
        QTest::mouseClick(form->gridFornecedores->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(form->gridFornecedores->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(form->codCarregado(), cod);
    }

    kolva::test::FakeDialogs dialogs;
    kolva::test::HttpPeer peer;
    std::unique_ptr<kolva::test::TestApp> app;
    std::unique_ptr<TfrmFornecedores> form;
};

// On insert, name, IE and address are stored upper-cased and the e-mail lower-cased. CNPJ, CEP and
// phone keep their mask literals. The empty second phone is stored as its bare mask, "(  )    -
// ". The window then returns to INCLUIR with the count updated and the edits cleared.
TEST_F(Fornecedores, NewSupplierIsStoredWithTheMasksLiteralsAndBlanks) {
    EXPECT_EQ(form->windowTitle(), "Cadastro de Fornecedores");
    EXPECT_EQ(form->StatusBar1->currentMessage(), "Fornecedores Cadastrados: 0");
    digita(form->edCnpj, "11222333000181");
    digita(form->edIE, "isento");
    digita(form->edNome, "d'ouro distribuidora");
    digita(form->edEnd, "rua a");
    digita(form->edCep, "01001000");
    digita(form->edFone, "1133334444");
    digita(form->edEmail, "Compras@DOuro.test");
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList({"Deseja Confirmar a Inclusão?", "Cadastro Realizado com Sucesso"}));
    db::Query q(testDb(), "select * from fornecedores");
    q.exec();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.str("CNPJ"), "11.222.333/0001-81");
    EXPECT_EQ(q.str("IE"), "ISENTO");
    EXPECT_EQ(q.str("NOME"), "D'OURO DISTRIBUIDORA");
    EXPECT_EQ(q.str("END"), "RUA A");
    EXPECT_EQ(q.str("CEP"), "01001-000");
    EXPECT_EQ(q.str("FONE"), "(11)3333-4444");
    EXPECT_EQ(q.str("FONE2"), "(  )    -    ");
    EXPECT_EQ(q.str("EMAIL"), "compras@douro.test");
    EXPECT_EQ(q.str("DEL"), "N");
    EXPECT_EQ(form->Modo, "INCLUIR");
    EXPECT_EQ(form->StatusBar1->currentMessage(), "Fornecedores Cadastrados: 1");
    EXPECT_TRUE(form->edNome->text().isEmpty());

    // Loaded back, the masked edits show what was stored, and an untouched save keeps it.
    carrega(static_cast<int>(q.toInt("COD")));
    // textoGravado gives the text as it is stored, mask literals included, so an untouched save
    // writes back the same values.
    EXPECT_EQ(ui::textoGravado(form->edFone2), "(  )    -    ");
    EXPECT_EQ(ui::textoGravado(form->edCnpj), "11.222.333/0001-81");
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(scalar(testDb(), "select FONE2 from fornecedores").toString(), "(  )    -    ");
    EXPECT_EQ(scalar(testDb(), "select CEP from fornecedores").toString(), "01001-000");
}

// NOME is checked before CNPJ, and each refusal writes nothing. The CNPJ warning has its own
// caption and leaves focus on the CNPJ edit.
TEST_F(Fornecedores, RefusalsBeforeAnyWrite) {
    digita(form->edCnpj, "11222333000182");
    dialogs.expectBox(DialogKind::Warning, "Preencher o campo NOME!");
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Preencher o campo NOME!");
    EXPECT_EQ(dialogs.last().caption, "Cadastro");
    digita(form->edNome, "X");
    dialogs.expectBox(DialogKind::Warning, "CNPJ inválido.");
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "CNPJ inválido.");
    EXPECT_EQ(dialogs.last().caption, "Consulta CPF");
    EXPECT_EQ(dialogs.last().kind, DialogKind::Warning);
    EXPECT_TRUE(form->edCnpj->hasFocus() || QApplication::focusWidget() == nullptr);
    digita(form->edCnpj, "");
    dialogs.expectBox(DialogKind::Warning, "CNPJ não pode ser vazio.");
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "CNPJ não pode ser vazio.");
    EXPECT_EQ(scalar(testDb(), "select count(*) from fornecedores").toInt(), 0);
    // Inserts make no uniqueness test.
    addFornecedor("X", "11.222.333/0001-81");
    digita(form->edCnpj, "11222333000181");
    dialogs.answer(true);
    form->btConfirmar->click();
    // The second X was written even though its CNPJ was already stored.
    EXPECT_EQ(scalar(testDb(), "select count(*) from fornecedores where NOME='X'").toInt(), 2);
}

// On edit, NOME, CNPJ and E-Mail are each checked against other suppliers that are not deleted,
// and only when the value changed. Taking BETA's name, BETA's CNPJ or BETA's e-mail is refused.
// Taking MORTO's values is allowed because MORTO is deleted.
TEST_F(Fornecedores, EditUniquenessAsATable) {
    const int a = addFornecedor("ALFA", "11.222.333/0001-81", "a@x.test");
    addFornecedor("BETA", "11.444.777/0001-61", "b@x.test");
    addFornecedor("MORTO", "11.222.333/0084-09", "m@x.test", "S");
    const int semEmail = addFornecedor("SEM EMAIL", "11.444.777/0001-61", "");
    struct Case {
        const char* nome;
        const char* cnpj;
        const char* email;
        const char* recusa; // empty: asked and written
    } const cases[] = {
        {"BETA", "11222333000181", "a@x.test", "NOME existente no banco de dados!"},
        {"ALFA", "11444777000161", "a@x.test", "CNPJ existente no banco de dados!"},
        {"ALFA", "11222333000181", "b@x.test", "E-Mail existente no banco de dados!"},
        {"MORTO", "11222333008409", "m@x.test", ""}, // deleted suppliers do not count
        {"ALFA", "11222333000181", "a@x.test", ""},  // unchanged values are not tested
        {"ALFA", "11222333000181", "", ""},          // an e-mail cleared is no clash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome + std::string(" ") + c.email);
        // Cleared so that last() refers to this case's dialog.
        dialogs.clear();
        // Restores ALFA's values before each case, since an accepted case has overwritten them.
        db::Query r(testDb(),
                    "update fornecedores set NOME='ALFA', CNPJ='11.222.333/0001-81', EMAIL='a@x.test' "
                    "where COD=:COD");
        r.bind("COD", a).exec();
        carrega(a);
        digita(form->edNome, c.nome);
        digita(form->edCnpj, c.cnpj);
        digita(form->edEmail, c.email);
        // A refusal is a warning with no question asked. Otherwise the confirmation is answered
        // yes and a success message follows.
        if (*c.recusa)
            dialogs.expectBox(DialogKind::Warning, QString::fromUtf8(c.recusa));
        else
            dialogs.answer(true);
        form->btConfirmar->click();
        if (*c.recusa) {
            EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.recusa));
            EXPECT_EQ(dialogs.last().caption, "Alteração de Cadastro");
            EXPECT_EQ(campo(a, "select NOME from fornecedores where COD=:COD"), "ALFA");
        } else {
            EXPECT_EQ(dialogs.last().text, "Dados Atualizados com Sucesso");
            EXPECT_EQ(campo(a, "select NOME from fornecedores where COD=:COD"), c.nome);
            EXPECT_EQ(campo(a, "select EMAIL from fornecedores where COD=:COD"), c.email);
        }
    }
    // A supplier without e-mail keeps none when edited.
    carrega(semEmail);
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Dados Atualizados com Sucesso");
}

// Confirm writes to the supplier loaded by double-click. Moving the list with the search or a
// single click does not change the target, so BETA keeps its name and CNPJ.
TEST_F(Fornecedores, TheLoadedSupplierIsWrittenNotTheRowTheListMovedTo) {
    const int a = addFornecedor("ALFA", "11.222.333/0001-81");
    const int b = addFornecedor("BETA", "11.444.777/0001-61");
    carrega(a);
    digita(form->edNome, "ALFA NOVA");
    // The search and a click move the list to BETA.
    QTest::keyClicks(form->edBuscaEmpresa, "be");
    EXPECT_EQ(form->lista().key(form->gridFornecedores->currentIndex().row()), b);
    QTest::mouseClick(
        form->gridFornecedores->viewport(), Qt::LeftButton, {},
        form->gridFornecedores->visualRect(form->lista().index(form->lista().rowOfKey(b), 1)).center());
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(campo(a, "select NOME from fornecedores where COD=:COD"), "ALFA NOVA");
    EXPECT_EQ(campo(b, "select NOME from fornecedores where COD=:COD"), "BETA");
    EXPECT_EQ(campo(b, "select CNPJ from fornecedores where COD=:COD"), "11.444.777/0001-61");
}

// The CNPJ search only moves the current row and filters nothing. Delete asks about the current
// row. Answering no leaves DEL as "N". Answering yes sets DEL to "S", and the deleted supplier
// leaves the count.
TEST_F(Fornecedores, DeleteIsSoftAndTheSearchesMoveTheList) {
    addFornecedor("ALFA", "11.222.333/0001-81");
    const int b = addFornecedor("BETA", "11.444.777/0001-61");
    form->btNovoClick();
    QTest::keyClicks(form->edBuscaCnpj, "11.444");
    const int row = form->gridFornecedores->currentIndex().row();
    EXPECT_EQ(form->lista().key(row), b);
    EXPECT_EQ(form->lista().rowCount(), 2); // the search filters nothing
    dialogs.answer(false);
    form->btExcluir->click();
    EXPECT_EQ(dialogs.last().text, "Deseja Realmente Excluir o(a) Fornecedor BETA?");
    EXPECT_EQ(campo(b, "select DEL from fornecedores where COD=:COD"), "N");
    form->lista();
    // Puts the current row back on BETA before the second delete.
    form->gridFornecedores->setCurrentIndex(form->lista().index(form->lista().rowOfKey(b), 1));
    dialogs.answer(true);
    form->btExcluir->click();
    EXPECT_EQ(dialogs.last().text, "Deletado com Sucesso");
    EXPECT_EQ(campo(b, "select DEL from fornecedores where COD=:COD"), "S");
    EXPECT_EQ(form->StatusBar1->currentMessage(), "Fornecedores Cadastrados: 1");
}

// The lookup is a form-encoded POST, and its body is exactly "&cep=01001000&&formato=xml". The
// reply's ISO-8859-1 text is upper-cased into the fields. The address joins tipo_logradouro and
// logradouro with a blank: "Praça" and "da Sé" give "PRAÇA DA SÉ". The number edit is untouched
// and nothing is stored.
TEST_F(Fornecedores, CepWebServiceRequestAndReply) {
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<webservicecep><resultado>1</resultado>"
        "<uf>SP</uf><cidade>S\xe3o Paulo</cidade><bairro>S\xe9</bairro>"
        "<tipo_logradouro>Pra\xe7\x61</tipo_logradouro><logradouro>da S\xe9</logradouro>"
        "</webservicecep>";
    peer.reply(200, xml, "text/xml");
    digita(form->edCep, "01001000");
    digita(form->edNum, "10");
    form->btConsultaCep->click();
    EXPECT_TRUE(dialogs.shown().empty());
    ASSERT_EQ(peer.requests().size(), 1);
    const QByteArray req = peer.requests().first();
    EXPECT_TRUE(req.startsWith("POST /web_cep.php? HTTP/1.1\r\n")) << req.constData();
    EXPECT_TRUE(req.contains("\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV2\r\n"));
    EXPECT_TRUE(req.contains("\r\nAccept: text/html, */*\r\n"));
    EXPECT_TRUE(req.contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
    EXPECT_TRUE(req.endsWith("\r\n\r\n&cep=01001000&&formato=xml")) << req.constData();
    EXPECT_EQ(form->edEnd->text(), QString::fromUtf8("PRAÇA DA SÉ"));
    EXPECT_EQ(form->edBairro->text(), QString::fromUtf8("SÉ"));
    EXPECT_EQ(form->edCidade->text(), QString::fromUtf8("SÃO PAULO"));
    EXPECT_EQ(form->edUF->text(), "SP");
    EXPECT_EQ(form->edNum->text(), "10");
    EXPECT_EQ(scalar(testDb(), "select count(*) from fornecedores").toInt(), 0);

    // Without a declaration the bytes are still read as ISO-8859-1; missing elements are empty.
    peer.reply(200, "<r><cidade>Bras\xedlia</cidade><uf>DF</uf></r>", "text/xml");
    form->btConsultaCep->click();
    EXPECT_EQ(form->edCidade->text(), QString::fromUtf8("BRASÍLIA"));
    // With neither address part present, the join leaves just the blank between them.
    EXPECT_EQ(form->edEnd->text(), " ");
    EXPECT_EQ(form->edBairro->text(), "");
}

// A CEP with the wrong length or an invalid value is refused before any connection. The peer
// counts none.
TEST_F(Fornecedores, CepFailuresKeepTheEditsAndAnInvalidCodeNeverConnects) {
    digita(form->edEnd, "RUA VELHA");
    digita(form->edCep, "0099");
    dialogs.expectBox(DialogKind::Warning, "CEP deve ter 8 dígitos. (Apenas números)");
    form->btConsultaCep->click();
    EXPECT_EQ(dialogs.last().text, "CEP deve ter 8 dígitos. (Apenas números)");
    EXPECT_EQ(dialogs.last().caption, "Consulta CEP");
    digita(form->edCep, "00999999");
    dialogs.expectBox(DialogKind::Warning, "CEP inválido !");
    form->btConsultaCep->click();
    EXPECT_EQ(dialogs.last().text, "CEP inválido !");
    EXPECT_EQ(peer.connections(), 0);

    digita(form->edCep, "01001000");
    // Every network failure ends in the same single warning and leaves the address as typed.
    const auto falha = [&](const char* trace) {
        SCOPED_TRACE(trace);
        dialogs.clear();
        dialogs.expectBox(DialogKind::Warning, "CEP incorreto, ou problema ao consultar na internet");
        form->btConsultaCep->click();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.last().text, "CEP incorreto, ou problema ao consultar na internet");
        EXPECT_EQ(dialogs.last().caption, "Consulta CEP");
        EXPECT_EQ(dialogs.last().kind, DialogKind::Warning);
        EXPECT_EQ(form->edEnd->text(), "RUA VELHA");
    };
    // A 500 status, a body that is not XML, a connection closed without answer, a stalled reply
    // and a refused connection all take that same path.
    peer.reply(500, "<erro/>");
    falha("500");
    peer.reply(200, "isto não é xml");
    falha("not xml");
    peer.closeWithoutAnswer();
    falha("closed");
    peer.stall();
    falha("stall");
    app->app.settings().write(cep::ChaveWebService, QStringLiteral("http://127.0.0.1:1"));
    falha("refused");
}

} // namespace
