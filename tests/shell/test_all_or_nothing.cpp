// Operations of several statements write all or nothing: each one is run with its k-th write
// failing inside the server, then without the failure.
#include "kolva/platform/db/query.h"
#include "kolva/shell/abertura_caixa.h"
#include "kolva/shell/helpers.h"
#include "kolva/shell/usuarios.h"
#include "tests/support/faults.h"
#include "tests/support/qt_print.h"
#include "tests/support/testdb.h"
#include <QSqlField>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>

using namespace kolva;
using kolva::test::FailingWrite;
using kolva::test::testDb;

namespace {

// Every row of the tables these operations write, as text.
QString snapshot() {
    // Builds the comparison text for all six tables that these operations write: each row's
    // columns joined by '|', one line per row and a "--" line after each table, so any added,
    // removed or changed row changes the result. Ordering by COD keeps two snapshots of the same
    // data equal.
    QString out;
    for (const db::Sql& sql :
         {db::Sql("SELECT * FROM caixa ORDER BY COD"), db::Sql("SELECT * FROM detcaixa ORDER BY COD"),
          db::Sql("SELECT * FROM senhas ORDER BY COD"), db::Sql("SELECT * FROM permissoes ORDER BY COD"),
          db::Sql("SELECT * FROM config ORDER BY COD"), db::Sql("SELECT * FROM movimento ORDER BY COD")}) {
        db::Query q(testDb(), sql);
        q.exec();
        for (const QSqlRecord& r : q.rows()) {
            for (int i = 0; i < r.count(); ++i)
                out += r.value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
        out += QStringLiteral("--\n");
    }
    return out;
}

// A session for user COD 1 on station CAIXA01 with the right to open a register; the AbreCaixa
// operation replaces the station on each call.
shell::Session admin() {
    shell::Session s;
    QSqlField cod(QStringLiteral("COD"), QMetaType(QMetaType::Int));
    cod.setValue(1);
    s.usuario.append(cod);
    s.MaquinaAtual = QStringLiteral("CAIXA01");
    s.PodeAbrirCaixa = true;
    return s;
}

// The user data shared by the user operations; each caller changes only the fields it needs to
// make its run differ from the last.
usuarios::DadosUsuario joana() {
    return {QStringLiteral("JOANA"), QStringLiteral("JOANA"), QStringLiteral("123"),
            QStringLiteral("FUNC"),  text::Currency(2.5),     text::Currency(10)};
}

// Inserts an open sale ('S') with no transaction of its own and returns its generated key.
int addSale() {
    db::Query q(testDb(), "insert into movimento (ABERTO, TIPO) values ('S', 'V')");
    q.exec();
    return static_cast<int>(q.lastInsertId());
}

// Finishing a sale: the sale row, its fiscal number (a transaction of its own, now nested)
// and the closing update, in one transaction.
void finishSale() {
    // If ContadorFiscal or the closing update throws, t is destroyed without commit, so the sale's
    // insert must go too; the "inside a sale" cases fail each of the three writes to check this.
    db::Transaction t(testDb());
    const int sale = addSale();
    shell::ContadorFiscal(testDb(), QStringLiteral("NOVO"), QStringLiteral("NFCE"), sale);
    db::Query(testDb(), "update movimento set ABERTO='N' where COD=:COD").bind("COD", sale).exec();
    t.commit();
}

// One failure point: the key of the operation in the map, the table and kind of write to fail, and
// which of those writes fails, counted from 1.
struct Case {
    const char* operation;
    const char* table;
    FailingWrite::Event event;
    int nth;
};

} // namespace

TEST(AllOrNothing, EachOperationFailingAtAnyOfItsWritesLeavesNothingBehind) {
    test::TestDatabase::instance().reset();
    sys::FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
    // The sale and the user are made before any fault is installed, so ContadorFiscal and
    // alteraUsuario have rows to work on.
    const int sale = addSale();
    int user = 0;
    usuarios::incluiUsuario(testDb(), joana(), QByteArray("PNG0"), &user);

    // Each run must change the snapshot, so the lambdas keep counters in mutable captures and vary
    // their input: alteraUsuario's first run writes "JOANA D'ARC 1", its second "JOANA D'ARC 2".
    const std::map<std::string, std::function<void()>> operations = {
        // a station of its own each time: a second opening on one station is refused
        {"AbreCaixa",
         [&, n = 0]() mutable {
             auto s = admin();
             s.MaquinaAtual = QStringLiteral("CAIXA%1").arg(++n);
             shell::AbreCaixa(testDb(), s, clock, QStringLiteral("150,50"));
         }},
        {"incluiUsuario",
         [added = 0]() mutable {
             auto d = joana();
             d.nome = d.login = QStringLiteral("NOVO%1").arg(++added);
             ASSERT_EQ(usuarios::incluiUsuario(testDb(), d, QByteArray("PNG1")), usuarios::Gravacao::Gravado);
         }},
        {"alteraUsuario",
         [user, edits = 0]() mutable {
             auto d = joana();
             d.nome = QStringLiteral("JOANA D'ARC %1").arg(++edits);
             d.comissao = text::Currency(3);
             usuarios::alteraUsuario(testDb(), user, d, QByteArray("PNG2"));
         }},
        {"ContadorFiscal",
         [sale] { shell::ContadorFiscal(testDb(), QStringLiteral("NOVO"), QStringLiteral("NFCE"), sale); }},
        {"ContadorFiscal inside a sale", finishSale},
    };
    // A case with nth above 1 needs the operation to make at least that many writes of that kind
    // to the table; a case whose write is never reached fails with "the operation did not fail".
    const Case cases[] = {
        {"AbreCaixa", "caixa", FailingWrite::Insert, 1},
        {"AbreCaixa", "detcaixa", FailingWrite::Insert, 1},
        {"AbreCaixa", "detcaixa", FailingWrite::Insert, 3},
        {"incluiUsuario", "senhas", FailingWrite::Insert, 1},
        {"incluiUsuario", "permissoes", FailingWrite::Insert, 1},
        {"alteraUsuario", "senhas", FailingWrite::Update, 1},
        {"alteraUsuario", "senhas", FailingWrite::Update, 2},
        {"ContadorFiscal", "config", FailingWrite::Update, 1},
        {"ContadorFiscal", "movimento", FailingWrite::Update, 1},
        {"ContadorFiscal inside a sale", "movimento", FailingWrite::Insert, 1},
        {"ContadorFiscal inside a sale", "config", FailingWrite::Update, 1},
        {"ContadorFiscal inside a sale", "movimento", FailingWrite::Update, 1},
        {"ContadorFiscal inside a sale", "movimento", FailingWrite::Update, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " failing at " + c.table + " write " + std::to_string(c.nth));
        const auto& run = operations.at(c.operation);
        const QString before = snapshot();
        {
            // The fault lives only in this block; its destructor removes it before the snapshot
            // comparison and the retry.
            FailingWrite fault(QString::fromLatin1(c.table), c.event, c.nth);
            try {
                run();
                ADD_FAILURE() << "the operation did not fail";
            } catch (const db::DbError& e) {
                EXPECT_EQ(e.text(), QString::fromLatin1(FailingWrite::Message));
            }
        }
        EXPECT_EQ(snapshot(), before) << "nothing of the failed operation stays";
        // A depth of 0 shows the failure left no transaction open, including the nested one in
        // finishSale.
        EXPECT_EQ(testDb().transactionDepth(), 0);
        // The retry without the fault must write something; its result is also the "before" state
        // of the next case.
        ASSERT_NO_THROW(run());
        EXPECT_NE(snapshot(), before) << "the same operation without the failure writes";
    }
}
