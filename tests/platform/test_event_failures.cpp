// A failure inside code that Qt calls (an event handler, a timer, a queued call, a model's setData)
// is shown to the user and the program goes on: no exception reaches Qt's event loop.
#include "kolva/app/application.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/ui/row_table_model.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/testdb.h"
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace kolva;
using kolva::test::scalar;
using kolva::test::testDb;
using ui::DialogKind;

namespace {

class Failing : public QWidget {
protected:
    void keyPressEvent(QKeyEvent*) override {
        throw db::DbError(1205, QStringLiteral("A alteração em caixa não foi feita"));
    }
};

TEST(EventFailures, TheApplicationShowsAFailureOfAnEventHandlerATimerOrAQueuedCallAndGoesOn) {
    ASSERT_TRUE(qobject_cast<Application*>(qApp)) << "tests run with the program's application object";
    test::FakeDialogs dialogs;
    Failing w;
    w.show();

    dialogs.expectBox(DialogKind::Error, QStringLiteral("A alteração em caixa não foi feita"));
    EXPECT_NO_THROW(QTest::keyClick(&w, Qt::Key_A));

    dialogs.expectBox(DialogKind::Error, QStringLiteral("no relógio"));
    bool ran = false;
    QTimer::singleShot(0, &w, [&ran] {
        ran = true;
        throw std::runtime_error("no relógio");
    });
    dialogs.expectBox(DialogKind::Error, QStringLiteral("Erro inesperado."));
    QMetaObject::invokeMethod(
        &w, [] { throw 42; }, Qt::QueuedConnection);
    EXPECT_NO_THROW(EXPECT_TRUE(QTest::qWaitFor([&] { return ran && dialogs.shown().size() == 3; })));
    dialogs.expectAllUsed();

    // The program still handles events afterwards.
    bool later = false;
    QTimer::singleShot(0, &w, [&later] { later = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return later; }));
}

// A write that the database refuses leaves the cell as it was and is told in Portuguese.
TEST(EventFailures, AGridWriteTheDatabaseRefusesLeavesTheCellAsItWas) {
    test::TestDatabase::instance().reset();
    db::Query ins(testDb(), "INSERT INTO produtos (NOME, REMARCAR) VALUES ('ARROZ', 2)");
    ins.exec();
    ui::RowTableModel rows({ui::GridColumn::number(QStringLiteral("REMARCAR"), QStringLiteral("Remarcação"),
                                                   QStringLiteral("#,##0.00"))
                                .editable("update produtos set REMARCAR=:VALOR where COD=:COD")});
    rows.load(testDb(), "select COD, REMARCAR from produtos");
    test::FakeDialogs dialogs;
    dialogs.expectBox(DialogKind::Error,
                      QStringLiteral("Valor fora do limite permitido para o campo REMARCAR."));
    bool stored = true;
    EXPECT_NO_THROW(stored = rows.setData(rows.index(0, 0), QStringLiteral("99999999999999"), Qt::EditRole));
    EXPECT_FALSE(stored);
    EXPECT_EQ(rows.index(0, 0).data().toString(), QStringLiteral("2,00"));
    EXPECT_EQ(scalar(testDb(), "SELECT REMARCAR FROM produtos").toDouble(), 2.0);
    dialogs.expectAllUsed();
}

} // namespace
