// Shelf labels from the products list: the pop-up "Imprimir Etiqueta" (1 to 10 rows, or
// another quantity typed in the panel "Quantidade Impressão").
#include "kolva/app/app.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/TfrmProdutos.h"
#include "kolva/registers/etiquetas.h"
#include <QHBoxLayout>

namespace kolva {

// Builds the grid's context menu with ten fixed quantities plus "Outra Quantidade", and the hidden
// quantity panel the latter opens; both paths end in imprimeEtiqueta.
void TfrmProdutos::criaEtiqueta() {
    gridProdutos->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* popup = new QMenu(gridProdutos);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    menuEtiqueta = popup->addMenu(QStringLiteral("Imprimir Etiqueta"));
    menuEtiqueta->menuAction()->setObjectName(QStringLiteral("ImprimirEtiqueta1"));
    for (int n = 1; n <= 10; ++n) {
        QAction* item = menuEtiqueta->addAction(QString::number(n));
        // Object names run N11 to N20 for quantities 1 to 10, e.g. n = 3 gives "N13"; every item
        // calls N11Click with its own n.
        item->setObjectName(QStringLiteral("N%1").arg(10 + n));
        item->setData(n); // the tag: copies of the row
        // n is captured by value, so each action keeps its own count after the loop ends.
        connect(item, &QAction::triggered, this, [this, n] { ui::guarded([this, n] { N11Click(n); }); });
    }
    OutraQuantidade1 = menuEtiqueta->addAction(QStringLiteral("Outra Quantidade"));
    OutraQuantidade1->setObjectName(QStringLiteral("OutraQuantidade1"));
    connect(OutraQuantidade1, &QAction::triggered, this,
            [this] { ui::guarded([this] { OutraQuantidade1Click(); }); });
    connect(gridProdutos, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& pos) { popup->popup(gridProdutos->viewport()->mapToGlobal(pos)); });

    panelQuantImpressao = new QGroupBox(QStringLiteral("Quantidade Impressão"), this);
    panelQuantImpressao->setObjectName(QStringLiteral("panelQuantImpressao"));
    panelQuantImpressao->setAutoFillBackground(true);
    txtQuant = ui::makeEdit<QLineEdit>(panelQuantImpressao, "txtQuant", 5);
    spdImprimirNota =
        ui::makeButton(panelQuantImpressao, "spdImprimirNota", QStringLiteral("Imprimir Etiquetas"));
    spdSairNovoProduto = ui::makeButton(panelQuantImpressao, "spdSairNovoProduto", QStringLiteral("X"));
    auto* linha = new QHBoxLayout(panelQuantImpressao);
    linha->addWidget(new QLabel(QStringLiteral("Quantidade:"), panelQuantImpressao));
    linha->addWidget(txtQuant);
    linha->addWidget(spdImprimirNota);
    linha->addWidget(spdSairNovoProduto);
    panelQuantImpressao->adjustSize();
    panelQuantImpressao->hide();
    onClick(spdImprimirNota, [this] { spdImprimirNotaClick(); });
    onClick(spdSairNovoProduto, [this] { spdSairNovoProdutoClick(); });
    // Enter in the quantity field acts as a click on "Imprimir Etiquetas".
    connect(txtQuant, &QLineEdit::returnPressed, this, [this] { spdImprimirNota->click(); });
}

// Prints the current product's row of three labels `copias` times; nothing is written.
void TfrmProdutos::imprimeEtiqueta(int copias) {
    // A negative row means no current product; then nothing is printed and no message is shown.
    const int row = linhaAtual();
    if (row < 0) return;
    const etiquetas::Produto p{lista_.value(row, QStringLiteral("NOME")).toString(),
                               lista_.value(row, QStringLiteral("PRECO")).toDouble(),
                               lista_.value(row, QStringLiteral("COD_BARRAS")).toString()};
    // Store data comes from the configuration in the database; an empty returned string means
    // success, and any other text is shown as a warning.
    const QString erro = etiquetas::imprimeLinhaProduto(etiquetas::lojaDaConfig(banco()), p, copias);
    if (!erro.isEmpty()) App::instance().dialogs().warning(etiquetas::TituloEtiquetas, erro);
}

void TfrmProdutos::N11Click(int copias) {
    imprimeEtiqueta(copias);
}

void TfrmProdutos::OutraQuantidade1Click() {
    // Placed 20 pixels right and down from the grid's top-left corner, in form coordinates.
    panelQuantImpressao->move(gridProdutos->mapTo(this, QPoint(20, 20)));
    panelQuantImpressao->show();
    panelQuantImpressao->raise();
    txtQuant->clear();
    txtQuant->setFocus();
}

void TfrmProdutos::spdImprimirNotaClick() {
    bool ok = false;
    // The text is trimmed before toInt, so "12 " gives 12, while "abc", "1.5" or an empty field
    // set ok to false.
    const int copias = txtQuant->text().trimmed().toInt(&ok);
    if (!ok) {
        App::instance().dialogs().warning(etiquetas::TituloEtiquetas, QStringLiteral("Quantidade inválida!"));
        txtQuant->setFocus();
        return;
    }
    // The panel is not hidden after printing; only its X button closes it.
    imprimeEtiqueta(copias);
}

void TfrmProdutos::spdSairNovoProdutoClick() {
    panelQuantImpressao->hide();
}

} // namespace kolva
