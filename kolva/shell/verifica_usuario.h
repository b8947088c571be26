#pragma once
#include "kolva/platform/db/connection.h"
#include <QByteArray>
#include <QString>
#include <QVector>

// The supervisor check of the authorisation pad.
namespace kolva::shell {

struct UsuarioSupervisor {
    int COD = 0;
    QString LOGIN;
    QString NOME;
    QString SENHA;
    QString NIVEL;
    QByteArray IMAGE;
};

// Live users that are not waiters and have a level, by name.
QVector<UsuarioSupervisor> usuariosSupervisores(db::Connection& banco);

enum class Autorizacao { Autorizado, SenhaInvalida, SemPermissao };

// The typed password, in capitals, must equal the stored one; then ADMIN, or a permission row with
// PODECANCELARPEDIDO "S", authorises.
Autorizacao autorizaCancelamento(db::Connection& banco, const UsuarioSupervisor& usuario,
                                 const QString& senhaDigitada);

} // namespace kolva::shell
