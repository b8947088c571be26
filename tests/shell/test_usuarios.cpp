// The users register: adding (with the permission row), editing after the current password,
// photos, duplicate checks and the soft delete, through the window's handlers.
#include "kolva/platform/db/query.h"
#include "kolva/shell/TfrmUsuarios.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_app.h"
#include "tests/support/testdb.h"
#include "tests/support/watching_dialogs.h"
#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolva;
using kolva::test::scalar;
using kolva::test::testDb;
using kolva::ui::DialogKind;

namespace {

// Inserts a user row straight into senhas, without going through the window, and returns its COD.
// COMISSAO is always 1 and DESCMAX always 5, which is why the edit test expects the edits to show
// "1" and "5". No permissoes row is written here, unlike an inclusion made through the form.
int addUser(const QString& nome, const QString& login, const QString& senha, const QString& nivel,
            const QString& del = QStringLiteral("N"), const QByteArray& image = {}) {
    db::Query q(testDb(), "insert into senhas (NOME, LOGIN, SENHA, NIVEL, COMISSAO, DESCMAX, DEL, IMAGE) "
                          "values (:NOME, :LOGIN, :SENHA, :NIVEL, 1, 5, :DEL, :IMAGE)");
    q.bind("NOME", nome).bind("LOGIN", login).bind("SENHA", senha).bind("NIVEL", nivel).bind("DEL", del);
    // An empty picture is bound as a null QVariant of byte-array type rather than as an empty
    // blob, so the column holds NULL, not zero bytes.
    q.bind("IMAGE", image.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(image)).exec();
    return static_cast<int>(q.lastInsertId());
}

// Reads one value for one user: the query must use the :COD placeholder, which is bound to the
// given code.
QVariant field(const db::Sql& sql, int cod) {
    return scalar(testDb(), sql, {{"COD", cod}});
}

// Pictures are compared by digest, which keeps failure output short.
QString digest(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// Encodes a 48x48 image of one solid colour as PNG bytes. Different colours give different bytes
// and so different digests, which lets the photo tests tell each user's picture apart.
QByteArray png(const QColor& color) {
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class Usuarios : public ::testing::Test {
protected:
    // Every test starts from the reset database, a fresh application and a shown window. The reset
    // leaves one user and one permission row, so the tests expect counts of 1 after a refused
    // save, and a newly added user at list row 1.
    void SetUp() override {
        kolva::test::TestDatabase::instance().reset();
        app = std::make_unique<kolva::test::TestApp>();
        form = std::make_unique<TfrmUsuarios>();
        form->showForm();
    }
    // Asks the fake dialogs to check that what the test queued for them was used.
    void TearDown() override { dialogs.expectAllUsed(); }

    // ASSERT_GE only returns from this helper, not from the calling test, so after a missing COD
    // the caller goes on with the old selection.
    void selectRowOf(int cod) {
        const int row = form->model().rowOfCod(cod);
        ASSERT_GE(row, 0);
        form->DBGrid1->setCurrentIndex(form->model().index(row, 0));
    }
    // The level text must match the combo's item text. The default selects the administrator
    // level.
    void fill(const QString& nome, const QString& comissao, const QString& login, const QString& senha,
              const QString& nivel = QStringLiteral("ADMINSTRADOR")) {
        form->edNome->setText(nome);
        form->edComissao->setText(comissao);
        form->edLogin->setText(login);
        form->edSenha->setText(senha);
        form->cbNivel->setCurrentText(nivel);
    }
    int count(const db::Sql& sql) { return scalar(testDb(), sql).toInt(); }
    // Writes the bytes into the fixture's temporary directory and returns the path that the fake
    // file dialog will hand to the window.
    QString writePng(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // Declared before app and form, so the fake dialogs are built first and destroyed last, after
    // the window that uses them.
    kolva::test::FakeDialogs dialogs;
    std::unique_ptr<kolva::test::TestApp> app;
    std::unique_ptr<TfrmUsuarios> form;
    QTemporaryDir dir;
};

TEST_F(Usuarios, AddingAUserWritesItsRowAndAnEmptyPermissionRowForTheReturnedCod) {
    struct Case {
        const char* lista;
        const char* nivel;
    };
    // Each combo text must be stored as its short code: ADMINSTRADOR becomes ADMIN, and
    // FUNCIONARIO becomes FUNC.
    for (const Case c : {Case{"ADMINSTRADOR", "ADMIN"}, Case{"FUNCIONARIO", "FUNC"}}) {
        SCOPED_TRACE(c.lista);
        // Gives each pass its own login, for example "ADMIN" becomes "ADMX" and "FUNC" becomes
        // "FUNX". This keeps the second pass from being refused as a duplicate of the first.
        const QString login = QString::fromLatin1(c.nivel).left(3) + "X";
        // The commission is typed with a decimal comma: "2,5" must be stored as 2.5.
        fill(QString("NOME ") + c.lista, "2,5", login, "S3NHA", QString::fromLatin1(c.lista));
        form->edDescMax->setText("10");
        dialogs.answer(true);
        form->btConfirmar->click();

        // The question comes second to last, and the success message comes after it.
        EXPECT_EQ(dialogs.shown().at(dialogs.shown().size() - 2).text, "Deseja Confirmar a Inclusão?");
        EXPECT_EQ(dialogs.last().kind, DialogKind::Plain);
        EXPECT_EQ(dialogs.last().text, "Cadastro Incluso com Sucesso");
        const int cod = scalar(testDb(), "select COD from senhas where LOGIN=:L", {{"L", login}}).toInt();
        ASSERT_GT(cod, 0);
        EXPECT_EQ(field("select NIVEL from senhas where COD=:COD", cod).toString(), c.nivel);
        EXPECT_EQ(field("select DEL from senhas where COD=:COD", cod).toString(), "N");
        EXPECT_EQ(field("select SENHA from senhas where COD=:COD", cod).toString(), "S3NHA");
        EXPECT_DOUBLE_EQ(field("select COMISSAO from senhas where COD=:COD", cod).toDouble(), 2.5);
        EXPECT_DOUBLE_EQ(field("select DESCMAX from senhas where COD=:COD", cod).toDouble(), 10);
        // No photo chosen: the placeholder picture.
        EXPECT_EQ(digest(field("select IMAGE from senhas where COD=:COD", cod).toByteArray()),
                  digest(usuarios::fotoPadrao()));
        // Exactly one permission row is written for the returned COD, with CADASTRO left NULL.
        EXPECT_EQ(field("select count(*) from permissoes where CODUSU=:COD", cod).toInt(), 1);
        EXPECT_TRUE(field("select CADASTRO from permissoes where CODUSU=:COD", cod).isNull());
        // Back to a new entry, the new user listed.
        EXPECT_EQ(form->Modo, "INCLUSAO");
        EXPECT_TRUE(form->edNome->text().isEmpty());
        EXPECT_TRUE(form->edLogin->text().isEmpty());
        EXPECT_GE(form->model().rowOfCod(cod), 0);
    }
}

// fill leaves edDescMax untouched, so on the fresh window the discount is empty when confirmed.
TEST_F(Usuarios, AnEmptyDiscountIsStoredAsNull) {
    fill("ANA", "0", "ANA", "1");
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_TRUE(scalar(testDb(), "select DESCMAX from senhas where LOGIN='ANA'").isNull());
}

TEST_F(Usuarios, TheUserAndItsPermissionRowAreWrittenTogetherOrNotAtAll) {
    // With permissoes gone, only the second insert can fail. The user row must then not remain, so
    // both writes have to succeed or fail as one.
    testDb().execute("rename table permissoes to permissoes_fora");
    fill("ANA", "0", "ANA", "1");
    dialogs.answer(true);
    dialogs.expectBox(DialogKind::Error);
    form->btConfirmar->click();
    testDb().execute("rename table permissoes_fora to permissoes");
    EXPECT_TRUE(dialogs.last().text.contains("permissoes")) << dialogs.last().text.toStdString();
    EXPECT_EQ(count("select count(*) from senhas where LOGIN='ANA'"), 0);
}

TEST_F(Usuarios, ANameOrLoginAlreadyUsedIsRefusedEvenByADeletedUser) {
    // The existing user is marked deleted ("S"), yet its name and login must still block a new
    // user.
    addUser("JOSE DA SILVA", "JOSE", "1", "FUNC", "S");
    // Called after a direct insert so that the window reloads its list.
    form->btNovoClick();
    struct Case {
        const char* nome;
        const char* login;
        const char* text;
    };
    for (const Case c : {Case{"JOSE DA SILVA", "OUTRO", "NOME existente no banco de dados!"},
                         Case{"OUTRO NOME", "JOSE", "LOGIN existente no banco de dados!"}}) {
        SCOPED_TRACE(c.text);
        fill(c.nome, "1", c.login, "2");
        dialogs.expectBox(DialogKind::Warning, c.text);
        form->btConfirmar->click();
        EXPECT_EQ(dialogs.last().caption, "Cadastro");
        EXPECT_EQ(dialogs.last().text, c.text);
        // Two rows means the seeded user and JOSE, with nothing added.
        EXPECT_EQ(count("select count(*) from senhas"), 2);
    }
}

TEST_F(Usuarios, RequiredFieldsAndNumbersAreCheckedBeforeAnythingIsAsked) {
    struct Case {
        const char* nome;
        const char* comissao;
        const char* login;
        const char* senha;
        DialogKind kind;
        const char* text;
    };
    // Any blank or whitespace-only field gives a plain message. A commission that is not a number
    // gives an error that quotes it. Since the decimal separator is a comma, "1.5" is refused just
    // like "DEZ".
    const Case cases[] = {
        {"   ", "1", "A", "B", DialogKind::Plain, "Preencha Todos os Campos!"},
        {"ANA", "", "A", "B", DialogKind::Plain, "Preencha Todos os Campos!"},
        {"ANA", "1", "", "B", DialogKind::Plain, "Preencha Todos os Campos!"},
        {"ANA", "1", "A", "", DialogKind::Plain, "Preencha Todos os Campos!"},
        {"ANA", "DEZ", "A", "B", DialogKind::Error, "'DEZ' não é um valor numérico válido."},
        {"ANA", "1.5", "A", "B", DialogKind::Error, "'1.5' não é um valor numérico válido."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nome) + "|" + c.comissao + "|" + c.login + "|" + c.senha);
        fill(c.nome, c.comissao, c.login, c.senha);
        // Only the error boxes are announced to the fake dialogs beforehand; the plain "fill
        // everything" message is checked afterwards.
        if (c.kind == DialogKind::Error) dialogs.expectBox(c.kind, c.text);
        form->btConfirmar->click();
        EXPECT_EQ(dialogs.last().kind, c.kind);
        EXPECT_EQ(dialogs.last().text, c.text);
        EXPECT_EQ(count("select count(*) from senhas"), 1);
    }
    // A discount that is not a number is refused the same way.
    fill("ANA", "1", "A", "B");
    form->edDescMax->setText("X");
    dialogs.expectBox(DialogKind::Error, "'X' não é um valor numérico válido.");
    form->btConfirmar->click();
    EXPECT_EQ(count("select count(*) from senhas"), 1);
}

TEST_F(Usuarios, CancellingTheInclusionWritesNothing) {
    fill("ANA", "1", "ANA", "2");
    dialogs.answer(false);
    form->btConfirmar->click();
    EXPECT_EQ(count("select count(*) from senhas"), 1);
    // The counts stay at the seeded user and its permission row.
    EXPECT_EQ(count("select count(*) from permissoes"), 1);
}

TEST_F(Usuarios, EditingNeedsTheCurrentPasswordAndWritesTheTypedNewOne) {
    const int cod = addUser("MARIA", "MARIA", "VELHA", "FUNC");
    form->btNovoClick();
    selectRowOf(cod);
    form->btEditarClick();
    EXPECT_EQ(form->Modo, "ALTERACAO");
    // Editar shows the current-password edit and relabels the password edit and the button. It
    // loads the selected user's values into the edits.
    EXPECT_TRUE(form->edSenhaAtual->isVisibleTo(form.get()));
    EXPECT_EQ(form->lbSenha->text(), "Nova Senha:");
    EXPECT_EQ(form->btConfirmar->text(), "Confirmar Alteração");
    EXPECT_EQ(form->edNome->text(), "MARIA");
    EXPECT_EQ(form->edComissao->text(), "1");
    EXPECT_EQ(form->edDescMax->text(), "5");
    EXPECT_EQ(form->cbNivel->currentText(), "FUNCIONARIO");

    form->edSenha->setText("NOVA");
    // VELHA is stored in capitals, so "velha" must not match: the comparison is case-sensitive.
    form->edSenhaAtual->setText("velha"); // letter case counts
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().kind, DialogKind::Plain);
    EXPECT_EQ(dialogs.last().text, "Senha Atual Inválida!");
    // A refused current password leaves the stored password as it was.
    EXPECT_EQ(field("select SENHA from senhas where COD=:COD", cod).toString(), "VELHA");

    // Name and login unchanged: the existence tests (which would find the user itself) are skipped.
    form->edSenhaAtual->setText("VELHA");
    form->cbNivel->setCurrentText("ADMINSTRADOR");
    // "3,25" must be stored as 3.25, the same comma rule as in inclusion.
    form->edComissao->setText("3,25");
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.shown().at(dialogs.shown().size() - 2).text, "Deseja Confirmar a Alteração?");
    EXPECT_EQ(dialogs.last().text, "Dados Alterados com Sucesso");
    EXPECT_EQ(field("select SENHA from senhas where COD=:COD", cod).toString(), "NOVA");
    EXPECT_EQ(field("select NIVEL from senhas where COD=:COD", cod).toString(), "ADMIN");
    EXPECT_DOUBLE_EQ(field("select COMISSAO from senhas where COD=:COD", cod).toDouble(), 3.25);
    // After a successful edit the window returns to inclusion mode and hides the current-password
    // edit again.
    EXPECT_EQ(form->Modo, "INCLUSAO");
    EXPECT_FALSE(form->edSenhaAtual->isVisibleTo(form.get()));
    EXPECT_EQ(form->lbSenha->text(), "Senha:");
}

TEST_F(Usuarios, ADoubleClickOnTheGridEditsThatUser) {
    addUser("ANA", "ANA", "A1", "FUNC");
    form->btNovoClick();
    // The resize, and the zero wait that lets the event loop lay out the window, give the grid
    // real cell rectangles, so visualRect points at row 1. That row is ANA, since row 0 is the
    // seeded user.
    form->resize(600, 500);
    QTest::qWait(0);
    const QRect cell = form->DBGrid1->visualRect(form->model().index(1, 0));
    // The single click selects the row first, and the double click then starts the edit.
    QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(form->Modo, "ALTERACAO");
    EXPECT_EQ(form->edLogin->text(), "ANA");
}

TEST_F(Usuarios, AChangedNameOrLoginThatExistsIsRefusedWhenEditing) {
    // JOAO is deleted but still blocks both its name and its login when MARIA is renamed.
    addUser("JOAO", "JOAO", "1", "FUNC", "S");
    const int cod = addUser("MARIA", "MARIA", "2", "FUNC");
    form->btNovoClick();
    for (const auto& [campo, texto] : {std::pair{form->edNome, "NOME existente no banco de dados!"},
                                       std::pair{form->edLogin, "LOGIN existente no banco de dados!"}}) {
        SCOPED_TRACE(texto);
        // Each pass starts again with Editar, which reloads MARIA's values. Without it, the name
        // set to JOAO in the first pass would still be there and trigger the name check in the
        // second.
        selectRowOf(cod);
        form->btEditarClick();
        form->edSenha->setText("3");
        form->edSenhaAtual->setText("2");
        campo->setText("JOAO");
        dialogs.expectBox(DialogKind::Warning, texto);
        form->btConfirmar->click();
        // The caption for edits differs from the "Cadastro" caption used for inclusions.
        EXPECT_EQ(dialogs.last().caption, "Alteração de Cadastro");
        EXPECT_EQ(dialogs.last().text, texto);
        EXPECT_EQ(field("select concat(NOME,'/',LOGIN,'/',SENHA) from senhas where COD=:COD", cod).toString(),
                  "MARIA/MARIA/2");
    }
}

TEST_F(Usuarios, AnEditWritesTheUserLoadedByEditarEvenAfterTheGridMoved) {
    const int a = addUser("ANA", "ANA", "A1", "FUNC");
    const int b = addUser("BRUNO", "BRUNO", "B1", "FUNC");
    form->btNovoClick();
    selectRowOf(a);
    form->btEditarClick();
    // Moving the grid after Editar must not change the target: the save writes to ANA, and BRUNO
    // keeps its values.
    selectRowOf(b);
    form->edNome->setText("ANA MARIA");
    form->edSenha->setText("A2");
    form->edSenhaAtual->setText("A1");
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Dados Alterados com Sucesso");
    EXPECT_EQ(field("select concat(NOME,'/',SENHA) from senhas where COD=:COD", a).toString(),
              "ANA MARIA/A2");
    EXPECT_EQ(field("select concat(NOME,'/',SENHA) from senhas where COD=:COD", b).toString(), "BRUNO/B1");
}

TEST_F(Usuarios, AChosenPhotoIsStoredOnlyOnTheUserItWasChosenFor) {
    const QByteArray fotoB = png(Qt::blue);
    const int a = addUser("ANA", "ANA", "A1", "FUNC");
    const int b = addUser("BRUNO", "BRUNO", "B1", "FUNC", "N", fotoB);
    const QByteArray fotoA = png(Qt::red);
    const QString arquivoA = writePng("ana.png", fotoA);
    form->btNovoClick();

    // Chosen and saved for A.
    selectRowOf(a);
    form->btEditarClick();
    // Queues the path that the fake open-file dialog returns on the next Foto click.
    dialogs.nextFile(arquivoA);
    form->btFotoClick();
    form->edSenha->setText("A1");
    form->edSenhaAtual->setText("A1");
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(digest(field("select IMAGE from senhas where COD=:COD", a).toByteArray()), digest(fotoA));

    // Then B edited: its picture stays.
    selectRowOf(b);
    form->btEditarClick();
    form->edSenha->setText("B1");
    form->edSenhaAtual->setText("B1");
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "Dados Alterados com Sucesso");
    EXPECT_EQ(digest(field("select IMAGE from senhas where COD=:COD", b).toByteArray()), digest(fotoB));

