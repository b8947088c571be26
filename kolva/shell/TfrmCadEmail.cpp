/*
 * Runs the mail settings window: one group edits the server account kept in `config`, another adds
 * recipients to `EMAIL`, the grid lists them and a double-click deletes one, and the test button
 * mails each address caixaRecipients answers. Each successful write is followed by AtualizaGrade
 * and Novo, so the grid is re-read from the table and the edits go back to the stored settings
 * with the recipient fields emptied. The sender and the notice window are taken from the injected
 * pointers first, then from the running App, then from objects this window creates once and owns.
 * The test mailing disables the window and runs nested event loops during its pauses, and a scope
 * guard undoes that on every way out.
 */
#include "kolva/shell/TfrmCadEmail.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/shell/TfrmEmail.h"
#include "kolva/shell/TfrmInicial.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

namespace kolva {

namespace {
// Titles of the message boxes, one per action, so each dialog names the task that raised it.
const QString CaptionConfig = QStringLiteral("Configuração de E-mails");
const QString CaptionCadastro = QStringLiteral("Cadastro E-Mail");
const QString CaptionExclusao = QStringLiteral("Exclusão E-Mail");
const QString CaptionEnvio = QStringLiteral("Envio de E-Mail");

QLineEdit* edit(QWidget* parent, const char* name, int maxLength) {
    return ui::makeEdit(parent, name, maxLength);
}
} // namespace

// Builds the settings group, the recipient group, the grid and the button row, then connects each
// button to its member handler through onClick.
TfrmCadEmail::TfrmCadEmail(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("frmCadEmail"));
    setWindowTitle(QStringLiteral("Cadastro de E-Mails"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);

    auto* config = new QGroupBox(QStringLiteral("Configurações Envio"), this);
    // Widths of the `config` columns, so that nothing stored is cut when shown and saved.
    txtHost = edit(config, "txtHost", 50);
    txtUserName = edit(config, "txtUserName", 50);
    txtPassword = edit(config, "txtPassword", 100);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtNomeSender = edit(config, "txtNomeSender", 30);
    txtEmailSender = edit(config, "txtEmailSender", 50);
    edPorta = edit(config, "edPorta", 10);
    cbAutenticar = new QCheckBox(QStringLiteral("Autenticar"), config);
    cbAutenticar->setObjectName(QStringLiteral("cbAutenticar"));
    btOKConfig = ui::makeButton(config, "btOKConfig", QStringLiteral("Confirma Configuração"));
    auto* configForm = new QFormLayout(config);
    configForm->addRow(QStringLiteral("Host:"), txtHost);
    configForm->addRow(QStringLiteral("User Name:"), txtUserName);
    configForm->addRow(QStringLiteral("Password:"), txtPassword);
    configForm->addRow(QStringLiteral("Nome:"), txtNomeSender);
    configForm->addRow(QStringLiteral("E-Mail:"), txtEmailSender);
    configForm->addRow(QStringLiteral("Porta:"), edPorta);
    configForm->addRow(cbAutenticar);
    configForm->addRow(btOKConfig);

    auto* dados = new QGroupBox(QStringLiteral("Dados Email"), this);
    txtEmail = edit(dados, "txtEmail", 60);
    // Lower-cases the address while it is typed. The cursor is saved first because setText moves
    // it to the end, and the early return skips the rewrite when the text is already lower case.
    // setText does not emit textEdited, so the rewrite does not run this handler again.
    connect(txtEmail, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text == text.toLower()) return;
        const int cursor = txtEmail->cursorPosition();
        txtEmail->setText(text.toLower());
        txtEmail->setCursorPosition(cursor);
    });
    cboOperacao = new QComboBox(dados);
    cboOperacao->setObjectName(QStringLiteral("cboOperacao"));
    // The chosen text is stored with the recipient as it stands (currentText in btConfirmarClick).
    // Novo sets the index to -1, and with nothing chosen currentText is empty, so a recipient
    // confirmed without a choice gets an empty operation.
    cboOperacao->addItems({QStringLiteral("CAIXA"), QStringLiteral("ESTOQUE")});
    chkPrincipal = new QCheckBox(QStringLiteral("Principal"), dados);
    chkPrincipal->setObjectName(QStringLiteral("chkPrincipal"));
    btConfirmar = ui::makeButton(dados, "btConfirmar", QStringLiteral("Confirma E-Mail"));
    auto* dadosForm = new QFormLayout(dados);
    dadosForm->addRow(QStringLiteral("E-Mail:"), txtEmail);
    dadosForm->addRow(QStringLiteral("Operação:"), cboOperacao);
    dadosForm->addRow(chkPrincipal);
    dadosForm->addRow(btConfirmar);

    // Three shown columns; the row's COD is not shown but kept in column 0's UserRole data by
    // AtualizaGrade.
    grdMov = new QTableWidget(0, 3, this);
    grdMov->setObjectName(QStringLiteral("grdMov"));
    grdMov->setHorizontalHeaderLabels(
        {QStringLiteral("E-Mail"), QStringLiteral("Operação"), QStringLiteral("Princ.")});
    grdMov->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdMov->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no edit triggers a double-click does not open an editor; it only reaches
    // cellDoubleClicked, which leads to deletion.
    grdMov->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMov->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdMov->verticalHeader()->hide();

    btNovo = ui::makeButton(this, "btNovo", QStringLiteral("Novo"));
    btTeste = ui::makeButton(this, "btTeste", QStringLiteral("Teste E-Mail"));
    btSair = ui::makeButton(this, "btSair", QStringLiteral("Sair"));

    auto* groups = new QHBoxLayout;
    groups->addWidget(config);
    groups->addWidget(dados);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btNovo);
    buttons->addWidget(btTeste);
    buttons->addStretch();
    buttons->addWidget(btSair);
    auto* top = new QVBoxLayout(this);
    top->addLayout(groups);
    top->addWidget(grdMov);
    top->addLayout(buttons);

    onClick(btOKConfig, [this] { btOKConfigClick(); });
    onClick(btConfirmar, [this] { btConfirmarClick(); });
    onClick(btNovo, [this] { Novo(); });
    onClick(btTeste, [this] { btTesteClick(); });
    onClick(btSair, [this] { btSairClick(); });
    connect(grdMov, &QTableWidget::cellDoubleClicked, this,
            [this] { ui::guarded([this] { grdMovDblClick(); }); });
}

