// The main window's cash-book access ("Livro Caixa") and register opening panels.
#include "kolva/app/app.h"
#include "kolva/platform/ui/placement.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/sale/TfrmCaixa.h"
#include "kolva/shell/TfrmInicial.h"
#include "kolva/shell/abertura_caixa.h"
#include "kolva/shell/helpers.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kolva {

// Builds both cash-book panels hidden inside client_: a login and password check, and an
// opening-amount form, each with an on-screen keyboard. They are shown only by menuLivroCaixaClick
// and MostraAberturaCaixa. Background filling makes them paint opaque over the panels beneath.
void TfrmInicial::criaPaineisCaixa() {
    panelCaixa = new QGroupBox(QStringLiteral("Livro Caixa"), client_);
    panelCaixa->setObjectName(QStringLiteral("panelCaixa"));
    panelCaixa->setAutoFillBackground(true);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Login:"), panelCaixa), 0, 0);
    edLoginCaixa = new ui::UpperEdit(panelCaixa);
    edLoginCaixa->setObjectName(QStringLiteral("edLoginCaixa"));
    edLoginCaixa->setMaxLength(10);
    grid->addWidget(edLoginCaixa, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Senha:"), panelCaixa), 1, 0);
    edSenhaCaixa = new ui::UpperEdit(panelCaixa);
    edSenhaCaixa->setObjectName(QStringLiteral("edSenhaCaixa"));
    edSenhaCaixa->setEchoMode(QLineEdit::Password);
    edSenhaCaixa->setMaxLength(50);
    grid->addWidget(edSenhaCaixa, 1, 1);
    btOkCaixa = ui::makeButton(panelCaixa, "btOkCaixa", QStringLiteral("OK"));
    btCancelCaixa = ui::makeButton(panelCaixa, "btCancelCaixa", QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOkCaixa);
    buttons->addWidget(btCancelCaixa);
    tecladoCaixa = new ui::QwertyPad(panelCaixa);
    auto* box = new QVBoxLayout(panelCaixa);
    box->addLayout(grid);
    box->addLayout(buttons);
    box->addWidget(tecladoCaixa);
    // The panel is sized from its layout before hiding; colocaPainel sizes it again each time it
    // is shown.
    panelCaixa->adjustSize();
    panelCaixa->hide();
    onClick(btOkCaixa, [this] { btOkCaixaClick(); });
    onClick(btCancelCaixa, [this] { btCancelCaixaClick(); });
    // Closing the keyboard acts as Cancel and hides the panel.
    connect(tecladoCaixa, &ui::KeyPad::closeRequested, this, [this] { btCancelCaixaClick(); });
    // Enter in the login moves on to the password, and Enter in the password submits as OK does.
    connect(edLoginCaixa, &QLineEdit::returnPressed, this, [this] { edSenhaCaixa->setFocus(); });
    connect(edSenhaCaixa, &QLineEdit::returnPressed, this,
            [this] { ui::guarded([this] { btOkCaixaClick(); }); });

    panelAbrirCaixa = new QGroupBox(QStringLiteral("Abertura do Caixa"), client_);
    panelAbrirCaixa->setObjectName(QStringLiteral("panelAbrirCaixa"));
    panelAbrirCaixa->setAutoFillBackground(true);
    auto* valor = new QHBoxLayout;
    valor->addWidget(new QLabel(QStringLiteral("Valor Inicial do Caixa:"), panelAbrirCaixa));
    valor->addWidget(new QLabel(QStringLiteral("R$"), panelAbrirCaixa));
    txtValorInicialCaixa = new ui::UpperEdit(panelAbrirCaixa);
    txtValorInicialCaixa->setObjectName(QStringLiteral("txtValorInicialCaixa"));
    txtValorInicialCaixa->setMaxLength(20);
    valor->addWidget(txtValorInicialCaixa);
    btAbrirCaixa = ui::makeButton(panelAbrirCaixa, "btAbrirCaixa", QStringLiteral("Abrir Caixa"));
    btCancelarAbrirCaixa =
        ui::makeButton(panelAbrirCaixa, "btCancelarAbrirCaixa", QStringLiteral("Cancelar"));
    auto* buttons2 = new QHBoxLayout;
    buttons2->addStretch();
    buttons2->addWidget(btAbrirCaixa);
    buttons2->addWidget(btCancelarAbrirCaixa);
    tecladoAbrirCaixa = new ui::QwertyPad(panelAbrirCaixa);
    auto* box2 = new QVBoxLayout(panelAbrirCaixa);
    box2->addLayout(valor);
    box2->addLayout(buttons2);
    box2->addWidget(tecladoAbrirCaixa);
    panelAbrirCaixa->adjustSize();
    panelAbrirCaixa->hide();
    onClick(btAbrirCaixa, [this] { btAbrirCaixaClick(); });
    onClick(btCancelarAbrirCaixa, [this] { btCancelarAbrirCaixaClick(); });
    // As in the login panel, closing the keyboard cancels, and Enter in the amount submits.
    connect(tecladoAbrirCaixa, &ui::KeyPad::closeRequested, this, [this] { btCancelarAbrirCaixaClick(); });
    connect(txtValorInicialCaixa, &QLineEdit::returnPressed, this,
            [this] { ui::guarded([this] { btAbrirCaixaClick(); }); });
}

// The size is capped to client_ less a 4-pixel margin; for example, a 900-wide panel in an 800x600
// client gets width 792. fitInside then places it from the preferred corner (250,86) within that
// area.
void TfrmInicial::colocaPainel(QWidget* panel) {
    panel->adjustSize();
    const QRect area = client_->rect().adjusted(4, 4, -4, -4);
    panel->resize(panel->size().boundedTo(area.size()));
    panel->move(ui::fitInside(area, QPoint(250, 86), panel->size()).topLeft());
}

void TfrmInicial::menuLivroCaixaClick() {
    // The panel is placed before it is shown. Both fields are cleared each time, so no earlier
    // login or password stays on screen.
    colocaPainel(panelCaixa);
    panelCaixa->show();
    panelCaixa->raise();
    edLoginCaixa->clear();
    edSenhaCaixa->clear();
    edLoginCaixa->setFocus();
}

void TfrmInicial::btLivroCaixaClick() {
    // Going through the menu action means the button does nothing while that action is disabled.
    if (menuLivroCaixa->isEnabled()) menuLivroCaixa->trigger();
}

void TfrmInicial::btCancelCaixaClick() {
    panelCaixa->hide();
}

void TfrmInicial::btOkCaixaClick() {
    // Each failure puts focus back on the field at fault. With no open register, the view switches
    // to the opening panel. With one open, the login panel closes and the cash book opens.
    const shell::Relogin r =
        shell::VerificaRelogin(banco(), session(), edLoginCaixa->text(), edSenhaCaixa->text());
    switch (r.result) {
    case shell::Relogin::UsuarioDiferente:
        ui::dialogs().warning(QStringLiteral("Livro Caixa"),
                              QStringLiteral("Usuário diferente do logado no sistema!"));
        edLoginCaixa->setFocus();
        return;
    case shell::Relogin::SenhaInvalida:
        ui::dialogs().warning(QStringLiteral("Livro Caixa"), QStringLiteral("Senha Inválida!"));
        edSenhaCaixa->setFocus();
        return;
    case shell::Relogin::SemCaixa:
        MostraAberturaCaixa();
        return;
    case shell::Relogin::CaixaAberto:
        panelCaixa->hide();
        AbreLivroCaixa();
        return;
    }
}

void TfrmInicial::MostraAberturaCaixa() {
    // The opening panel is placed before the login panel is hidden and this one is shown, so it
    // appears at its place.
    colocaPainel(panelAbrirCaixa);
    panelCaixa->hide();
    panelAbrirCaixa->show();
    panelAbrirCaixa->raise();
    txtValorInicialCaixa->clear();
    txtValorInicialCaixa->setFocus();
}

void TfrmInicial::AbreLivroCaixa() {
    auto* caixa = App::instance().form<TfrmCaixa>();
    // Without a TfrmCaixa form this returns silently.
    if (!caixa) return;
    MostraJanela("TfrmCaixa");
    // The close button is shown and the closing panel hidden before the register is read, so a
    // close state left from an earlier use does not carry over.
    caixa->btFecharCaixa->setVisible(true);
    caixa->btFecharCaixa->setEnabled(true);
    caixa->pnlFechandoCaixa->hide();
    caixa->LerCaixa(shell::VerificaCodCaixa(banco(), session().cod()));
}

void TfrmInicial::btAbrirCaixaClick() {
    // On OutroCaixaAberto or ValorInvalido the panel stays open for another try. On JaAberto and
    // SemUsuario it is hidden after the warning, and on success after the message.
    const shell::Abertura a =
        shell::AbreCaixa(banco(), session(), App::instance().clock(), txtValorInicialCaixa->text());
    switch (a.result) {
    case shell::Abertura::OutroCaixaAberto:
        ui::dialogs().warning(QStringLiteral("Abrir Caixa"),
                              QStringLiteral("Não é possível abrir outro caixa pois já existe um aberto!"));
        return;
    case shell::Abertura::ValorInvalido:
        ui::dialogs().warning(QStringLiteral("Abrir Caixa"),
                              QStringLiteral("Valor Inicial de Caixa Inválido!"));
        return;
    case shell::Abertura::JaAberto:
        panelAbrirCaixa->hide();
        ui::dialogs().warning(QStringLiteral("Abrir Caixa"),
                              QStringLiteral("O caixa %1 deste usuário já foi aberto nesta estação. Nenhum "
                                             "outro caixa foi aberto; use o Livro Caixa.")
                                  .arg(a.codCaixa));
        return;
    case shell::Abertura::SemUsuario:
        panelAbrirCaixa->hide();
        ui::dialogs().warning(QStringLiteral("Abrir Caixa"),
                              QStringLiteral("O usuário não está mais cadastrado. Nenhum caixa foi aberto."));
        return;
    case shell::Abertura::Aberto:
        ui::dialogs().information(QStringLiteral("Abrir Caixa"), QStringLiteral("Caixa Aberto com Sucesso"));
        panelAbrirCaixa->hide();
        return;
    }
}

void TfrmInicial::btCancelarAbrirCaixaClick() {
    panelAbrirCaixa->hide();
}

} // namespace kolva
