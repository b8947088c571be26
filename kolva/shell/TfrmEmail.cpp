/*
 * Builds a frameless, always-on-top dialog whose titled group box holds two centred labels. When
 * shown, it centres itself on the main window. Callers replace both lines through mostra.
 */
#include "kolva/shell/TfrmEmail.h"
#include "kolva/app/app.h"
#include <QGroupBox>
#include <QVBoxLayout>

namespace kolva {

TfrmEmail::TfrmEmail(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("frmEmail"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

    auto* panel = new QGroupBox(QStringLiteral("Envio de E-Mail"), this);
    lbMsgMail1 = new QLabel(panel);
    lbMsgMail1->setObjectName(QStringLiteral("lbMsgMail1"));
    lbMsgMail2 = new QLabel(panel);
    lbMsgMail2->setObjectName(QStringLiteral("lbMsgMail2"));
    for (QLabel* l : {lbMsgMail1, lbMsgMail2}) {
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(320);
    }
    auto* inner = new QVBoxLayout(panel);
    inner->addWidget(lbMsgMail1);
    inner->addWidget(lbMsgMail2);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(panel);
}

void TfrmEmail::FormShow() {
    // Centring is skipped when no application object exists, so the dialog can also be shown
    // without one.
    if (App::exists()) App::instance().centreOnMainWindow(*this);
}

void TfrmEmail::mostra(const QString& linha1, const QString& linha2) {
    lbMsgMail1->setText(linha1);
    lbMsgMail2->setText(linha2);
    // repaint paints at once instead of scheduling an update, so the new lines appear even while
    // the caller keeps the event loop busy.
    repaint();
}

} // namespace kolva
