/*
 * Shows a stay-on-top window where a barcode, typed or scanned and confirmed with Enter, is looked
 * up in the database and its product's name and price are shown in large type. The constructor
 * builds the one panel and its widgets. FormShow resets the fields each time the window opens and
 * centres it on the main window. FormKeyDown closes on Escape and runs txtCodBarraEnter on Enter,
 * but only while the barcode field has focus, and it empties a full 13-character code before the
 * next key reaches the field.
 */
#include "kolva/sale/TfrmPrecoProduto.h"
#include "kolva/app/app.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/sale/consulta_preco.h"
#include <QGroupBox>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace kolva {

TfrmPrecoProduto::TfrmPrecoProduto(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("frmPrecoProduto"));
    setWindowTitle(QStringLiteral("Consulta de Preço"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setKeyPreview(true);
    auto* panel = new QGroupBox(this);
    QFont grande = font();
    grande.setPixelSize(28);
    grande.setBold(true);
    auto* lbCodigo = new QLabel(QStringLiteral("Código de barras"), panel);
    txtCodBarra = ui::makeEdit(panel, "txtCodBarra", 20);
    auto* lbDescricao = new QLabel(QStringLiteral("Descrição do produto"), panel);
    txtDescricao = ui::makeEdit(panel, "txtDescricao", 50);
    // Only the lookup fills the description, never the user.
    txtDescricao->setReadOnly(true);
    lblPreco = new QLabel(QStringLiteral("R$ 0,00"), panel);
    lblPreco->setObjectName(QStringLiteral("lblPreco"));
    lblPreco->setAlignment(Qt::AlignCenter);
    QFont preco = grande;
    preco.setPixelSize(64);
    lblPreco->setFont(preco);
    lblPreco->setStyleSheet(QStringLiteral("color: #0F5132;"));
    for (QWidget* w : {static_cast<QWidget*>(txtCodBarra), static_cast<QWidget*>(txtDescricao)})
        w->setFont(grande);
    btSair = ui::makeButton(panel, "btSair", QStringLiteral("Sair"));
    // The button takes no focus, so focus stays in the barcode field that FormKeyDown requires.
    btSair->setFocusPolicy(Qt::NoFocus);
    auto* l = new QVBoxLayout(panel);
    l->addWidget(lbCodigo);
    l->addWidget(txtCodBarra);
    l->addWidget(lbDescricao);
    l->addWidget(txtDescricao);
    l->addWidget(lblPreco, 1);
    l->addWidget(btSair, 0, Qt::AlignRight);
    (new QVBoxLayout(this))->addWidget(panel);
    onClick(btSair, [this] { closeForm(); });
    resize(760, 420);
}

void TfrmPrecoProduto::FormShow() {
    txtCodBarra->clear();
    txtDescricao->clear();
    lblPreco->setText(QStringLiteral("R$ 0,00"));
    App::instance().centreOnMainWindow(*this);
    txtCodBarra->setFocus();
}

bool TfrmPrecoProduto::FormKeyDown(QKeyEvent* event) {
    const int k = event->key();
    if (k == Qt::Key_Escape) {
        closeForm();
        return true;
    }
    // Keys pressed while focus is elsewhere are left to the focused widget.
    if (focusWidget() != txtCodBarra) return false;
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        ui::guarded([this] { txtCodBarraEnter(); });
        return true;
    }
    // The next scan replaces a whole code.
    if (txtCodBarra->text().size() == 13) txtCodBarra->clear();
    return false;
}

void TfrmPrecoProduto::txtCodBarraEnter() {
    const std::optional<sale::PrecoConsulta> p =
        sale::precoPorBarras(App::instance().db(), txtCodBarra->text());
    // An unknown code leaves the description empty and shows a zero price. Focus returns to the
    // barcode field for the next scan.
    txtDescricao->setText(p ? p->NOME : QString());
    lblPreco->setText(QStringLiteral("R$ ") +
                      text::formatFloat(QStringLiteral("#,##0.00"), p ? p->PRECO : text::Currency()));
    txtCodBarra->setFocus();
}

} // namespace kolva
