// Shared fixture of the customers window tests: a fresh database, the window shown, the phone
// list window registered, and helpers that add rows and act as the user does.
#pragma once
#include "kolva/platform/db/query.h"
#include "kolva/registers/TfrmClientes.h"
#include "kolva/registers/TfrmClientesFones.h"
#include "kolva/registers/cep.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/http_peer.h"
#include "tests/support/test_app.h"
#include "tests/support/testdb.h"
#include <QTest>
#include <gtest/gtest.h>

namespace kolva::test {

// Inserts a customer straight into the database and returns its new key. OBS is always "OBS DE "
// plus the name, so a test can later check that a save left another customer's notes alone. An
// omitted monetario passes a default-constructed QVariant to bind.
inline int addCliente(const QString& nome, const QVariant& monetario = {}, const QString& pessoa = "FISICA") {
    db::Query q(testDb(), "insert into clientes (NOME, PESSOA, MONETARIO, OBS) values (:N, :P, :M, :O)");
    q.bind("N", nome).bind("P", pessoa).bind("M", monetario).bind("O", "OBS DE " + nome).exec();
    return static_cast<int>(q.lastInsertId());
}

// The default DDD "11" equals the DDDPADRAO that SetUp writes to config. FONE is stored exactly as
// given, so callers pass it already masked, e.g. "1111-2222".
inline int addFone(int codCli, const QString& fone, const QString& ddd = "11") {
    db::Query q(testDb(), "insert into TELEFONES (CODCLI, DDD, FONE) values (:C, :D, :F)");
    q.bind("C", codCli).bind("D", ddd).bind("F", fone).exec();
    return static_cast<int>(q.lastInsertId());
}

// END is quoted with backticks because it is an SQL keyword. TMP is always 'N', and del lets a
// test create an address that is already deleted.
inline int addEndereco(int codCli, const QString& rua, const QString& del = "N") {
    db::Query q(testDb(), "insert into detclientes (CODCLI, `END`, TMP, DEL) values (:C, :E, 'N', :D)");
    q.bind("C", codCli).bind("E", rua).bind("D", del).exec();
    return static_cast<int>(q.lastInsertId());
}

inline int addProduto(const QString& nome, double preco) {
    db::Query q(testDb(), "insert into produtos (NOME, PRECO) values (:N, :P)");
    q.bind("N", nome).bind("P", preco).exec();
    return static_cast<int>(q.lastInsertId());
}

// sql must name its parameter :COD, as in valor("select NOME from clientes where COD=:COD", a).
inline QVariant valor(const db::Sql& sql, int cod) {
    return scalar(testDb(), sql, {{"COD", cod}});
}

class ClientesTest : public ::testing::Test {
protected:
    // The database is reset before anything reads it. The default DDD is stored before any window
    // exists, so the opened form shows "11" in edDDD. The CEP page setting points at the local
    // HttpPeer. The phones window is handed to the app before TfrmClientes is constructed.
    void SetUp() override {
        TestDatabase::instance().reset();
        testDb().execute("update config set DDDPADRAO='11'");
        app = std::make_unique<TestApp>();
        app->app.settings().write(cep::ChaveWebPage, QString::fromLatin1(peer.base()));
        cep::setTempos(2000, 1500);
        fones = app->app.addForm(std::make_unique<TfrmClientesFones>());
        form = std::make_unique<TfrmClientes>();
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    void abre() { form->showForm(); }
    // Clears the field with select-all and Backspace rather than setText, so a masked field runs
    // its own key handling. It then types key by key from position 0, and the mask reformats after
    // each key: "33445566" ends as "3344-5566".
    void digita(QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        e->setCursorPosition(0);
        QTest::keyClicks(e, texto);
    }
    QRect celula(QTableView* grid, int row, int col = 1) {
        return grid->visualRect(grid->model()->index(row, col));
    }
    // Clicks the name cell (column 1 by default) through the viewport. A failing ASSERT_GE returns
    // only from this helper, so callers that must stop use ASSERT_NO_FATAL_FAILURE.
    void clica(int cod) {
        const int row = form->lista().rowOfKey(cod);
        ASSERT_GE(row, 0);
        QTest::mouseClick(form->gridClientes->viewport(), Qt::LeftButton, {},
                          celula(form->gridClientes, row).center());
    }
    // The single click selects the row. The double click on the same cell loads it, and the form
    // must then report cod as the loaded customer.
    void carrega(int cod) {
        clica(cod);
        QTest::mouseDClick(form->gridClientes->viewport(), Qt::LeftButton, {},
                           celula(form->gridClientes, form->lista().rowOfKey(cod)).center());
        ASSERT_EQ(form->codCarregado(), cod);
    }
    // Defaults to column 0, unlike clica. The first click selects the row so the double click
    // lands on a current row.
    void duploClique(QTableView* grid, int row, int col = 0) {
        const QPoint p = celula(grid, row, col).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, p);
    }

    // Members are destroyed in reverse order: form first, then app, then peer, and dialogs last.
    // TearDown checks the queued dialog answers before any of them are destroyed.
    FakeDialogs dialogs;
    HttpPeer peer;
    std::unique_ptr<TestApp> app;
    // Only observes the window, because ownership went to app through addForm.
    TfrmClientesFones* fones = nullptr;
    std::unique_ptr<TfrmClientes> form;
};

} // namespace kolva::test