TfrmCadEmail::~TfrmCadEmail() = default;

db::Connection& TfrmCadEmail::banco() {
    return App::instance().db();
}

// Resolution order: an injected sender, then the main window's Email when an App and main window
// exist, else a sender made on first need and kept for the window's lifetime, which reads the mail
// settings from the database through the lambda it is given.
EmailSender& TfrmCadEmail::sender() {
    if (sender_) return *sender_;
    if (App::exists())
        if (auto* main = App::instance().form<TfrmInicial>()) return main->Email;
    if (!ownSender_) ownSender_ = std::make_unique<EmailSender>([this] { return readMailSettings(banco()); });
    return *ownSender_;
}

// Same order as sender(): the injected window, then the App's shared TfrmEmail, else one made on
// first need and owned by this window.
TfrmEmail& TfrmCadEmail::notice() {
    if (notice_) return *notice_;
    if (App::exists())
        if (auto* shared = App::instance().form<TfrmEmail>()) return *shared;
    if (!ownNotice_) ownNotice_ = std::make_unique<TfrmEmail>();
    return *ownNotice_;
}

// Centres only when an App exists, so the window can also be shown without one; then the edits and
// the grid are filled from the database.
void TfrmCadEmail::FormShow() {
    if (App::exists()) App::instance().centreOnMainWindow(*this);
    ui::guarded([this] {
        Novo();
        AtualizaGrade();
    });
}

// Overwrites the account fields with the stored settings, so unsaved edits are lost, and clears
// the recipient fields. Authentication is checked only when the stored value is exactly "S".
void TfrmCadEmail::Novo() {
    const MailSettings s = readMailSettings(banco());
    txtHost->setText(s.HOSTMAIL);
    txtUserName->setText(s.USERNAMEMAIL);
    txtPassword->setText(s.PASSWORDMAIL);
    txtNomeSender->setText(s.NOMEOPERACAO);
    txtEmailSender->setText(s.MAILOPERACAO);
    edPorta->setText(s.PORTMAIL);
    cbAutenticar->setChecked(s.AUTENTMAIL == QLatin1String("S"));
    txtEmail->clear();
    cboOperacao->setCurrentIndex(-1);
    chkPrincipal->setChecked(false);
}

