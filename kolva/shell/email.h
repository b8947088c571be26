#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/mail/smtp_session.h"
#include <QString>
#include <QStringList>
#include <functional>

namespace kolva {

// The mail columns of the `config` row, as text ("" for NULL).
struct MailSettings {
    QString HOSTMAIL;
    QString PORTMAIL;
    QString USERNAMEMAIL;
    QString PASSWORDMAIL;
    QString AUTENTMAIL;
    QString MAILOPERACAO;
    QString NOMEOPERACAO;
};

MailSettings readMailSettings(db::Connection& conn);

// The part of `texto` after the first `inicio` and before the next `fim`; a delimiter that
// is not found cuts nothing. Without case sensitivity both sides are compared upper-cased.
void TextoEntre(const QString& texto, const QString& inicio, const QString& fim, bool caseSensitive,
                QString& resultado);
QString TextoEntre(const QString& texto, const QString& inicio, const QString& fim, bool caseSensitive);

// The program's mail sender: the SMTP client `idSMTP`, kept connected across a mailing, and
// `memoAnexos`, the full file names that the next messages carry as attachments.
class EmailSender {
public:
    using SettingsSource = std::function<MailSettings()>;
    // The settings are asked for afresh on every send.
    explicit EmailSender(SettingsSource settings);

    // Results: "OK" (sent, or no recipient), "CONFIG" (a setting is missing), "CONECT" (no
    // connection, refused log-in, a refusal asking for a log-in or for encryption, time-out, a
    // broken connection), "REMETENTE" (the server refused the sender address for good, at any
    // step; no mail of the mailing can go), "NAOENVIADO" (the server refused this mail otherwise:
    // for now, a mailbox that exists but cannot take it, its policy (a relay refused), a command,
    // or the message; the mailing goes on), the text between "<" and ">" of the server's refusal
    // of an address that cannot receive (the whole text when it holds neither), or the recipient
    // itself when it cannot be sent to at all
    // (blank, a control character or an angle bracket). What a refusal is about is read by
    // mail::classifyRefusal.
    // `desconectar` "S" closes the connection afterwards; anything else keeps it open.
    void EnviaEmail(const QString& destinatario, const QString& nomeRemetente, const QString& emailRemetente,
                    const QString& assunto, const QString& corpo, const QString& desconectar,
                    QString& resultado);

    QStringList memoAnexos;
    mail::SmtpSession idSMTP;

private:
    SettingsSource settings_;
};

// The recipients of a mailing: `EMAIL` of the rows whose OPERACAO is "CAIXA", in table order.
QStringList caixaRecipients(db::Connection& conn);
// Removes every recipient row with this address (a refused address); answers how many went.
int deleteRecipient(db::Connection& conn, const QString& address);
// Whether the result of a send to `recipient` is the refusal of that recipient's own address (the
// address the server named is the recipient's, in any letter case).
bool refusedAsItself(const QString& recipient, const QString& result);
// For a refused send of a mailing that deletes refused addresses: deletes the rows of the address
// the result names (none when it names no stored address); answers how many went. A recipient not
// refused as itself was not reached, whichever rows went.
int dropRefusedAddress(db::Connection& conn, const QString& result);

// The messages every mailing shows: the sender address refused (the mailing stopped), and the
// addresses that did not get the mail.
QString mensagemRemetenteRecusado(const QString& remetente);
QString mensagemNaoEntregue(const QStringList& enderecos);

// The window's writes.
void saveMailSettings(db::Connection& conn, const MailSettings& settings, int port);
void insertRecipient(db::Connection& conn, const QString& email, bool principal, const QString& operacao);
void deleteRecipientByCod(db::Connection& conn, int cod);

} // namespace kolva
