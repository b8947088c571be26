// Opening a register while another panel or copy of the program opens one for the same user on
// the same station: one register, the other opening refused with nothing written.
#include "kolva/shell/abertura_caixa.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/lock_pause.h"
#include "tests/support/shell_app.h"
#include "tests/support/stand_ins.h"
#include <QSqlField>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;

namespace {

shell::Session sessao(const char* maquina) {
    shell::Session s;
    QSqlField cod(QStringLiteral("COD"), QMetaType(QMetaType::Int));
    cod.setValue(1);
    s.usuario.append(cod);
    s.MaquinaAtual = QString::fromLatin1(maquina);
    s.PodeAbrirCaixa = true;
    return s;
}

int contar(const db::Sql& sql) {
    return scalar(testDb(), sql).toInt();
}

const sys::FixedClock Relogio(QDateTime(QDate(2026, 3, 10), QTime(8, 0)));

} // namespace

// The first opening is held inside its transaction just before its insert; the second, from
// another copy on the same station, waits for it and then finds its register.
TEST(AberturaCaixa, TwoOpeningsAtOnceOnOneStationOpenOneRegister) {
    TestDatabase::instance().reset();
    const int tipos = contar("select count(*) from tipospagamento where SISTEMA='N'");
    PausaEscrita pausa(QStringLiteral("caixa"), PausaEscrita::Insert);
    shell::Abertura primeira{}, segunda{};
    const auto abre = [](shell::Abertura& r) {
        return [&r](db::Connection& c) { r = shell::AbreCaixa(c, sessao("CAIXA01"), Relogio, "100,00"); };
    };
    EXPECT_TRUE(corrida(pausa, abre(primeira), abre(segunda)).esperou)
        << "the second station did not wait for the first one's lock";
    EXPECT_EQ(primeira.result, shell::Abertura::Aberto);
    EXPECT_EQ(segunda.result, shell::Abertura::JaAberto);
    EXPECT_EQ(segunda.codCaixa, primeira.codCaixa);
    EXPECT_EQ(contar("select count(*) from caixa where STATUS='A'"), 1);
    EXPECT_EQ(contar("select count(*) from detcaixa"), tipos);
}

// Sequential cases: the check is per user and station.
TEST(AberturaCaixa, AnOpeningAfterAnotherOnTheSameStationIsRefused) {
    TestDatabase::instance().reset();
    const auto a = shell::AbreCaixa(testDb(), sessao("CAIXA01"), Relogio, "100,00");
    ASSERT_EQ(a.result, shell::Abertura::Aberto);
    const auto b = shell::AbreCaixa(testDb(), sessao("CAIXA01"), Relogio, "50,00");
    EXPECT_EQ(b.result, shell::Abertura::JaAberto);
    EXPECT_EQ(b.codCaixa, a.codCaixa);
    // another station of the same user still opens its own
    EXPECT_EQ(shell::AbreCaixa(testDb(), sessao("CAIXA02"), Relogio, "50,00").result,
              shell::Abertura::Aberto);
    EXPECT_EQ(contar("select count(*) from caixa where STATUS='A'"), 2);
    EXPECT_EQ(contar("select count(*) from caixa where VALORA=50"), 1);
}

// Through the panel: it was shown before the other copy opened the register.
TEST(AberturaCaixa, ThePanelShownBeforeAnotherCopyOpenedRefusesAndSaysWhich) {
    TestDatabase::instance().reset();
    FakeDialogs dialogs;
    ShellApp app;
    auto* w = app.createMain();
    w->show();
    app.login("ADMIN", "123");
    ASSERT_TRUE(w->isEnabled());
    w->btLivroCaixa->click();
    QTest::keyClicks(w->edLoginCaixa, "ADMIN");
    QTest::keyClicks(w->edSenhaCaixa, "123");
    QTest::keyClick(w->edSenhaCaixa, Qt::Key_Return);
    ASSERT_TRUE(w->panelAbrirCaixa->isVisible());

    auto outra = TestDatabase::instance().openAnother(QStringLiteral("outraCopia"));
    const auto aberta = shell::AbreCaixa(*outra, sessao("CAIXA01"), Relogio, "100,00");
    ASSERT_EQ(aberta.result, shell::Abertura::Aberto);

    const QString texto = QStringLiteral("O caixa %1 deste usuário já foi aberto nesta estação. Nenhum outro "
                                         "caixa foi aberto; use o Livro Caixa.")
                              .arg(aberta.codCaixa);
    dialogs.expectBox(ui::DialogKind::Warning, texto);
    QTest::keyClicks(w->txtValorInicialCaixa, "20,00");
    QTest::keyClick(w->txtValorInicialCaixa, Qt::Key_Return);
    EXPECT_EQ(dialogs.last().caption, "Abrir Caixa");
    EXPECT_FALSE(w->panelAbrirCaixa->isVisible());
    EXPECT_EQ(contar("select count(*) from caixa"), 1);
    EXPECT_EQ(contar("select count(*) from caixa where VALORA=20"), 0);
    dialogs.expectAllUsed();
}
