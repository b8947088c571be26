// The stock list "Estoque Produtos": the printer-type panel and the page report over the
// products list as it stands, shown in the preview.
#include "kolva/app/app.h"
#include "kolva/platform/report/ui_preview.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/TfrmProdutos.h"
#include "kolva/registers/estoque_produtos.h"
#include "kolva/shell/TfrmSplash.h"
#include <QHBoxLayout>

namespace kolva {

// Builds the printer-type panel hidden; spdImprimir only shows it, and the report is started by a
// button inside it.
void TfrmProdutos::criaImpressao() {
    panelImpressora = new QGroupBox(QStringLiteral("Tipo Impressora"), this);
    panelImpressora->setObjectName(QStringLiteral("panelImpressora"));
    panelImpressora->setAutoFillBackground(true);
    btImprimeNormal = ui::makeButton(panelImpressora, "btImprimeNormal", QStringLiteral("Tradicional"));
    btImprimeTermica = ui::makeButton(panelImpressora, "btImprimeTermica", QStringLiteral("Térmica"));
    AdvOfficeImage2 = ui::makeButton(panelImpressora, "AdvOfficeImage2", QStringLiteral("X"));
    AdvOfficeImage2->setFlat(true);
    auto* layout = new QHBoxLayout(panelImpressora);
    layout->addWidget(btImprimeNormal);
    layout->addWidget(btImprimeTermica);
    layout->addWidget(AdvOfficeImage2);
    // The panel stays hidden until spdImprimir is clicked.
    panelImpressora->hide();
    onClick(spdImprimir, [this] { spdImprimirClick(); });
    onClick(btImprimeNormal, [this] { btImprimeNormalClick(); });
    onClick(AdvOfficeImage2, [this] { AdvOfficeImage2Click(); });
}

void TfrmProdutos::spdImprimirClick() {
    // adjustSize runs first so the panel has its laid-out size before it is placed under
    // spdImprimir; raise keeps it above sibling widgets.
    panelImpressora->adjustSize();
    panelImpressora->move(spdImprimir->geometry().bottomLeft());
    panelImpressora->show();
    panelImpressora->raise();
}

// The login form's start picture is the report's logo.
void TfrmProdutos::btImprimeNormalClick() {
    panelImpressora->hide();
    QImage logo;
    // With no splash form the logo stays a null QImage and the report gets an empty logo.
    if (auto* splash = App::instance().form<TfrmSplash>()) logo = splash->imgInicial->pixmap().toImage();
    // The report reads a table view of lista_ with its current filter, order and rows; the printed
    // time comes from the app clock, not the system clock.
    const ui::RowTableData dados(lista_);
    report::ReportPreview::preview(produtos::relatorioEstoque(dados, logo, App::instance().clock().now()),
                                   QStringLiteral("Estoque Produtos"));
}

void TfrmProdutos::AdvOfficeImage2Click() {
    panelImpressora->hide();
}

} // namespace kolva
