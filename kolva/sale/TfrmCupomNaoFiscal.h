#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/settings/station_settings.h"
#include "kolva/platform/system/system.h"
#include "kolva/platform/ui/form.h"
#include "kolva/sale/receipt_blocks.h"
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

namespace kolva {

// What the receipt window reads when it builds a receipt; the program fills it from the session.
struct CupomContext {
    db::Connection* banco = nullptr;
    settings::StationSettings* settings = nullptr;
    sys::Clock* clock = nullptr;
    sale::ReceiptConfig config;   // the `config` row as the main window holds it
    sale::ReceiptSession session; // LOGIN, ZerarContadorAtivo
    bool ImprimeAutoAtivo = false;
};

// The non-fiscal receipt: built into the text area `Cupom`, which is its preview; "Imprimir"
// (or Enter) prints it, "Sair" (or Esc) hides the window.
class TfrmCupomNaoFiscal : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmCupomNaoFiscal(QWidget* parent = nullptr);

    // Where the window takes its inputs from, asked anew for every receipt. Without it, the
    // App's settings, clock and connection and the `config` row read from the database.
    void setContext(std::function<CupomContext()> context) { context_ = std::move(context); }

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
    CupomContext context() const;
    void setText(const QString& text);

    std::function<CupomContext()> context_;
    QString text_;
};

} // namespace kolva
