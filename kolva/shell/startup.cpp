/*
 * Start-up helpers: they fill empty station settings with default values and turn a connection
 * failure into the caption and text shown to the user.
 */
#include "kolva/shell/startup.h"

namespace kolva::shell {

const RegistryDefault RegistryDefaults[8] = {
    {"NUMDIASCONTA", "10"},
    {"TIPOPROCURA", "Nome"},
    {"ABERTURAAUTOMATICABALCAO", "N"},
    {"TAMANHOBOTAOCOMPL", "PEQUENO"},
    {"ATIVARIMPFORMASPAG", "N"},
    {"AGRUPARPRODUTOS", "N"},
    {"IMPRIMEITEM", "S"},
    {"IMPRIMEAUTO", "N"},
};

void writeRegistryDefaults(settings::StationSettings& settings) {
    for (const auto& d : RegistryDefaults) {
        const QString name = QString::fromLatin1(d.name);
        // Only empty values are written, so a station's own choices survive every start; for
        // example, an IMPRIMEITEM already set to "N" stays "N".
        if (settings.read(name).isEmpty()) settings.write(name, QString::fromLatin1(d.value));
    }
}

namespace {
// Appended, after a blank line, to every connection failure message.
const QString SupportLines = QStringLiteral("Entre em contato com a MORVIK\n"
                                            "Suporte técnico: suporte@morvik.com.br");
}

bool isDatabaseServiceError(const db::DbError& error) {
    return error.serverUnreachable() || error.code() == db::DbError::UnknownDatabase;
}

ConnectionFailure connectionFailureMessage(const db::DbError& error) {
    const QString caption = QStringLiteral("Serviço de Banco");
    // An unreachable server is checked first, so that message wins over the database code when
    // both apply.
    if (error.serverUnreachable())
        return {caption, QStringLiteral("Serviço de banco de dados não inicializado!\n\n") + SupportLines};
    if (error.code() == db::DbError::UnknownDatabase)
        return {caption, QStringLiteral("Banco de dados não Localizado!\n\n") + SupportLines};
    // Any other failure shows the connection's own error text.
    return {caption, QStringLiteral("Não foi possível conectar ao banco de dados:\n") + error.text() +
                         QStringLiteral("\n\n") + SupportLines};
}

} // namespace kolva::shell
