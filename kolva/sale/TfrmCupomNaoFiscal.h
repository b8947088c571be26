#pragma once
#include "kolva/platform/ui/form.h"
#include "kolva/sale/receipt_blocks.h"
#include <QPlainTextEdit>
#include <QPushButton>

namespace kolva {

// The non-fiscal receipt: built into the text area `Cupom`, which is its preview; "Imprimir"
// (or Enter) prints it, "Sair" (or Esc) hides the window. The `config` row, the session and
// the station settings are read anew for every receipt.
class TfrmCupomNaoFiscal : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmCupomNaoFiscal(QWidget* parent = nullptr);

    // Builds the receipt of the sale (movimento.COD as decimal text); prints and shows nothing.
    void GeraCupomNaoFiscal(const QString& code);
    // Builds the slip of a cash-book operation (detcaixa.COD as text; kind "E", "S" or "G").
    void GeraEntradaSaidaCaixa(const QString& code, const QString& kind);
    // The end of a sale: with ImprimeAutoAtivo builds and prints without showing the window;
    // otherwise shows the window with the receipt.
    void CupomFimDeVenda(const QString& code);
    // The print action: the text as one job, then the paper-cut bytes alone as a second job.
    void Imprimir();

    // The text the window holds (what "Imprimir" sends).
    const QString& text() const { return text_; }

    QPlainTextEdit* Cupom;
    QPushButton* btImprimir;
    QPushButton* btSair;

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    // `linhaEmpresa`: the line (from 0) shown at size 10, the shop-name line of a sale's receipt.
    void setText(const QString& text, int linhaEmpresa = -1);

    QString text_;
};

} // namespace kolva
