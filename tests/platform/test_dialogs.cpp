// The scripted dialogs that every window test runs with: a handler that fails inside its
// guard fails the test unless the test declared the box.
#include "tests/support/fake_dialogs.h"
#include "tests/support/testdb.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <future>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace kolva;
using ui::DialogKind;

namespace {
void failingHandler() {
    ui::guarded([] { throw std::runtime_error("falhou"); });
}
} // namespace

TEST(ScriptedDialogs, AnErrorOrWarningBoxThatTheTestDidNotDeclareFailsIt) {
    EXPECT_NONFATAL_FAILURE(
        {
            test::FakeDialogs dialogs;
            failingHandler();
        },
        "unexpected error box");
    EXPECT_NONFATAL_FAILURE(
        {
            test::FakeDialogs dialogs;
            ui::dialogs().warning("Cadastro", "Aviso");
        },
        "unexpected warning box: [Cadastro] Aviso");
}

TEST(ScriptedDialogs, ADeclaredBoxPassesAndOneNeverShownFails) {
    {
        test::FakeDialogs dialogs;
        dialogs.expectBox(DialogKind::Error, "falhou");
        dialogs.expectBox(DialogKind::Warning);
        failingHandler();
        ui::dialogs().warning("Cadastro", "qualquer texto");
        ui::dialogs().information("Cadastro", "informações passam sem declarar");
        EXPECT_EQ(dialogs.shown().size(), 3u);
    }
    EXPECT_NONFATAL_FAILURE(
        {
            test::FakeDialogs dialogs;
            dialogs.expectBox(DialogKind::Warning, "Senha Inválida!");
        },
        "expected box not shown: Senha Inválida!");
}

// Nothing waits for a person while this thread holds a transaction open; another thread's (another
// station's) transaction does not count.
TEST(ScriptedDialogs, ABoxOrWindowShownWhileThisThreadHoldsATransactionFailsTheTest) {
    test::FakeDialogs dialogs;
    EXPECT_NONFATAL_FAILURE(
        {
            db::Transaction t(test::testDb());
            ui::dialogs().information("Cadastro", "Gravado");
        },
        "box shown inside an open transaction: [Cadastro] Gravado");
    EXPECT_NONFATAL_FAILURE(
        {
            db::Transaction outer(test::testDb());
            {
                db::Transaction inner(test::testDb());
                inner.commit();
            }
            dialogs.answer(true);
            ui::dialogs().question("Excluir", "Confirma?");
        },
        "box shown inside an open transaction: [Excluir] Confirma?");
    EXPECT_NONFATAL_FAILURE(
        {
            db::Transaction t(test::testDb());
            QDialog janela;
            janela.setWindowTitle("Janela");
            dialogs.onModal([](QDialog&) { return int(QDialog::Accepted); });
            ui::dialogs().execModal(janela);
        },
        "modal window shown inside an open transaction: [Janela]");

    {
        db::Transaction t(test::testDb());
        t.commit();
    }
    { db::Transaction undone(test::testDb()); }
    ui::dialogs().information("Cadastro", "Depois do commit e do rollback");

    std::promise<void> aberta, termina;
    std::thread outraEstacao([&] {
        const std::unique_ptr<db::Connection> c = test::TestDatabase::instance().openAnother("outraEstacao");
        db::Transaction t(*c);
        aberta.set_value();
        termina.get_future().wait();
    });
    aberta.get_future().wait();
    ui::dialogs().information("Cadastro", "Com a outra estação em transação");
    termina.set_value();
    outraEstacao.join();
    EXPECT_EQ(dialogs.shown().size(), 4u); // three boxes and the question
}

// The program's own message boxes, shown for real (offscreen) and answered from a timer.
namespace {
struct ShownBox {
    int width = 0;
    bool staysOnTop = false;
};

// Shows the box and notes how it looked before answering it with its default button.
ShownBox showBox(const ui::DialogRequest& request) {
    ShownBox seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->frameGeometry().width(), box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
        box->defaultButton() ? box->defaultButton()->click() : box->buttons().first()->click();
    });
    ui::QtDialogs().show(request);
    return seen;
}
} // namespace

TEST(MessageBoxes, AreWideEnoughForTheirWholeTitleBesideTheTitleBarButtons) {
    // Short texts under long captions: the box is sized by its title, drawn bold by the window
    // manager, with room for the icon and the buttons of its title bar.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics titleFont(bold);
    const std::vector<ui::DialogRequest> boxes = {
        {DialogKind::Warning, "Verifica Usuário", "Senha Inválida!"},
        {DialogKind::Information, "Livro Caixa", "Ok"},
        {DialogKind::Warning, "Alterar Quantidade!", "Valor inválido"},
        {DialogKind::Question, "Quantidade Produto", "Sim?"},
        {DialogKind::Error, "Sair Caixa", "Não"},
        {DialogKind::Plain, "", "Ok"},
        {DialogKind::Confirm, "", "Ok"},
    };
    for (const ui::DialogRequest& r : boxes) {
        const QString title = r.kind == DialogKind::Confirm ? QStringLiteral("Confirmação")
                              : r.caption.isEmpty()         ? QApplication::applicationDisplayName()
                                                            : r.caption;
        EXPECT_GE(showBox(r).width, titleFont.horizontalAdvance(title) + 100) << title.toStdString();
    }
}

TEST(MessageBoxes, StayInFrontOfEveryWindowWhileTheyWait) {
    // Even with no window of the program up (a second copy's box in front of the first one's
    // login form, which stays on top).
    EXPECT_TRUE(showBox({DialogKind::Warning, "Sistema Kolva", "Já está aberto"}).staysOnTop);
}

// The file dialog's list names types and writes dates in Portuguese (a folder is "Pasta", a date
// dd/mm/yyyy), whatever the machine's locale; the program's own locale is left as it was.
TEST(FileDialogs, ListTypesAndDatesInPortuguese) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("fotos"));
    QFile foto(dir.filePath("cliente.png"));
    ASSERT_TRUE(foto.open(QIODevice::WriteOnly));
    foto.write("png");
    foto.flush();
    const QDateTime quando(QDate(2017, 8, 3), QTime(14, 5));
    ASSERT_TRUE(foto.setFileTime(quando, QFileDevice::FileModificationTime));
    foto.close();
    const QString antes = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QLocale localeAntes;

    QMap<QString, QStringList> linhas;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* lista = dialog->findChild<QTreeView*>();
        ASSERT_NE(lista, nullptr);
        QAbstractItemModel* m = lista->model();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            linhas.clear();
            for (int r = 0; r < m->rowCount(lista->rootIndex()); ++r) {
                QStringList colunas;
                for (int c = 0; c < 4; ++c)
                    colunas << m->index(r, c, lista->rootIndex()).data().toString();
                linhas[colunas.takeFirst()] = colunas;
            }
            return linhas.size() == 2;
        }));
        dialog->reject();
    });
    EXPECT_TRUE(ui::QtDialogs().openFileName(nullptr, "Abrir Foto", "Todos (*)").isEmpty());
    QDir::setCurrent(antes);
    ASSERT_TRUE(linhas.contains("fotos") && linhas.contains("cliente.png"))
        << linhas.keys().join('|').toStdString();
    EXPECT_EQ(linhas["fotos"][1], "Pasta");
    EXPECT_EQ(linhas["cliente.png"][1], "Arquivo PNG");
    EXPECT_EQ(linhas["cliente.png"][2], "03/08/2017 14:05");
    EXPECT_EQ(QLocale(), localeAntes);
}
