/*
 * Covers the station's settings file, a generic INI reader and writer, and the startup step that
 * fills in defaults. StationSettings lives in a given folder and exposes read, write and
 * LeGravaRegistro, which takes an operation name, a key, a value and an out argument. The tests
 * check the raw file bytes: lines end in CRLF and each key appears once. IniFile reads a section
 * and key without regard to letter case, keeps every line it does not change, and rewrites only
 * the line it sets.
 */
#include "kolva/platform/settings/ini_file.h"
#include "kolva/platform/settings/station_settings.h"
#include "kolva/shell/startup.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolva;

namespace {

// An unreadable or missing file gives empty bytes, so the content checks fail instead of crashing.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(StationSettings, ReadOfAMissingValueCreatesItEmpty) {
    QTemporaryDir dir;
    settings::StationSettings s(dir.path());
    QString out = QStringLiteral("untouched");
    // Reading a key that is absent writes it with an empty value and sets the out argument to
    // empty, overwriting "untouched".
    s.LeGravaRegistro(QStringLiteral("Read"), QStringLiteral("IMPRESSORA"), QString(), out);
    EXPECT_EQ(out, QString());
    EXPECT_TRUE(fileBytes(s.path()).contains("IMPRESSORA=\r\n"));
}

TEST(StationSettings, WriteLeavesTheOutArgumentAndUnknownOperationsOnlyCreate) {
    QTemporaryDir dir;
    settings::StationSettings s(dir.path());
    QString out = QStringLiteral("x");
    s.LeGravaRegistro(QStringLiteral("Write"), QStringLiteral("MODELO"), QStringLiteral("EPSON"), out);
    EXPECT_EQ(out, QStringLiteral("x"));
    // Operation names are matched with exact case: "read" does nothing to the out argument.
    s.LeGravaRegistro(QStringLiteral("read"), QStringLiteral("MODELO"), QString(), out);
    EXPECT_EQ(out, QStringLiteral("x")) << "only \"Read\" reads";
    // An unknown operation only creates the key, and it stores an empty value, not the "v" that
    // was passed.
    s.LeGravaRegistro(QStringLiteral("Other"), QStringLiteral("NOVO"), QStringLiteral("v"), out);
    EXPECT_EQ(s.read(QStringLiteral("NOVO")), QString());
    EXPECT_EQ(s.read(QStringLiteral("MODELO")), QStringLiteral("EPSON"));
}

TEST(StationSettings, ValuesSurviveAReopenAndKeepAccents) {
    QTemporaryDir dir;
    {
        settings::StationSettings s(dir.path());
        s.write(QStringLiteral("RODAPE"), QStringLiteral("Obrigado, volte sempre! ÇÃ"));
        // The second write replaces the first value in place. After reopening, the file holds one
        // RODAPE line with the last value, accents intact.
        s.write(QStringLiteral("RODAPE"), QStringLiteral("Até logo"));
    }
    settings::StationSettings again(dir.path());
    EXPECT_EQ(again.read(QStringLiteral("RODAPE")), QStringLiteral("Até logo"));
    EXPECT_EQ(fileBytes(again.path()).count("RODAPE="), 1);
}

TEST(IniFile, SectionsAndKeysIgnoreLetterCaseAndOtherLinesStay) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CaminhoCupom.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Spaces around "=" and after the value are trimmed when reading. The second section reuses
    // the key name to show that sections stay separate.
    f.write("; comentario\r\n[Arquivo]\r\nNome = C:\\NFCE\\nota.txt \r\n[Outra]\r\nNome=x\r\n");
    f.close();
    settings::IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("arquivo"), QStringLiteral("NOME")),
              QStringLiteral("C:\\NFCE\\nota.txt"));
    // The third argument is returned when the section is absent.
    EXPECT_EQ(ini.readString(QStringLiteral("Nada"), QStringLiteral("Nome"), QStringLiteral("def")),
              QStringLiteral("def"));
    ini.writeString(QStringLiteral("Arquivo"), QStringLiteral("Nome"), QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(ini.readString(QStringLiteral("Outra"), QStringLiteral("Nome")), QStringLiteral("x"));
    // The rewritten line loses its spaces, and the comment and section header before it keep their
    // bytes.
    EXPECT_TRUE(fileBytes(path).startsWith("; comentario\r\n[Arquivo]\r\nNome=/tmp/a.txt\r\n"));
}

TEST(StartupDefaults, WritesExactlyTheEightDefaultsWhereEmpty) {
    QTemporaryDir dir;
    settings::StationSettings s(dir.path());
    // A key that exists but holds an empty value counts as empty and receives its default, 10. A
    // key with a value, such as IMPRIMEAUTO, keeps it.
    s.write(QStringLiteral("NUMDIASCONTA"), QString());          // exists but empty: rewritten
    s.write(QStringLiteral("IMPRIMEAUTO"), QStringLiteral("S")); // set: kept
    shell::writeRegistryDefaults(s);
    const QList<std::pair<QString, QString>> expected = {{"NUMDIASCONTA", "10"},
                                                         {"TIPOPROCURA", "Nome"},
                                                         {"ABERTURAAUTOMATICABALCAO", "N"},
                                                         {"TAMANHOBOTAOCOMPL", "PEQUENO"},
                                                         {"ATIVARIMPFORMASPAG", "N"},
                                                         {"AGRUPARPRODUTOS", "N"},
                                                         {"IMPRIMEITEM", "S"},
                                                         {"IMPRIMEAUTO", "S"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(s.read(name), value) << name.toStdString();
    // Nothing else was written.
    const QByteArray bytes = fileBytes(s.path());
    // Nine CRLF endings: one section line plus the eight defaults. Any extra key written by the
    // defaults step would raise this count.
    EXPECT_EQ(bytes.count("\r\n"), 9) << bytes.constData(); // the section line and eight values
}

} // namespace