// setRowCount(0) drops the old rows before every EMAIL row is added again. Deletion later reads
// the COD kept in column 0, so it does not depend on the address shown.
void TfrmCadEmail::AtualizaGrade() {
    db::Query q(banco(), "select * from EMAIL");
    q.exec();
    grdMov->setRowCount(0);
    for (q.first(); !q.eof(); q.next()) {
        const int row = grdMov->rowCount();
        grdMov->insertRow(row);
        auto* email = new QTableWidgetItem(q.str(QStringLiteral("EMAIL")));
        email->setData(Qt::UserRole, q.toInt(QStringLiteral("COD")));
        grdMov->setItem(row, 0, email);
        grdMov->setItem(row, 1, new QTableWidgetItem(q.str(QStringLiteral("OPERACAO"))));
        grdMov->setItem(row, 2, new QTableWidgetItem(q.str(QStringLiteral("PRINCIPAL"))));
    }
}

// The port is checked before anything is asked: text that is not a whole number, or a number
// outside 1..65535 such as "0" or "70000", stops here and nothing is saved. The valid port goes to
// saveMailSettings as the parsed int, apart from the other fields.
void TfrmCadEmail::btOKConfigClick() {
    bool ok = false;
    const int porta = edPorta->text().toInt(&ok);
    if (!ok || porta < 1 || porta > 65535) {
        ui::dialogs().information(CaptionConfig, QStringLiteral("Porta Inválida!"));
        return;
    }
    if (!ui::dialogs().question(CaptionConfig, QStringLiteral("Confirma Dados?"))) return;
    MailSettings s;
    s.HOSTMAIL = txtHost->text();
    s.USERNAMEMAIL = txtUserName->text();
    s.PASSWORDMAIL = txtPassword->text();
    s.MAILOPERACAO = txtEmailSender->text();
    s.NOMEOPERACAO = txtNomeSender->text();
    s.AUTENTMAIL = cbAutenticar->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    saveMailSettings(banco(), s, porta);
    ui::dialogs().information(CaptionConfig, QStringLiteral("Configurações realizadas com sucesso!"));
    // Refreshes whoever holds a copy of `config`: the callback when one is set, else the main
    // window's QueryConfig; with neither, nothing is refreshed. Novo then shows the values just
    // saved.
    if (onConfigSaved)
        onConfigSaved();
    else if (TfrmInicial* main = App::exists() ? App::instance().form<TfrmInicial>() : nullptr)
        main->QueryConfig.reload(main->banco());
    Novo();
    txtHost->setFocus();
}

// The address and operation are stored as typed, with no check here; the grid is re-read so the
// new row shows.
void TfrmCadEmail::btConfirmarClick() {
    if (!ui::dialogs().question(CaptionCadastro, QStringLiteral("Confirma Dados?"))) return;
    insertRecipient(banco(), txtEmail->text(), chkPrincipal->isChecked(), cboOperacao->currentText());
    ui::dialogs().information(CaptionCadastro, QStringLiteral("E-Mail cadastrado com sucesso!"));
    AtualizaGrade();
    Novo();
    txtEmail->setFocus();
}

// Without a current row, or with an empty first cell, it returns before asking. The COD comes from
// column 0's UserRole data, set in AtualizaGrade.
void TfrmCadEmail::grdMovDblClick() {
    const int row = grdMov->currentRow();
    if (row < 0 || !grdMov->item(row, 0)) return;
    const int cod = grdMov->item(row, 0)->data(Qt::UserRole).toInt();
    if (!ui::dialogs().question(CaptionExclusao, QStringLiteral("Confirma exclusão de e-mail?"))) return;
    deleteRecipientByCod(banco(), cod);
    ui::dialogs().information(CaptionExclusao, QStringLiteral("E-Mail excluido com sucesso!"));
    AtualizaGrade();
    Novo();
    txtEmail->setFocus();
}