    // Chosen while A is selected, then the selection moves to B: forgotten.
    selectRowOf(a);
    dialogs.nextFile(arquivoA);
    form->btFotoClick();
    selectRowOf(b);
    form->btEditarClick();
    form->edSenha->setText("B1");
    form->edSenhaAtual->setText("B1");
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(digest(field("select IMAGE from senhas where COD=:COD", b).toByteArray()), digest(fotoB));

    // Chosen, then "Novo": a new user gets the placeholder, not that photo.
    dialogs.nextFile(arquivoA);
    form->btFotoClick();
    form->btNovoClick();
    fill("CARLA", "0", "CARLA", "C1");
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(digest(scalar(testDb(), "select IMAGE from senhas where LOGIN='CARLA'").toByteArray()),
              digest(usuarios::fotoPadrao()));
}

TEST_F(Usuarios, ANewUserGetsThePhotoChosenForIt) {
    const QByteArray foto = png(Qt::green);
    const QString arquivo = writePng("nova.png", foto);
    form->btNovoClick();
    fill("DORA", "0", "DORA", "D1");
    dialogs.nextFile(arquivo);
    form->btFotoClick();
    // The chosen picture is shown in the window before anything is saved.
    EXPECT_FALSE(form->imgUsuario->pixmap().isNull());
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(digest(scalar(testDb(), "select IMAGE from senhas where LOGIN='DORA'").toByteArray()),
              digest(foto));
}

