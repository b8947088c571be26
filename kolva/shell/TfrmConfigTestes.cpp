// The printer and scale tests of the pages "Impressoras" and "Balanças".
#include "kolva/app/app.h"
#include "kolva/shell/TfrmConfig.h"
#include "kolva/shell/config_testes.h"

namespace kolva {

namespace {
const QString BalancaDesligada = QStringLiteral("Balança não está ligada ou Ativa no sistema!");
}

void TfrmConfig::TesteImpressao() {
    const QString impressora = cbImpressora->currentIndex() < 0 ? QString() : cbImpressora->currentText();
    const sale::PrintResult r =
        shell::TesteImpressao(App::instance().settings(), impressora, seLinhasRodapeImpressora->value());
    if (r.status == sale::PrintResult::Failed) ui::dialogs().message(r.message);
}

void TfrmConfig::btTestarBalancaClick() {
    Balanca.deactivate();
    Balanca.setModelByName(cbBalancas->currentText());
    Balanca.setPort(cbPortaBalanca->currentText());
    // The test reads the text as it stands: an empty one is no number either.
    const QString baud = cbVelocidadeBalanca->currentText();
    if (baud.trimmed().isEmpty() || !Balanca.setBaudRateText(baud)) {
        ui::dialogs().warning(QStringLiteral("Configurações"), shell::baudRateInvalido(baud));
        return;
    }
    if (!Balanca.isActive() && !Balanca.activate()) {
        ui::dialogs().message(BalancaDesligada);
        return;
    }
    const scale::Reading r = Balanca.read(3000);
    Balanca.deactivate();
    if (r.status != scale::ReadStatus::Weight) ui::dialogs().message(BalancaDesligada);
}

void TfrmConfig::BalancaLePeso(double kg) {
    lbPeso->setText(scale::weightLabel(kg));
}

} // namespace kolva
