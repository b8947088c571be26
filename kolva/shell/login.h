#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/settings/station_settings.h"
#include "kolva/shell/session.h"
#include <QMap>
#include <QSqlRecord>
#include <QString>
#include <optional>
#include <vector>

namespace kolva::shell {

// The user whose login and password are exactly the typed texts (the database's own
// comparison may ignore letter case); a deleted user (`DEL` "S") is not found.
std::optional<QSqlRecord> ProcuraUsuario(db::Connection& connection, const QString& login,
                                         const QString& senha);

// The user's `permissoes` row; an empty record when the user has none.
QSqlRecord CarregaPermissoes(db::Connection& connection, int codUsuario);

// False when this user has no register open on this station while another user has one.
bool VerificaPodeAbrirCaixa(db::Connection& connection, int codUsuario, const QString& maquina);

// The session of a user just found: permission row, station, PodeAbrirCaixa (checked when
// the permission `CAIXA` is not "N") and PodeDeixarConta.
Session AbreSessao(db::Connection& connection, const QSqlRecord& usuario, const QString& maquina);

// The switches taken from the `config` row and the station settings.
void AplicaChaves(Session& session, const ConfigRow& config, settings::StationSettings& settings);

// The `COD` of the customer "CONSUMIDOR FINAL", created when missing (once, whatever the
// number of stations asking at the same moment).
int VerificaConsumidorFinal(db::Connection& connection);

// Main-window entries switched by the permissions: one row per permission column, the
// entries named by their object names.
struct PermissionRow {
    const char* column;
    std::vector<const char*> entries;
};
const std::vector<PermissionRow>& permissionTable();
// The object name of the due-bills panel, shown or hidden with `CONTASPAGARRECEBER`.
inline constexpr const char* DueBillsPanel = "panelContas";

// For every switched entry (and the due-bills panel): whether the session allows it.
QMap<QString, bool> EstadoEntradas(const Session& session);

} // namespace kolva::shell
