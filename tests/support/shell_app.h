#pragma once
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/shell/TfrmInicial.h"
#include "kolva/shell/TfrmSplash.h"
#include "tests/support/testdb.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace kolva::test {

// The application (its connection on the test database), the login form and the main window
// of one station, with the start finished. The station's name comes from KOLVA_COMPUTERNAME.
struct ShellApp {
    explicit ShellApp(const QString& station = QStringLiteral("CAIXA01"))
        : clock(QDateTime(QDate(2026, 3, 10), QTime(9, 30))) {
        setStation(station);
        app = std::make_unique<App>(dir.path(), clock);
        TestDatabase::instance().openOn(app->db());
        splash = app->addForm(std::make_unique<TfrmSplash>());
        splash->BancoPronto = true;
    }
    // Creates the main window (its creation reads `config` and looks at the processes).
    TfrmInicial* createMain() {
        inicial = app->addForm(std::make_unique<TfrmInicial>());
        splash->setProgress(100);
        inicial->setEnabled(false);
        return inicial;
    }
    static void setStation(const QString& station) { qputenv("KOLVA_COMPUTERNAME", station.toUtf8()); }

    // Types login and password as a user does and presses Enter in the password edit.
    void login(const QString& login, const QString& senha) {
        splash->edLogin->clear();
        splash->edSenha->clear();
        QTest::keyClicks(splash->edLogin, login);
        QTest::keyClicks(splash->edSenha, senha);
        QTest::keyClick(splash->edSenha, Qt::Key_Return);
    }

    QTemporaryDir dir;
    sys::FixedClock clock;
    std::unique_ptr<App> app;
    TfrmSplash* splash = nullptr;
    shell::Session& session() { return app->session(); }
    TfrmInicial* inicial = nullptr;
};

// A user with a permission row built from "COLUMN=S" pairs (no row when `perms` is null).
inline int addUser(db::Connection& c, const QString& login, const QString& senha, const QString& nivel,
                   const QStringList* perms, const QString& del = QStringLiteral("N")) {
    db::Query ins(c, "insert into senhas (NOME, LOGIN, SENHA, NIVEL, DEL, DESCMAX) values "
                     "(:NOME, :LOGIN, :SENHA, :NIVEL, :DEL, 10)");
    ins.bind("NOME", login)
        .bind("LOGIN", login)
        .bind("SENHA", senha)
        .bind("NIVEL", nivel)
        .bind("DEL", del)
        .exec();
    const int cod = static_cast<int>(ins.lastInsertId());
    if (perms) {
        db::Query p(c, "insert into permissoes (CODUSU) values (:C)");
        p.bind("C", cod).exec();
        const int pcod = static_cast<int>(p.lastInsertId());
        for (const QString& kv : *perms) {
            const QString col = kv.section('=', 0, 0);
            const QString val = kv.section('=', 1, 1);
            // Column names come from the test's own table; a value is still bound.
            QSqlQuery q(QSqlDatabase::database(c.name(), false));
            q.prepare(QStringLiteral("update permissoes set `%1`=? where COD=?").arg(col));
            q.addBindValue(val);
            q.addBindValue(pcod);
            if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
        }
    }
    return cod;
}

} // namespace kolva::test
