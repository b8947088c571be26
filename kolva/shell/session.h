#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/text/currency.h"
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace kolva::shell {

// The logged-in user and the switches of the station, set by a login and kept until the
// next one. Later windows read it; only the login and the settings window write it.
struct Session {
    bool logado = false;
    QSqlRecord usuario;    // the user's `senhas` row (QuerySenhas)
    QSqlRecord permissoes; // the user's `permissoes` row (QueryAplicaPermissoes); empty when none
    bool PodeAbrirCaixa = true;
    QString MaquinaAtual;
    int CodConsumidorFinal = 0;
    bool ControleEstoque = false;
    bool ZerarContadorAtivo = false;
    bool ImprimeItemAtivo = false;
    bool ImprimeAutoAtivo = false;
    bool PodeDeixarConta = false;

    int cod() const { return usuario.value(QStringLiteral("COD")).toInt(); }
    QString login() const { return usuario.value(QStringLiteral("LOGIN")).toString(); }
    QString senha() const { return usuario.value(QStringLiteral("SENHA")).toString(); }
    QString nome() const { return usuario.value(QStringLiteral("NOME")).toString(); }
    QString nivel() const { return usuario.value(QStringLiteral("NIVEL")).toString(); }
    text::Currency descMax() const;
    bool isAdmin() const { return nivel() == QLatin1String("ADMIN"); }
    bool temPermissoes() const { return !permissoes.isEmpty(); }
    // The value of one permission column; empty when the user has no permission row.
    QString permissao(const QString& column) const;
};

// The one `config` row ("select * from config;"), read again on demand. A column the table
// does not have throws DbError, as a query's field does; with no row every column is empty.
class ConfigRow {
public:
    void reload(db::Connection& connection);
    bool isOpen() const { return open_; }
    bool hasRow() const { return hasRow_; }
    void close() {
        open_ = false;
        hasRow_ = false;
        row_ = QSqlRecord();
    }
    const QSqlRecord& record() const { return row_; }
    QVariant value(const QString& field) const;
    QString str(const QString& field) const { return value(field).toString(); }
    int toInt(const QString& field) const { return value(field).toInt(); }
    double toDouble(const QString& field) const { return value(field).toDouble(); }
    QByteArray bytes(const QString& field) const { return value(field).toByteArray(); }

private:
    bool open_ = false;
    bool hasRow_ = false;
    QSqlRecord row_; // the row, or the columns with empty values when there is none
};

} // namespace kolva::shell
