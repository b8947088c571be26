// The main window's part of the session: permissions, the login's steps, log-off, window
// entries and the sale-screen entry.
#include "kolva/app/app.h"
#include "kolva/sale/TfrmPDV.h"
#include "kolva/shell/TfrmInicial.h"
#include "kolva/shell/TfrmSplash.h"
#include "kolva/shell/helpers.h"
#include "kolva/shell/login.h"

namespace kolva {

ui::Form* TfrmInicial::janela(const char* className) const {
    const QByteArray wanted(className);
    for (ui::Form* f : App::instance().forms()) {
        const QByteArray name(f->metaObject()->className());
        if (name == wanted || name.endsWith("::" + wanted)) return f;
    }
    return nullptr;
}

bool TfrmInicial::MostraJanela(const char* className, bool normalState) {
    ui::Form* f = janela(className);
    if (!f) return false;
    if (normalState) f->setWindowState(f->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    f->showForm();
    return true;
}

void TfrmInicial::atualizaEntradas() {
    const QMap<QString, bool> allowed =
        session().logado ? shell::EstadoEntradas(session()) : QMap<QString, bool>();
    // Switched entries follow the permissions; every entry that shows a window also needs it.
    for (auto it = actions_.begin(); it != actions_.end(); ++it)
        if (allowed.contains(it.key())) it.value()->setEnabled(allowed.value(it.key()));
    for (auto it = buttons_.begin(); it != buttons_.end(); ++it)
        if (allowed.contains(it.key())) it.value()->setEnabled(allowed.value(it.key()));
    for (const Entry& e : entries_) {
        const bool on = allowed.value(e.name, true) && janela(e.window) != nullptr;
        if (QAction* a = actions_.value(e.name)) a->setEnabled(on);
        if (QPushButton* b = buttons_.value(e.name)) b->setEnabled(on);
    }
    for (const auto& [hint, window] : atalhos_)
        hint->setEnabled(janela(window) != nullptr);
    if (allowed.contains(QString::fromLatin1(shell::DueBillsPanel)))
        panelContas->setVisible(allowed.value(QString::fromLatin1(shell::DueBillsPanel)));
}

void TfrmInicial::AplicaPermissoes() {
    atualizaEntradas();
}

void TfrmInicial::IniciaSessao() {
    shell::Session& s = session();
    // Enabling the window re-enables its menus, so the permissions come after it.
    setEnabled(true);
    AplicaPermissoes();
    lbUsuarioLogado->setText(QStringLiteral("Usuário Logado: ") + s.login());
    if (!QueryConfig.isOpen()) QueryConfig.reload(banco());
    ConfirmaRecebimentosAuto();
    // The same day count as before still refreshes the list.
    const QString dias = App::instance().settings().read(QStringLiteral("NUMDIASCONTA"));
    if (edQuantDias->text() == dias)
        ui::guarded([this] { AtualizaContas(); });
    else
        edQuantDias->setText(dias);
    shell::AplicaChaves(s, QueryConfig, App::instance().settings());
    s.CodConsumidorFinal = shell::VerificaConsumidorFinal(banco());
}

void TfrmInicial::menuTrocaUsuarioClick() {
    TfrmSplash* splash = App::instance().form<TfrmSplash>();
    splash->showForm();
    setEnabled(false);
    splash->edLogin->clear();
    splash->edSenha->clear();
    splash->edLogin->setFocus();
    // A failure while closing one window ends the list.
    try {
        for (const char* name : {"TfrmPermissoes", "TfrmConfig", "TfrmUsuarios", "TfrmCategoriaProdutos",
                                 "TfrmProdutos", "TfrmCaixa", "TfrmPDV"})
            if (ui::Form* f = janela(name)) f->closeForm();
    } catch (...) {
    }
}

void TfrmInicial::btPDVCaixaClick() {
    entradaPDV(QStringLiteral("C"));
}
void TfrmInicial::btPDVPreVendaClick() {
    entradaPDV(QStringLiteral("P"));
}

void TfrmInicial::entradaPDV(const QString& modo) {
    if (!janela(SaleScreen)) return; // its entries stay disabled until the sale screen exists
    const shell::Session& s = session();
    if (shell::VerificaCodCaixa(banco(), s.cod()) == 0) {
        ui::dialogs().information(QStringLiteral("Caixa Fechado"),
                                  QStringLiteral("Caixa Fechado, Abrir Caixa para Continuar!"));
        return;
    }
    if (s.MaquinaAtual.isEmpty()) {
        ui::dialogs().information(QStringLiteral("Nome Máquina"),
                                  QStringLiteral("Nome da máquina inválido!"));
        return;
    }
    AbrePDV(modo);
}

// Sets the sale screen's mode ("C" till, "P" pre-sale) and shows it maximised, in front.
void TfrmInicial::AbrePDV(const QString& modo) {
    TfrmPDV* pdv = App::instance().form<TfrmPDV>();
    if (!pdv) return;
    const bool aberta = pdv->isVisible();
    const bool outroModo = pdv->venda().ModoPDV != modo;
    const bool caixa = modo == QLatin1String("C");
    pdv->venda().ModoPDV = modo;
    const QString nome = caixa ? QStringLiteral("Frente de Caixa") : QStringLiteral("Pré-Venda");
    pdv->panelTipoPDV1->setText(nome);
    pdv->panelTipoPDV2->setText(nome);
    pdv->lbFecharVenda->setText(caixa ? QStringLiteral("Fechar Venda") : QStringLiteral("Fechar Pré-Venda"));
    pdv->lbCancelarVenda->setText(caixa ? QStringLiteral("Cancelar Venda")
                                        : QStringLiteral("Cancelar Pré-Venda"));
    pdv->btAtalhoF8->setEnabled(caixa);
    // The size it has out of the maximised state. A window that is maximised (or minimised from
    // there) keeps the size the window manager gave it: a resize now would lay the screen out at
    // a size the window does not get.
    if (!aberta || !(pdv->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        pdv->resize(1014, 735);
    if (!aberta) {
        pdv->ParteTras->show();
        pdv->panelPagamento->hide();
    }
    pdv->showMaximized();
    // A window left open over it that stays on top (a look-up, a receipt) stays in front with the keys.
    pdv->activateInFront();
    // In front already, so that a box it shows is over it.
    if (aberta) pdv->reexibe(outroModo);
}

} // namespace kolva
