/*
 * Reads the station's Setup.ini. The file's bytes are decoded from Windows-1252, split into lines
 * and trimmed, and each line is scanned for four keys whose values go into SetupIni.
 */
#include "kolva/shell/setup_ini.h"
#include "kolva/platform/text/cp1252.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace kolva::shell {

namespace {
// Blanks and control characters (everything up to U+0020) at both ends.
QString trimControl(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}
} // namespace

SetupIni parseSetupIni(const QByteArray& contents) {
    SetupIni ini;
    const QString text = text::fromCp1252(contents);
    // "\r\n" is tried first, so a Windows line ending counts as one break instead of leaving an
    // empty line in between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString& raw : text.split(lineBreak)) {
        const QString line = trimControl(raw);
        // 9 is the length of "IPSERVER="; at most 25 characters follow, and they are not trimmed
        // again. The keys are tested independently, so one line may set more than one field.
        if (line.contains(QLatin1String("IPSERVER="))) ini.server = line.mid(9, 25);
        if (line.contains(QLatin1String("CAMINHOCUPOMFISCAL=")))
            ini.caminhoCupomFiscal = trimControl(line.mid(19));
        if (line.contains(QLatin1String("MODELOFISCAL="))) ini.modeloFiscal = trimControl(line.mid(13));
        if (line.contains(QLatin1String("TIPOF="))) ini.tipoF = trimControl(line.mid(6));
    }
    return ini;
}

std::optional<SetupIni> readSetupIni(const QString& folder, QString* error) {
    const QString path = QDir(folder).filePath(QStringLiteral("Setup.ini"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Não foi possível abrir o arquivo de configuração \"%1\": %2")
                         .arg(QDir::toNativeSeparators(path),
                              f.exists() ? f.errorString() : QStringLiteral("arquivo não encontrado"));
        return std::nullopt;
    }
    return parseSetupIni(f.readAll());
}

} // namespace kolva::shell