TEST_F(Usuarios, AFileThatIsNotAPngIsNotTaken) {
    // The name ends in .png but the bytes are text. The check must go by content, and the new user
    // then gets the placeholder picture.
    const QString arquivo = writePng("texto.png", "isto nao e uma imagem");
    dialogs.nextFile(arquivo);
    form->btFotoClick();
    EXPECT_EQ(dialogs.last().text, "O arquivo escolhido não é uma imagem PNG válida!");
    fill("DORA", "0", "DORA", "D1");
    dialogs.answer(true);
    form->btConfirmar->click();
    EXPECT_EQ(digest(scalar(testDb(), "select IMAGE from senhas where LOGIN='DORA'").toByteArray()),
              digest(usuarios::fotoPadrao()));
}

TEST_F(Usuarios, DeletingMarksTheSelectedUserAndKeepsItsPermissionRow) {
    const int a = addUser("ANA", "ANA", "A1", "FUNC");
    // 2 is the COD of the first user added after the reset; the permission-row check for a below
    // only holds if that is so.
    testDb().execute("insert into permissoes (CODUSU, CADASTRO) values (2, 'S')");
    form->btNovoClick();
    selectRowOf(a);
    // Answering no to the question must leave the user undeleted.
    dialogs.answer(false);
    form->btExcluirClick();
    EXPECT_EQ(field("select DEL from senhas where COD=:COD", a).toString(), "N");

    dialogs.answer(true);
    form->btExcluirClick();
    EXPECT_EQ(dialogs.shown().at(dialogs.shown().size() - 2).text, "Deseja Realmente Excluir?");
    EXPECT_EQ(dialogs.last().kind, DialogKind::Plain);
    EXPECT_EQ(dialogs.last().text, "Dados Excluidos com Sucesso");
    // Excluir only marks DEL as "S". The permission row stays, and the user leaves the list.
    EXPECT_EQ(field("select DEL from senhas where COD=:COD", a).toString(), "S");
    EXPECT_EQ(field("select count(*) from permissoes where CODUSU=:COD", a).toInt(), 1);
    EXPECT_EQ(form->model().rowOfCod(a), -1);
}

