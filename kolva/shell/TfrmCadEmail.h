#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/ui/form.h"
#include "kolva/shell/email.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>

namespace kolva {

class TfrmEmail;

// "Cadastro de E-Mails": the mail server account in `config`, the recipients of `EMAIL`,
// and a test mail to every "CAIXA" recipient.
class TfrmCadEmail : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmCadEmail(QWidget* parent = nullptr);
    ~TfrmCadEmail() override;

    // What the window works with; each falls back to the program's own when not set: the
    // connection `banco`, a sender that reads `config` on every send, the notice window.
    void setSender(EmailSender* sender) { sender_ = sender; }
    void setNotice(TfrmEmail* notice) { notice_ = notice; }
    // Run after the settings are saved; without it the main window re-reads its copy of `config`.
    std::function<void()> onConfigSaved;
    // The pause after each notice of the test mailing.
    int pausaMs = 3000;

    void Novo();
    void btOKConfigClick();
    void btConfirmarClick();
    void grdMovDblClick();
    void btTesteClick();
    void btSairClick();
    // Re-reads the recipients grid.
    void AtualizaGrade();

    QLineEdit* txtHost;
    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QLineEdit* txtNomeSender;
    QLineEdit* txtEmailSender;
    QLineEdit* edPorta;
    QCheckBox* cbAutenticar;
    QPushButton* btOKConfig;
    QLineEdit* txtEmail;
    QComboBox* cboOperacao;
    QCheckBox* chkPrincipal;
    QPushButton* btConfirmar;
    QTableWidget* grdMov;
    QPushButton* btNovo;
    QPushButton* btTeste;
    QPushButton* btSair;

protected:
    void FormShow() override;

private:
    db::Connection& banco();
    EmailSender& sender();
    TfrmEmail& notice();
    void pausa();

    EmailSender* sender_ = nullptr;
    TfrmEmail* notice_ = nullptr;
    std::unique_ptr<EmailSender> ownSender_;
    std::unique_ptr<TfrmEmail> ownNotice_;
    bool enviando_ = false; // the test mailing runs
};

} // namespace kolva
