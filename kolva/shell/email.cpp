/*
 * Sends single mails over SMTP and keeps the tables behind mailings: the mail settings in `config`
 * and the recipient list in `EMAIL`. EnviaEmail reads the settings through the source given to
 * EmailSender on every call and checks them and the address. It then sends through idSMTP with
 * memoAnexos as attachments and folds the outcome into one result text. A mailing loop can feed
 * that text to refusedAsItself and dropRefusedAddress to prune refused addresses, and to the two
 * message builders for its report. TextoEntre pulls the refused address out of the server's reply.
 */
#include "kolva/shell/email.h"
#include "kolva/platform/db/query.h"

namespace kolva {

MailSettings readMailSettings(db::Connection& conn) {
    db::Query q(conn, "SELECT HOSTMAIL, PORTMAIL, USERNAMEMAIL, PASSWORDMAIL, AUTENTMAIL, MAILOPERACAO, "
                      "NOMEOPERACAO FROM config");
    q.exec();
    MailSettings s;
    // With no `config` row every field stays empty, which EnviaEmail then answers with "CONFIG".
    if (q.isEmpty()) return s;
    s.HOSTMAIL = q.str("HOSTMAIL");
    s.PORTMAIL = q.isNull("PORTMAIL") ? QString() : q.str("PORTMAIL");
    s.USERNAMEMAIL = q.str("USERNAMEMAIL");
    s.PASSWORDMAIL = q.str("PASSWORDMAIL");
    s.AUTENTMAIL = q.str("AUTENTMAIL");
    s.MAILOPERACAO = q.str("MAILOPERACAO");
    s.NOMEOPERACAO = q.str("NOMEOPERACAO");
    return s;
}

void TextoEntre(const QString& texto, const QString& inicio, const QString& fim, bool caseSensitive,
                QString& resultado) {
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString text = texto;
    const qsizetype start = text.indexOf(inicio, 0, cs);
    if (start >= 0) text = text.mid(start + inicio.size());
    const qsizetype end = text.indexOf(fim, 0, cs);
    if (end >= 0) text = text.left(end);
    resultado = text;
}

QString TextoEntre(const QString& texto, const QString& inicio, const QString& fim, bool caseSensitive) {
    QString out;
    TextoEntre(texto, inicio, fim, caseSensitive, out);
    return out;
}

EmailSender::EmailSender(SettingsSource settings) : settings_(std::move(settings)) {}

void EmailSender::EnviaEmail(const QString& destinatario, const QString& nomeRemetente,
                             const QString& emailRemetente, const QString& assunto, const QString& corpo,
                             const QString& desconectar, QString& resultado) {
    // An empty recipient counts as sent without reading the settings or touching the connection.
    if (destinatario.isEmpty()) {
        resultado = QStringLiteral("OK");
        return;
    }
    const MailSettings s = settings_();
    // MAILOPERACAO and NOMEOPERACAO are not required here; the sender name and address come from
    // the caller.
    if (s.HOSTMAIL.isEmpty() || s.USERNAMEMAIL.isEmpty() || s.PASSWORDMAIL.isEmpty() ||
        s.PORTMAIL.isEmpty() || s.AUTENTMAIL.isEmpty()) {
        resultado = QStringLiteral("CONFIG");
        return;
    }

    // An address that no server could take is refused like one the server names, so that
    // the mailing drops it and goes on.
    if (!mail::SmtpSession::usableAddress(destinatario)) {
        // Answering the recipient itself makes refusedAsItself true, so the mailing drops the
        // address as it would one the server refused.
        resultado = destinatario;
        if (desconectar == QLatin1String("S")) idSMTP.disconnect();
        return;
    }

    mail::SmtpServer server;
    server.host = s.HOSTMAIL;
    // A port text that is not a number converts to 0 under QString::toInt.
    server.port = s.PORTMAIL.toInt();
    server.authLogin = s.AUTENTMAIL == QLatin1String("S");
    server.user = s.USERNAMEMAIL;
    server.password = s.PASSWORDMAIL;

    mail::MailMessage message;
    message.fromName = nomeRemetente;
    message.fromAddress = emailRemetente;
    message.to = destinatario;
    message.subject = assunto;
    message.body = corpo;
    // The attachment list is copied at each send, so changing memoAnexos between sends of a
    // mailing changes what the later messages carry.
    message.attachments = memoAnexos;

    const mail::SendResult sent = idSMTP.send(server, message);
    switch (sent.status) {
    case mail::SendStatus::Sent:
        resultado = QStringLiteral("OK");
        break;
    case mail::SendStatus::RecipientRefused:
        TextoEntre(sent.serverText, QStringLiteral("<"), QStringLiteral(">"), false, resultado);
        if (resultado.trimmed().isEmpty()) // "<>": keep the server's words rather than nothing
            resultado = sent.serverText;
        break;
    case mail::SendStatus::SenderRefused:
        resultado = QStringLiteral("REMETENTE");
        break;
    case mail::SendStatus::NotSent:
        resultado = QStringLiteral("NAOENVIADO");
        break;
    case mail::SendStatus::Failed:
        resultado = QStringLiteral("CONECT");
        break;
    }
    // Disconnection also follows a failed or refused send, but the "CONFIG" and empty-recipient
    // returns leave the connection as it was.
    if (desconectar == QLatin1String("S")) idSMTP.disconnect();
}

QStringList caixaRecipients(db::Connection& conn) {
    // Ordering by COD keeps the recipients in the order they were inserted into the table.
    db::Query q(conn, "select EMAIL from EMAIL where OPERACAO=:OPERACAO order by COD");
    q.bind(QStringLiteral("OPERACAO"), QStringLiteral("CAIXA")).exec();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out.append(q.str(QStringLiteral("EMAIL")));
    return out;
}

int deleteRecipient(db::Connection& conn, const QString& address) {
    // Rows of every OPERACAO holding this address are removed, not just the "CAIXA" ones.
    db::Query q(conn, "delete from EMAIL where EMAIL=:EMAIL");
    q.bind(QStringLiteral("EMAIL"), address).exec();
    return q.rowsAffected();
}

bool refusedAsItself(const QString& recipient, const QString& result) {
    return result != QLatin1String("NAOENVIADO") && result.compare(recipient, Qt::CaseInsensitive) == 0;
}

int dropRefusedAddress(db::Connection& conn, const QString& result) {
    // Any other result text is taken as the address to delete; a text that matches no row deletes
    // nothing and answers 0.
    return result == QLatin1String("NAOENVIADO") ? 0 : deleteRecipient(conn, result);
}

QString mensagemRemetenteRecusado(const QString& remetente) {
    return QStringLiteral("O servidor de e-mail recusou o endereço do remetente") +
           (remetente.isEmpty() ? QString() : QStringLiteral(" (") + remetente + QStringLiteral(")")) +
           QStringLiteral(". Confira o e-mail de envio no Cadastro de E-Mails.");
}

QString mensagemNaoEntregue(const QStringList& enderecos) {
    return QStringLiteral("O e-mail não foi entregue a: ") + enderecos.join(QStringLiteral(", "));
}

void saveMailSettings(db::Connection& conn, const MailSettings& s, int port) {
    // The update has no where clause, so it writes every `config` row. The port is bound from the
    // separate int argument, and s.PORTMAIL is not read.
    db::Query(conn, "update config set HOSTMAIL=:HOST, USERNAMEMAIL=:USUARIO, PASSWORDMAIL=:SENHA, "
                    "MAILOPERACAO=:MAIL, NOMEOPERACAO=:NOME, PORTMAIL=:PORTA, AUTENTMAIL=:AUTENT")
        .bind(QStringLiteral("HOST"), s.HOSTMAIL)
        .bind(QStringLiteral("USUARIO"), s.USERNAMEMAIL)
        .bind(QStringLiteral("SENHA"), s.PASSWORDMAIL)
        .bind(QStringLiteral("MAIL"), s.MAILOPERACAO)
        .bind(QStringLiteral("NOME"), s.NOMEOPERACAO)
        .bind(QStringLiteral("PORTA"), port)
        .bind(QStringLiteral("AUTENT"), s.AUTENTMAIL)
        .exec();
}

void insertRecipient(db::Connection& conn, const QString& email, bool principal, const QString& operacao) {
    // The flag is stored as the text "S" or "N", the same convention the other flag columns use.
    db::Query(conn, "insert into EMAIL(EMAIL,PRINCIPAL,OPERACAO) values (:EMAIL,:PRINCIPAL,:OPERACAO)")
        .bind(QStringLiteral("EMAIL"), email)
        .bind(QStringLiteral("PRINCIPAL"), principal ? QStringLiteral("S") : QStringLiteral("N"))
        .bind(QStringLiteral("OPERACAO"), operacao)
        .exec();
}

void deleteRecipientByCod(db::Connection& conn, int cod) {
    db::Query(conn, "delete from EMAIL where COD=:COD").bind(QStringLiteral("COD"), cod).exec();
}

} // namespace kolva
