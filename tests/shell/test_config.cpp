// The page saves of the settings window, called directly.
#include "kolva/platform/db/query.h"
#include "kolva/platform/settings/station_settings.h"
#include "kolva/shell/configuracoes.h"
#include "tests/support/config_rows.h"
#include "tests/support/testdb.h"
#include <QSqlField>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::shell;

namespace {

using Row = test::ConfigRowValues;
using test::changes;
using test::configRow;

// Each test starts from a reset database and from station settings kept in a fresh temporary
// folder; session_ takes the flags that the Geral and Cupons saves switch.
class ConfigSave : public ::testing::Test {
protected:
    void SetUp() override {
        test::TestDatabase::instance().reset();
        ASSERT_TRUE(folder.isValid());
        settings = std::make_unique<settings::StationSettings>(folder.path());
    }
    QTemporaryDir folder;
    std::unique_ptr<settings::StationSettings> settings;
    Session session_;
};

// Each case saves one page, then compares the columns that changed in the config row with what was
// typed; the Impressoras and Balanças pages write only station settings, so their expected map is
// empty.
TEST_F(ConfigSave, EachPageWritesExactlyItsColumnsWithTheValuesAsTyped) {
    struct Case {
        const char* page;
        std::function<ConfigRefresh()> save;
        QMap<QString, QString> expected;
    };
    const QList<Case> cases = {
        {"Dados",
         [&] {
             // Apostrophes and non-ASCII letters must reach the row unchanged.
             return saveDados(test::testDb(), 1,
                              {"PADARIA D'OURO LTDA", "D'OURO", "12.345.678/0001-90", "ISENTO",
                               "RUA DO 'SOL'", "12-A", "(11) 5555-0000", "CENTRO", "SÃO PAULO", "SP", "11",
                               "01001-000", "www.douro.test", "o'neil@x.test"});
         },
         {{"RAZAOSOCIAL", "PADARIA D'OURO LTDA"},
          {"EMPRESA", "D'OURO"},
          {"CNPJ", "12.345.678/0001-90"},
          {"IE", "ISENTO"},
          {"ENDERECO", "RUA DO 'SOL'"},
          {"NUM", "12-A"},
          {"FONES", "(11) 5555-0000"},
          {"BAIRRO", "CENTRO"},
          {"CIDADE", "SÃO PAULO"},
          {"UF", "SP"},
          {"DDDPADRAO", "11"},
          {"CEPPADRAO", "01001-000"},
          {"SITE", "www.douro.test"},
          {"EMAIL", "o'neil@x.test"}}},
        {"Geral",
         [&] {
             // Seven values but only four columns change; the days, the search type and the last
             // switch go to station settings, as the next test checks.
             return saveGeral(test::testDb(), 1, {true, true, true, true, "15", "Código", true}, *settings,
                              &session_);
         },
         {{"SENHACANCELAR", "S"}, {"ZERARCONTADOR", "S"}, {"ESTOQUE", "S"}, {"AUDITORIAAUTOM", "S"}}},
        {"Etiquetas",
         [&] {
             return saveEtiquetas(test::testDb(), 1, {QStringLiteral("T"), "5", "6"});
         },
         {{"ETIQUETAPESO", "T"}, {"DIGITOSCOD", "5"}, {"DIGITOSPRECOPESO", "6"}}},
        {"Cupons",
         [&] {
             // The digit limit and the two print switches go to station settings, not to the row.
             return saveCupons(test::testDb(), 1,
                               {true, true, "BEM-VINDO À D'OURO", "VOLTE SEMPRE", "4", false, true},
                               *settings, &session_);
         },
         {{"CUPOMRESUMIDO", "S"},
          {"EXIBIRNOMEEMPRESACUPOM", "S"},
          {"MSGCABECALHOCUPOM", "BEM-VINDO À D'OURO"},
          {"MSGRODAPECUPOM", "VOLTE SEMPRE"}}},
        {"Dados NFC-e",
         [&] {
             // "1 - Produção" is stored as "1": only the leading code of the chosen entry is
             // written.
             return saveNfce(test::testDb(), 1, {"3550308", "1 - Produção", "-02:00"});
         },
         {{"CODIBGEMUNICIPIO", "3550308"}, {"TIPOAMBIENTE", "1"}, {"FUSOHORARIO", "-02:00"}}},
        {"Impressoras",
         [&] {
             return saveImpressoras({2, "EPSON", "2", "1"}, *settings);
         },
         {}},
        {"Balanças",
         [&] {
             return saveBalancas({"balToledo", "COM2", "9600", "500", true}, *settings);
         },
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.page);
        const Row before = configRow();
        const ConfigRefresh r = k.save();
        // The refresh must name the page that was saved, found here by its caption.
        EXPECT_EQ(configPageCaption(r.page), QString::fromUtf8(k.page));
        EXPECT_EQ(changes(before, configRow()), k.expected);
    }
}

TEST_F(ConfigSave, StationSettingsAndSwitchesFollowTheirPages) {
    Session session;
    // The second value switches ZerarContadorAtivo on and the third leaves ControleEstoque off; ""
    // for the search type is written as an empty value.
    saveGeral(test::testDb(), 1, {false, true, false, false, "7", "", true}, *settings, &session);
    EXPECT_EQ(settings->read("NUMDIASCONTA"), "7");
    EXPECT_EQ(settings->read("TIPOPROCURA"), "");
    EXPECT_EQ(settings->read("ABERTURAAUTOMATICABALCAO"), "S");
    EXPECT_TRUE(session.ZerarContadorAtivo);
    EXPECT_FALSE(session.ControleEstoque);

    // The sixth value true becomes IMPRIMEITEM "S" and the seventh false becomes IMPRIMEAUTO "N",
    // with the session switches following them.
    saveCupons(test::testDb(), 1, {false, false, "", "", "3", true, false}, *settings, &session);
    EXPECT_EQ(settings->read("LIMITARDIGITOSPEDIDO"), "3");
    EXPECT_EQ(settings->read("IMPRIMEITEM"), "S");
    EXPECT_EQ(settings->read("IMPRIMEAUTO"), "N");
    EXPECT_TRUE(session.ImprimeItemAtivo);
    EXPECT_FALSE(session.ImprimeAutoAtivo);

    // A printer index of -1 is stored as the text "-1".
    saveImpressoras({-1, "BEMATECH - MP-4200TH", "2", "1"}, *settings);
    EXPECT_EQ(settings->read("IMPRESSORA"), "-1");
    EXPECT_EQ(settings->read("FABIMPRESSORA"), "BEMATECH - MP-4200TH");
    EXPECT_EQ(settings->read("RETRAIRIMPRESSORA"), "2");
    EXPECT_EQ(settings->read("LINHASRODAPEIMPRESSORA"), "1");

    // An empty baud rate is saved as empty, and false becomes "N".
    saveBalancas({"balFilizola", "COM3", "", "250", false}, *settings);
    EXPECT_EQ(settings->read("BALANCA"), "balFilizola");
    EXPECT_EQ(settings->read("PORTABALANCA"), "COM3");
    EXPECT_EQ(settings->read("VELOCIDADEBALANCA"), "");
    EXPECT_EQ(settings->read("TEMPOLERPESO"), "250");
    EXPECT_EQ(settings->read("ATIVARMONITORBALANCA"), "N");
}

// A yes/no choice left as nullopt keeps both the stored value and the session switch, but an empty
// "Tipo de Ambiente:" choice clears TIPOAMBIENTE and an empty digit count is written as empty.
TEST_F(ConfigSave, NothingChosenKeepsTheStoredValueWhereThePageSaysSo) {
    // Writing through root sets stored values that differ from the defaults, so a kept value can
    // be told from a written one.
    test::runSqlAsRoot(
        test::TestDatabase::instance().name(),
        "UPDATE config SET ZERARCONTADOR='S', ESTOQUE='S', ETIQUETAPESO='T', TIPOAMBIENTE='1'");
    Session session;
    session.ZerarContadorAtivo = true;
    session.ControleEstoque = true;
    saveGeral(test::testDb(), 1, {false, std::nullopt, std::nullopt, false, "10", "Nome", false}, *settings,
              &session);
    saveEtiquetas(test::testDb(), 1, {std::nullopt, "", ""});
    saveNfce(test::testDb(), 1, {"", "", "-03:00"});
    const Row row = configRow();
    EXPECT_EQ(row["ZERARCONTADOR"].toString(), "S");
    EXPECT_EQ(row["ESTOQUE"].toString(), "S");
    EXPECT_TRUE(session.ZerarContadorAtivo);
    EXPECT_TRUE(session.ControleEstoque);
    EXPECT_EQ(row["ETIQUETAPESO"].toString(), "T");
    EXPECT_EQ(row["DIGITOSCOD"].toString(), "");
    EXPECT_EQ(row["TIPOAMBIENTE"].toString(), ""); // nothing chosen in "Tipo de Ambiente:"
}

// Dropping a column that the Geral page writes makes its database write fail; the test requires
// that NUMDIASCONTA and the session switches are still untouched after the throw.
TEST_F(ConfigSave, AFailedWriteLeavesTheStationSettingsAndSwitchesAlone) {
    test::runSqlAsRoot(test::TestDatabase::instance().name(),
                       "ALTER TABLE config DROP COLUMN AUDITORIAAUTOM");
    Session session;
    EXPECT_THROW(
        saveGeral(test::testDb(), 1, {true, true, true, true, "30", "Nome", true}, *settings, &session),
        db::DbError);
    EXPECT_EQ(settings->read("NUMDIASCONTA"), "");
    EXPECT_FALSE(session.ZerarContadorAtivo);
    EXPECT_FALSE(session.ControleEstoque);
}

// Only Geral returns diasConta ("12" here); a null session is accepted by the saves that take one.
TEST_F(ConfigSave, TheRefreshNamesThePageAndOnlyGeralCarriesTheDays) {
    EXPECT_EQ(saveDados(test::testDb(), 1, {}).page, ConfigPage::Dados);
    const ConfigRefresh geral =
        saveGeral(test::testDb(), 1, {false, {}, {}, false, "12", "", false}, *settings, nullptr);
    EXPECT_EQ(geral.page, ConfigPage::Geral);
    EXPECT_EQ(geral.diasConta, std::optional<QString>("12"));
    const ConfigRefresh etiquetas = saveEtiquetas(test::testDb(), 1, {});
    EXPECT_EQ(etiquetas.page, ConfigPage::Etiquetas);
    EXPECT_FALSE(etiquetas.diasConta);
    const ConfigRefresh cupons = saveCupons(test::testDb(), 1, {}, *settings, nullptr);
    EXPECT_EQ(cupons.page, ConfigPage::Cupons);
    EXPECT_FALSE(cupons.diasConta);
    EXPECT_EQ(saveNfce(test::testDb(), 1, {}).page, ConfigPage::DadosNfce);
}

// Captions match only with the exact case. checkBalancas returns true for a baud rate that is not
// a positive whole number ("96OO", "9600.5", "0") and false for an empty one or "19200".
TEST(ConfigPages, CaptionsQuestionsAndBaudRates) {
    EXPECT_EQ(configPageByCaption("Balanças"), ConfigPage::Balancas);
    EXPECT_EQ(configPageByCaption("Dados NFC-e"), ConfigPage::DadosNfce);
    EXPECT_EQ(configPageByCaption("dados"), std::nullopt);
    EXPECT_TRUE(configPageAsksOkCancel(ConfigPage::Cupons));
    EXPECT_FALSE(configPageAsksOkCancel(ConfigPage::Etiquetas));

    EXPECT_FALSE(checkBalancas({"", "", "", "", false}));
    EXPECT_FALSE(checkBalancas({"", "", "19200", "", false}));
    EXPECT_TRUE(checkBalancas({"", "", "96OO", "", false}));
    EXPECT_TRUE(checkBalancas({"", "", "9600.5", "", false}));
    EXPECT_TRUE(checkBalancas({"", "", "0", "", false}));
}

// A preset fills only the other field, never its own, so setting one spin box does not set off the
// next. Code and price digits add up to 11: code 4 gives price 7, price 5 gives code 6, while
// "Peso" sets both to 5 and an unknown caption sets neither.
TEST(ConfigPages, LabelPresetsNeverChainAndMakesPresetTheirSpinBoxes) {
    struct Case {
        DigitosEtiqueta got;
        std::optional<QString> codigo, preco;
    };
    const QList<Case> cases = {
        {presetEtiquetaPeso("Peso"), "5", "5"}, {presetEtiquetaPeso("Preço"), "4", "7"},
        {presetDigitosCodigo("4"), {}, "7"},    {presetDigitosCodigo("5"), {}, "6"},
        {presetDigitosCodigo("6"), {}, "5"},    {presetDigitosPreco("5"), "6", {}},
        {presetDigitosPreco("6"), "5", {}},     {presetDigitosPreco("7"), "4", {}},
        {presetEtiquetaPeso("peso"), {}, {}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.got.codigo, k.codigo);
        EXPECT_EQ(k.got.preco, k.preco);
    }
    // Make presets match only the full name with the exact case: "epson" and a make without a
    // preset give none.
    EXPECT_EQ(printerMakes().size(), 13);
    EXPECT_EQ(presetFabricante("EPSON-TM-U22PD")->retrair, 4);
    EXPECT_EQ(presetFabricante("ELGIN - VOX")->linhasRodape, 1);
    EXPECT_FALSE(presetFabricante("SAMSUNG - SRP350P"));
    EXPECT_FALSE(presetFabricante("epson"));
    EXPECT_EQ(scaleModels().size(), 17);
}

// The default "0" is written only while the value is empty, so a stored "4" survives a second
// call.
TEST(ConfigPages, TheSaleNumberDigitsDefaultIsWrittenOnlyWhenEmpty) {
    QTemporaryDir folder;
    settings::StationSettings s(folder.path());
    writeLimiteDigitosDefault(s);
    EXPECT_EQ(s.read("LIMITARDIGITOSPEDIDO"), "0");
    s.write("LIMITARDIGITOSPEDIDO", "4");
    writeLimiteDigitosDefault(s);
    EXPECT_EQ(s.read("LIMITARDIGITOSPEDIDO"), "4");
    // The image type is the last three characters as typed: ".JPG" keeps its case and ".jpeg"
    // gives "peg".
    EXPECT_EQ(tipoImageOf("/tmp/fundo.JPG"), "JPG");
    EXPECT_EQ(tipoImageOf("/tmp/fundo.jpeg"), "peg");
}

} // namespace
