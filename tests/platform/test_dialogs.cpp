// The scripted dialogs that every window test runs with: a handler that fails inside its
// guard fails the test unless the test declared the box.
#include "tests/support/fake_dialogs.h"
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdexcept>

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