TEST_F(Usuarios, TheListShowsLiveUsersAndTheStatusBarTheirNumber) {
    addUser("ANA", "ANA", "A1", "FUNC");
    // VELHO is marked deleted, so the list and the total count only the seeded user and ANA.
    addUser("VELHO", "VELHO", "V1", "FUNC", "S");
    form->btNovoClick();
    ASSERT_EQ(form->model().rowCount(), 2);
    EXPECT_EQ(form->model().index(1, usuarios::UsuariosModel::colNome).data().toString(), "ANA");
    // A commission stored as 1 is shown as "1".
    EXPECT_EQ(form->model().index(1, usuarios::UsuariosModel::colComissao).data().toString(), "1");
    form->MostraTotalCadastrado();
    EXPECT_EQ(form->StatusBar1->currentMessage(), "Total Cadastrado(a)s: 2");
}

TEST_F(Usuarios, TypedLettersBecomeCapitalsAndEditsKeepToTheColumnWidths) {
    form->edLogin->setFocus();
    // The letters are turned into capitals as they are typed. Eleven characters are typed and ten
    // are kept, so the login edit's limit is ten.
    QTest::keyClicks(form->edLogin, "ana.souza.x");
    EXPECT_EQ(form->edLogin->text(), "ANA.SOUZA.");
    EXPECT_EQ(form->edNome->maxLength(), 50);
    EXPECT_EQ(form->edSenha->maxLength(), 50);
}

} // namespace

