#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace kolva::shell {

// The values that "Setup.ini" gives the program.
struct SetupIni {
    QString server;             // "IPSERVER="
    QString caminhoCupomFiscal; // "CAMINHOCUPOMFISCAL="
    QString modeloFiscal;       // "MODELOFISCAL="
    QString tipoF;              // "TIPOF="
};

// Each line is trimmed; a key found anywhere in it takes its value from a fixed position
// of the trimmed line; a later line wins; the last line needs no line break.
SetupIni parseSetupIni(const QByteArray& contents);

// Reads "Setup.ini" from the folder; nullopt with the reason when it cannot be read.
std::optional<SetupIni> readSetupIni(const QString& folder, QString* error);

} // namespace kolva::shell
