#pragma once
#include "kolva/platform/ui/form.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kolva {

// The price check: a scanned barcode shows the product's name and price in large type.
class TfrmPrecoProduto : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmPrecoProduto(QWidget* parent = nullptr);

    QLineEdit* txtCodBarra;
    QLineEdit* txtDescricao;
    QLabel* lblPreco;
    QPushButton* btSair;

    void txtCodBarraEnter();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
};

} // namespace kolva
