// The due-bills panel of the main window: the days edit, the due list with its legend, settling
// from the pop-up, and the automatic confirmation of receivables at login.
#include "kolva/app/app.h"
#include "kolva/shell/TfrmInicial.h"
#include "kolva/shell/contas_vencer.h"
#include "kolva/shell/ui_lista_contas.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kolva {

// The header sits directly above the list (no spacing), and the list takes the remaining height.
// The "Somente vencidas" box and the legend stand to its right; the box gets no connection here.
void TfrmInicial::montaListaContas(QBoxLayout* layout) {
    ListaContas = new ui::ListaContasView(panelContas);
    auto* corpo = new QHBoxLayout;
    auto* lista = new QVBoxLayout;
    lista->setSpacing(0);
    lista->addWidget(ui::cabecalhoContas(panelContas));
    lista->addWidget(ListaContas, 1);
    corpo->addLayout(lista, 1);
    auto* lado = new QVBoxLayout;
    auto* vencidas = new QCheckBox(QStringLiteral("Somente vencidas"), panelContas);
    vencidas->setObjectName(QStringLiteral("chkSomenteVencidas"));
    lado->addWidget(vencidas);
    lado->addWidget(ui::ListaContasView::legenda(panelContas), 1);
    corpo->addLayout(lado);
    layout->addLayout(corpo, 1);
    connect(edQuantDias, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Text that does not parse leaves diasContas_ unchanged, so AtualizaContas keeps the last
        // whole number. For example, typing "15" refreshes with 1, then with 15.
        if (const auto dias = contas::parseDias(text)) {
            diasContas_ = *dias;
            ui::guarded([this] { VerificaContas(diasContas_); });
        }
    });
    connect(ListaContas->popPagarConta, &QAction::triggered, this,
            [this] { ui::guarded([this] { popPagarContaClick(); }); });
    connect(ListaContas->popReceberConta, &QAction::triggered, this,
            [this] { ui::guarded([this] { popReceberContaClick(); }); });
}

void TfrmInicial::VerificaContas(int dias) {
    // The list is rebuilt from today's date on the application clock and the given day count.
    ListaContas->preenche(contas::contasVencer(banco(), App::instance().clock().today(), dias));
}

void TfrmInicial::AtualizaContas() {
    VerificaContas(diasContas_);
}

void TfrmInicial::popPagarContaClick() {
    // liquida gets true for paying and false for receiving. The list is refilled with the same day
    // count only when it reports a settlement.
    if (ListaContas->liquida(banco(), true)) AtualizaContas();
}

void TfrmInicial::popReceberContaClick() {
    if (ListaContas->liquida(banco(), false)) AtualizaContas();
}

void TfrmInicial::ConfirmaRecebimentosAuto() {
    // The message appears only when at least one automatic receivable was confirmed.
    if (contas::confirmaRecebimentosAuto(banco(), App::instance().clock().today()) > 0)
        App::instance().dialogs().information(QStringLiteral("Recebimento Conta"),
                                              QStringLiteral("Contas automáticas recebidas com sucesso!"));
}

} // namespace kolva