TEST_F(Usuarios, AUserGoneSinceItWasListedIsReportedWithoutSuccess) {
    const int a = addUser("ANA", "ANA", "A1", "FUNC");
    form->btNovoClick();
    selectRowOf(a);
    // The row is removed from the database after the list was loaded, so Excluir targets a user
    // that no longer exists. It must report an error, not the success message.
    testDb().execute("delete from senhas where LOGIN='ANA'");
    dialogs.answer(true);
    dialogs.expectBox(DialogKind::Error);
    form->btExcluir->click();
    EXPECT_TRUE(dialogs.last().text.contains("não existe mais")) << dialogs.last().text.toStdString();
    EXPECT_FALSE(dialogs.texts().contains("Dados Excluidos com Sucesso"));
}

TEST_F(Usuarios, SuccessMessagesComeOverTheWindowAlreadyShowingTheNewState) {
    // What the window shows: the mode, the name edit and the names listed.
    const auto state = [this] {
        QStringList names;
        for (int r = 0; r < form->model().rowCount(); ++r)
            names << form->model().linha(r).nome;
        return form->Modo + "|" + form->edNome->text() + "|" + names.join(',');
    };
    {
        test::WatchingDialogs watching(dialogs, state);
        fill("CARLA", "1", "CARLA", "C1");
        watching.answer(true);
        form->btConfirmar->click();
        ASSERT_EQ(watching.last().text, "Cadastro Incluso com Sucesso");
        // By the time the success message appears, the window is back in inclusion mode with an
        // empty name and the reloaded list.
        EXPECT_EQ(watching.seen().last(), "INCLUSAO||ADMINISTRADOR,CARLA");
    }
    {
        const int carla = scalar(testDb(), "select COD from senhas where LOGIN='CARLA'").toInt();
        test::WatchingDialogs watching(dialogs, state);
        selectRowOf(carla);
        form->btEditarClick();
        form->edNome->setText("CARLA D'ÁVILA");
        form->edSenha->setText("C2");
        form->edSenhaAtual->setText("C1");
        watching.answer(true);
        form->btConfirmar->click();
        ASSERT_EQ(watching.last().text, "Dados Alterados com Sucesso");
        EXPECT_EQ(watching.seen().last(), "INCLUSAO||ADMINISTRADOR,CARLA D'ÁVILA");
        // After the edit succeeds, the current-password edit is hidden again.
        EXPECT_FALSE(form->edSenhaAtual->isVisible());
    }
}

TEST_F(Usuarios, ALoginTakenByAnotherStationWhileTheQuestionWasOpenIsRefused) {
    fill("CARLA", "1", "CARLA", "C1");
    // While the user reads "Deseja Confirmar a Inclusão?", another station adds the same login.
    int opened = 0;
    // The first dialog that opens is the confirmation question. While it is open, another CARLA
    // login is inserted, so the duplicate check has to run again after the answer, not only before
    // the question.
    test::WatchingDialogs watching(dialogs, [&opened] {
        if (opened++ == 0) addUser("OUTRA CARLA", "CARLA", "X", "FUNC");
        return QString();
    });
    watching.answer(true);
    watching.expectBox(DialogKind::Warning, "LOGIN existente no banco de dados!");
    form->btConfirmar->click();
    EXPECT_EQ(watching.last().caption, "Cadastro");
    EXPECT_EQ(watching.last().text, "LOGIN existente no banco de dados!");
    EXPECT_EQ(count("select count(*) from senhas where LOGIN='CARLA'"), 1);
    // The refusal leaves the typed values in place and writes only the other station's row.
    EXPECT_EQ(form->edNome->text(), "CARLA") << "the typed data stays for a correction";
}
