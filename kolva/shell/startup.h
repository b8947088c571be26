#pragma once
#include "kolva/platform/db/dberror.h"
#include "kolva/platform/settings/station_settings.h"
#include <QString>

namespace kolva::shell {

inline constexpr const char* VersaoSistemaAtual = "2017.08.01";
inline constexpr const char* DatabaseName = "pdv";
inline constexpr const char* DatabaseUser = "morvik";
inline constexpr const char* DatabasePassword = "74068";

// The station defaults written at start when a value is empty, in this order.
struct RegistryDefault {
    const char* name;
    const char* value;
};
extern const RegistryDefault RegistryDefaults[8];
void writeRegistryDefaults(settings::StationSettings& settings);

// What the user is told when the connection fails: the database-service messages for an
// unreachable server and a missing database, else the connection's (Portuguese) text.
struct ConnectionFailure {
    QString caption;
    QString text;
};
ConnectionFailure connectionFailureMessage(const db::DbError& error);
// True for the failures that end the program whenever they happen during the run.
bool isDatabaseServiceError(const db::DbError& error);

} // namespace kolva::shell