// Waits pausaMs while the event loop keeps running, so the notice repaints during the wait; zero
// or less returns at once. The timer's context is the loop, so the quit call is tied to that loop.
void TfrmCadEmail::pausa() {
    if (pausaMs <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(pausaMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Mails a test message to each recipient in turn and sorts each answer: "OK" goes on to the next,
// "CONFIG" and "CONECT" end the run after one notice, "REMETENTE" ends it with a warning about the
// sender, and any other answer is taken as a refused address.
void TfrmCadEmail::btTesteClick() {
    // The pauses run the event loop: the window stays out of use until the mailing ends.
    if (enviando_) return;
    TfrmEmail& aviso = notice();
    EmailSender& envio = sender();
    // The notice never outlives the mailing, the connection is closed and the window given
    // back however it ends.
    struct End {
        TfrmCadEmail& form;
        TfrmEmail& aviso;
        EmailSender& envio;
        ~End() {
            envio.idSMTP.disconnect();
            aviso.closeForm();
            form.enviando_ = false;
            form.setEnabled(true);
        }
    } end{*this, aviso, envio};
    // Set only after `end` exists, so its destructor resets the flag and re-enables the window on
    // every way out, the early returns included.
    enviando_ = true;
    setEnabled(false);

    aviso.mostra(QStringLiteral("Enviando E-Mail(s)"), QStringLiteral("Aguarde uns instantes..."));
    aviso.showForm();
    // Lets the notice paint before the sends start.
    QCoreApplication::processEvents();
    // Clears attachments left in the sender from an earlier mailing, since the sender may be
    // shared with the main window.
    envio.memoAnexos.clear();
    // The sender address is read once and used for every recipient and for the refused-sender
    // message.
    const QString remetente = readMailSettings(banco()).MAILOPERACAO;

    QStringList naoEntregues;
    for (const QString& email : caixaRecipients(banco())) {
        QString resultado;
        envio.EnviaEmail(email, QStringLiteral("Farmácia Velmara"), remetente, QStringLiteral("Teste EMAIL "),
                         QStringLiteral("Teste de E-mail do Kolva"), QStringLiteral("N"), resultado);
        if (resultado == QLatin1String("OK")) continue;
        // The remaining recipients are not tried; the notice stays up for one pause and `end` then
        // closes it.
        if (resultado == QLatin1String("CONFIG") || resultado == QLatin1String("CONECT")) {
            aviso.mostra(resultado == QLatin1String("CONFIG") ? QStringLiteral("Erro nas configurações do ")
                                                              : QStringLiteral("Erro ao se comunicar com o "),
                         QStringLiteral("servidor de E-Mail!"));
            pausa();
            return;
        }
        // The notice is closed here, before the modal warning, rather than by `end` after it.
        if (resultado == QLatin1String("REMETENTE")) {
            envio.idSMTP.disconnect();
            aviso.closeForm();
            ui::dialogs().warning(CaptionEnvio, mensagemRemetenteRecusado(remetente));
            return;
        }
        // An address the server refused for good loses its rows and is shown as invalid; a
        // recipient refused otherwise, also by a refusal naming another stored address, keeps its
        // row and is shown as not sent.
        const bool apagado = dropRefusedAddress(banco(), resultado) > 0;
        // The grid is re-read after every refusal, so a row that was dropped disappears at once.
        const bool proprio = refusedAsItself(email, resultado);
        AtualizaGrade();
        if (apagado || proprio) {
            aviso.mostra(QStringLiteral("E-mail inválido: "), resultado);
            pausa();
        }
        // A recipient refused as itself is only shown as invalid; any other refusal is also kept
        // for the closing warning.
        if (!proprio) {
            naoEntregues.append(email);
            aviso.mostra(QStringLiteral("E-mail não enviado: "), email);
            pausa();
        }
        // Puts the waiting text back before the next recipient.
        aviso.mostra(QStringLiteral("Enviando E-Mail(s)"), QStringLiteral("Aguarde uns instantes..."));
    }
    envio.idSMTP.disconnect();
    // Any undelivered recipient replaces the success notice with one warning naming them all.
    if (!naoEntregues.isEmpty()) {
        aviso.closeForm();
        ui::dialogs().warning(CaptionEnvio, mensagemNaoEntregue(naoEntregues));
        return;
    }
    aviso.mostra(QStringLiteral("E-Mail(s) Enviado(s)"), QStringLiteral("com sucesso..."));
    pausa();
}

void TfrmCadEmail::btSairClick() {
    closeForm();
}

} // namespace kolva
