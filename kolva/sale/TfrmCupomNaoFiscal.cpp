/*
 * Builds, previews and prints the non-fiscal receipt of a sale and the slip of a cash-book
 * operation. Each builder first empties the held text, then needs the counter frame from the
 * station settings and a record found by its numeric code; only then does setText store the built
 * text. setText keeps the text exactly as built for printing and shows it without carriage
 * returns. CupomFimDeVenda either builds and prints at once or builds and then shows the window,
 * following the session's ImprimeAutoAtivo. Imprimir sends nothing while the held text is empty,
 * so a failed build never prints.
 */
#include "kolva/sale/TfrmCupomNaoFiscal.h"
#include "kolva/app/app.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/sale/non_fiscal_receipt.h"
#include "kolva/sale/ui_counter_print.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <stdexcept>

namespace kolva {

namespace {
// Surrounding spaces are trimmed, so " 42 " gives 42, while "" or "12a" gives no value. Callers
// then skip the database and show the same not-found warning as for a code with no row.
std::optional<qint64> parseCode(const QString& code) {
    bool ok = false;
    const qint64 value = code.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

sale::ReceiptSession receiptSession(const shell::Session& s) {
    return {s.login(), s.ZerarContadorAtivo, s.ImprimeItemAtivo};
}
} // namespace

TfrmCupomNaoFiscal::TfrmCupomNaoFiscal(QWidget* parent) : ui::Form(parent) {
    setWindowTitle(QStringLiteral("Cupom Não Fiscal"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setKeyPreview(true);

    Cupom = ui::makeReceiptView(this, "Cupom", 44, 420);

    btImprimir = ui::makeButton(this, "btImprimir", QStringLiteral("Imprimir"));
    btImprimir->setToolTip(QStringLiteral("Confirmar Operação"));
    btSair = ui::makeButton(this, "btSair", QStringLiteral("Sair"));
    btSair->setToolTip(QStringLiteral("Fechar Janela"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btImprimir);
    buttons->addWidget(btSair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Cupom);
    layout->addLayout(buttons);

    onClick(btImprimir, [this] { Imprimir(); });
    onClick(btSair, [this] { closeForm(); });
}

// The display drops '\r', but text_ keeps each line ending as built for the printer. With a header
// message, linhaEmpresa is 2 and the third shown line is enlarged. A negative number or one past
// the last line leaves every line at the view's default size.
void TfrmCupomNaoFiscal::setText(const QString& text, int linhaEmpresa) {
    text_ = text;
    QString shown = text;
    // QString::remove changes its own string, so the copy `shown` keeps text_ untouched.
    Cupom->setPlainText(shown.remove(QLatin1Char('\r')));
    const QTextBlock bloco = Cupom->document()->findBlockByNumber(linhaEmpresa);
    if (linhaEmpresa < 0 || !bloco.isValid()) return;
    QTextCharFormat grande;
    grande.setFontPointSize(10);
    QTextCursor c(bloco);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.mergeCharFormat(grande);
    c.mergeBlockCharFormat(grande);
}

void TfrmCupomNaoFiscal::GeraCupomNaoFiscal(const QString& code) {
    App& app = App::instance();
    // A receipt that cannot be built leaves no older receipt behind to be printed by mistake.
    setText({});
    // Without a counter frame the text stays empty and nothing is shown, so a later Imprimir does
    // nothing.
    const std::optional<sale::ThermalTextFrame> frame = sale::counterFrame(app.settings());
    if (!frame) return;
    const std::optional<qint64> cod = parseCode(code);
    const sale::ReceiptSale sold = cod ? sale::loadReceiptSale(app.db(), *cod) : sale::ReceiptSale{};
    if (!sold.found) {
        ui::dialogs().warning(QStringLiteral("Cupom Não Fiscal"),
                              QStringLiteral("Venda %1 não encontrada.").arg(code));
        return;
    }
    const sale::ReceiptInputs in{*frame, sale::readReceiptConfig(app.db()), receiptSession(app.session()),
                                 app.settings().read(QStringLiteral("LIMITARDIGITOSPEDIDO")),
                                 app.clock().now()};
    // The shop-name line follows the title and the header message, when there is one.
    const int linhaEmpresa = in.config.MSGCABECALHOCUPOM.isEmpty() ? 1 : 2;
    // A FrameError leaves the text emptied above and only raises an error box. Any other exception
    // goes on to the caller.
    try {
        setText(sale::nonFiscalReceipt(sold, in), linhaEmpresa);
    } catch (const sale::FrameError& e) {
        ui::dialogs().error(QString(), QString::fromStdString(e.what()));
    }
}

void TfrmCupomNaoFiscal::GeraEntradaSaidaCaixa(const QString& code, const QString& kind) {
    App& app = App::instance();
    setText({});
    const std::optional<sale::ThermalTextFrame> frame = sale::counterFrame(app.settings());
    if (!frame) return;
    const std::optional<qint64> cod = parseCode(code);
    sale::CashOperation op = cod ? sale::loadCashOperation(app.db(), *cod) : sale::CashOperation{};
    if (!op.found) {
        ui::dialogs().warning(QStringLiteral("Cupom Não Fiscal"),
                              QStringLiteral("Operação de caixa %1 não encontrada.").arg(code));
        return;
    }
    // A row with no TIPO takes the kind the caller passed, e.g. "E" for an entry.
    if (op.TIPO.isEmpty()) op.TIPO = kind;
    setText(sale::cashOperationSlip(op, *frame, sale::readReceiptConfig(app.db())));
}

// On the automatic path, a failed build leaves the text empty, so Imprimir prints nothing and no
// window comes up.
void TfrmCupomNaoFiscal::CupomFimDeVenda(const QString& code) {
    if (App::instance().session().ImprimeAutoAtivo) {
        GeraCupomNaoFiscal(code);
        Imprimir();
        return;
    }
    // Built before it shows: the boxes raised while building (printer settings, a missing sale)
    // are answered before this window, which stays on top, comes up.
    GeraCupomNaoFiscal(code);
    showForm();
}

void TfrmCupomNaoFiscal::Imprimir() {
    // Guards both a build that failed and a window that was never filled.
    if (text_.isEmpty()) return;
    settings::StationSettings& settings = App::instance().settings();
    sale::printCounter(settings, text_, false);
    sale::printCounter(settings, QString(), true);
}

// Return and Enter both print, Esc hides the window. Returning true consumes the key, and any
// other key goes on to normal handling.
bool TfrmCupomNaoFiscal::FormKeyDown(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Imprimir();
        return true;
    case Qt::Key_Escape:
        closeForm();
        return true;
    default:
        return false;
    }
}

} // namespace kolva
