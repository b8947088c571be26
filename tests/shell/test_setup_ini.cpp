/*
 * Table-driven tests feed raw bytes to parseSetupIni and compare the four values it extracts:
 * server, fiscal coupon path, fiscal model and TIPOF. The cases fix the parsing rules. Lines are
 * trimmed, keys must be upper case, and a value starts at a fixed column counted from the line's
 * start, so "xIPSERVER=abcdef" gives "=abcdef". The server is cut to 25 characters, values are
 * trimmed, and a later line overrides an earlier one. CR, LF and CRLF all end a line, and a
 * single-byte accented path decodes to the expected text.
 */
#include "kolva/shell/setup_ini.h"
#include <gtest/gtest.h>

using kolva::shell::parseSetupIni;

namespace {

struct SetupCase {
    const char* name;
    QByteArray contents;
    QString server, caminho, modelo, tipoF;
};

class SetupIniParsing : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupIniParsing, GivesTheValuesFromFixedPositions) {
    const SetupCase& c = GetParam();
    const auto ini = parseSetupIni(c.contents);
    EXPECT_EQ(ini.server, c.server);
    EXPECT_EQ(ini.caminhoCupomFiscal, c.caminho);
    EXPECT_EQ(ini.modeloFiscal, c.modelo);
    EXPECT_EQ(ini.tipoF, c.tipoF);
}

// The last argument names each instantiation after its case, so a failure is reported as, for
// example, Cases/SetupIniParsing.GivesTheValuesFromFixedPositions/AddressCutAt25.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupIniParsing,
    ::testing::Values(
        SetupCase{
            "AllKeys",
            "IPSERVER=192.168.0.10\r\nCAMINHOCUPOMFISCAL=C:\\GW\\gw.exe\r\nMODELOFISCAL=NFCE\r\nTIPOF=1\r\n",
            "192.168.0.10", "C:\\GW\\gw.exe", "NFCE", "1"},
        SetupCase{"LastLineWithoutBreak", "IPSERVER=srv\r\nTIPOF=2", "srv", "", "", "2"},
        SetupCase{"BlanksAroundTheLine", "   IPSERVER=10.0.0.1   \r\n", "10.0.0.1", "", "", ""},
        SetupCase{"AddressCutAt25", "IPSERVER=123456789012345678901234567890\n", "1234567890123456789012345",
                  "", "", ""},
        SetupCase{"LowerCaseKeyIgnored", "ipserver=10.0.0.1\n", "", "", "", ""},
        SetupCase{"LaterLineWins", "TIPOF=1\nTIPOF=2\n", "", "", "", "2"},
        SetupCase{"KeyAnywhereTakesFixedPosition", "xIPSERVER=abcdef\n", "=abcdef", "", "", ""},
        SetupCase{"ValuesTrimmed", "MODELOFISCAL=  NFCE  \nCAMINHOCUPOMFISCAL=  /opt/gw/gw.exe\t\n", "",
                  "/opt/gw/gw.exe", "NFCE", ""},
        SetupCase{"ServerWithPort", "IPSERVER=127.0.0.1:3307\n", "127.0.0.1:3307", "", "", ""},
        SetupCase{"BareCarriageReturns", "IPSERVER=a\rTIPOF=2\r", "a", "", "", "2"},
        SetupCase{"EmptyFile", "", "", "", "", ""},
        SetupCase{"Cp1252Path", "CAMINHOCUPOMFISCAL=C:\\Emiss\xe3o\\gw.exe\r\n", "",
                  QString::fromUtf8("C:\\Emissão\\gw.exe"), "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
