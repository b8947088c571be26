// The NFC-e text file against a real server and real files: golden files worked out by hand,
// file names, and every way the file can fail without burning a number or leaving half a file.
#include "kolva/sale/nfce.h"
#include "kolva/shell/helpers.h"
#include "tests/support/nfce_fixture.h"
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;

namespace {

// Each test starts from a reset database with the fiscal configuration and the NFC-e model. Files
// go to "emissor/" inside a fresh temporary folder, and that temporary folder is also the program
// folder, where the test later puts CaminhoCupom.ini.
class Nfce : public ::testing::Test {
protected:
    void SetUp() override {
        TestDatabase::instance().reset();
        configFiscal(testDb());
        cfg.modeloFiscal = "NFCE";
        cfg.caminhoCupomFiscal = dir.filePath("emissor/");
        cfg.pastaPrograma = dir.path();
    }
    // Runs the whole generation for one sale with the fixture's config and fixed clock, so the
    // date and time in the file match the golden files on every run.
    sale::ResultadoNFCe gera(int venda) { return sale::GeraArquivoNFCe(testDb(), cfg, clock, venda); }
    // Reads the NFC-e counter as text; it is "0" after a reset, before any number has been taken.
    QString contador() { return scalar(testDb(), "select CONTADORNFCE from config").toString(); }
    QStringList arquivos(const QString& pasta) {
        // Folders and hidden entries are listed too, so a leftover temporary file or a folder
        // standing in a file's place shows up in the comparisons.
        return QDir(pasta).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // One item of 2 x 3,50 with a discount of 0,50, paid in cash.
    int vendaSimples() {
        const int p = addProdutoFiscal(testDb(), {QStringLiteral("PÃO DE AÇÚCAR"), "7890000000017"});
        const int v = addVendaFiscal(
            testDb(),
            {"7.0000", "0.5000", {}, "123.456.789-09", "JOSE DA SILVA", "RUA A", "10", "", "VILA NOVA"});
        // The item's total is 7,00 for quantity 2, so the file's unit price is 3,50; the sale's
        // VALOR of 7,00 less its DESCONTO of 0,50 gives the 6,50 paid in cash.
        addItemFiscal(testDb(), v, p, "2", "7.00");
        addPagamento(testDb(), v, "Dinheiro", "6.50");
        return v;
    }

    QTemporaryDir dir;
    sys::FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 30))};
    sale::ConfigNFCe cfg;
};

} // namespace

TEST_F(Nfce, OnePricedItemCarriesTheWholeDiscount) {
    const int v = vendaSimples();
    const sale::ResultadoNFCe r = gera(v);
    EXPECT_EQ(r.erro, "");
    // The counter starts at 0 after the reset, so the first file is number 1 and its name is that
    // number padded to 13 digits.
    EXPECT_EQ(r.numero, "1");
    EXPECT_EQ(r.arquivo, dir.filePath("emissor/0000000000001.txt"));
    EXPECT_EQ(leArquivo(r.arquivo), golden("um_item.txt"));
    // The number taken is stored on the sale row as well as returned.
    EXPECT_EQ(scalar(testDb(), "select CODNFCE from movimento where COD=:C", {{"C", v}}).toInt(), 1);
    EXPECT_EQ(arquivos(dir.filePath("emissor")), QStringList{"0000000000001.txt"});
}

TEST_F(Nfce, DiscountSharesWeighedItemAndZeroLine) {
    const int a = addProdutoFiscal(testDb(), {"AGUA", "7890000000017"});
    const int b = addProdutoFiscal(testDb(), {"QUEIJO", "7890000000024"});
    const int c = addProdutoFiscal(testDb(), {"BRINDE", "7890000000031"});
    // Line totals 10 + 20 + 0 make the VALOR of 30, and the 29,00 in cash is that VALOR less the
    // 1,00 discount; the golden file holds how the discount falls on the weighed line and on the
    // zero-priced line.
    const int v = addVendaFiscal(testDb(), {"30.0000", "1.0000", {}});
    addItemFiscal(testDb(), v, a, "1", "10.00");
    addItemFiscal(testDb(), v, b, "0.755", "20.00");
    addItemFiscal(testDb(), v, c, "1", "0.00");
    addPagamento(testDb(), v, "Dinheiro", "29.00");
    const sale::ResultadoNFCe r = gera(v);
    EXPECT_EQ(leArquivo(r.arquivo), golden("dois_itens_desconto.txt"));
}

TEST_F(Nfce, HomologationCompanyRecipientIcmsGroupsServiceAndCardFlags) {
    configFiscal(testDb(), "2");
    // The counter is set to 6, so the next number taken must be 7.
    db::Query(testDb(), "update config set CONTADORNFCE=6").exec();
    addTipoPagamento(testDb(), QStringLiteral("Cartão Crédito"), 4, 3, "11.222.333/0001-44", "01");
    addTipoPagamento(testDb(), QStringLiteral("Cartão Débito"), 5, 4, "11.222.333/0001-44", "");
    // "COCA|COLA" contains the file's field separator and the last CSOSN is empty, so the golden
    // file covers both cases.
    const QStringList nomes = {"COCA|COLA", "SUCO", "BALA", "CAFE", "CHA"};
    const QStringList csosn = {"101", "201", "500", "900", ""};
    const int v = addVendaFiscal(testDb(), {"5.0000", "0.0000", "1.0000", "12.345.678/0001-90", "EMPRESA X",
                                            "AV B", "200", "SALA 3", "JARDIM"});
    for (int k = 0; k < 5; ++k) {
        const int p = addProdutoFiscal(
            testDb(), {nomes[k], QStringLiteral("789000000%1").arg(k + 1, 4, 10, QChar('0')), csosn[k]});
        addItemFiscal(testDb(), v, p, "1", "1.00");
    }
    // 3,00 plus 2,00 on the two card types covers the five items of 1,00.
    addPagamento(testDb(), v, QStringLiteral("Cartão Crédito"), "3.00");
    addPagamento(testDb(), v, QStringLiteral("Cartão Débito"), "2.00");
    addPagamento(testDb(), v, QStringLiteral("Vale sem tipo"), "9.00"); // names no payment type: left out
    const sale::ResultadoNFCe r = gera(v);
    EXPECT_EQ(r.numero, "7");
    EXPECT_EQ(leArquivo(r.arquivo), golden("csosn_homologacao.txt"));
}

// With a negative line the priced items are those above zero, for the count and the shares alike.
TEST_F(Nfce, SharesAlwaysAddUpToTheSaleDiscountAndService) {
    struct Caso {
        QStringList totais;
        const char* valor;
        const char* desconto;
        const char* servico;
        QStringList descontos, servicos;
    };
    // In the first case only 20 and 15 are priced. The expected values fit a share of each priced
    // line's total over VALOR, rounded to the cent, with the last priced line taking the rest:
    // 20/30 of 3,00 is 2,00, leaving 1,00; 20/30 of 0,90 is 0,60, leaving 0,30. In the second case
    // 10/30 of 1,00 is 0,33 twice, and 0,34 is left.
    const Caso casos[] = {
        {{"20.00", "15.00", "-5.00"},
         "30.0000",
         "3.0000",
         "0.9000",
         {"2.00", "1.00", "0.00"},
         {"0.60", "0.30", "0.00"}},
        {{"10.00", "10.00", "10.00"},
         "30.0000",
         "1.0000",
         "0.1000",
         {"0.33", "0.33", "0.34"},
         {"0.03", "0.03", "0.04"}},
        {{"0.00", "9.99"}, "9.9900", "0.9900", "", {"0.00", "0.99"}, {"0.00", "0.00"}},
    };
    const int p = addProdutoFiscal(testDb(), {"ITEM", "7890000000017"});
    for (const Caso& caso : casos) {
        const int v = addVendaFiscal(
            testDb(), {caso.valor, caso.desconto, caso.servico[0] ? QVariant(caso.servico) : QVariant()});
        for (const QString& t : caso.totais)
            addItemFiscal(testDb(), v, p, "1", t);
        // The lines are built from the data read for the sale, with the number given as an
        // argument, here 1.
        const QStringList linhas = sale::linhasNFCe(sale::leDadosNFCe(testDb(), v), "1", clock.now());
        QStringList descontos, servicos;
        for (const QString& l : linhas)
            if (l.startsWith("I|")) {
                // In each item line, field 15 holds the service share and field 17 the discount
                // share.
                servicos << l.split('|')[15];
                descontos << l.split('|')[17];
            }
        EXPECT_EQ(descontos, caso.descontos) << caso.valor;
        EXPECT_EQ(servicos, caso.servicos) << caso.valor;
    }
}

TEST_F(Nfce, FileNameFromCaminhoCupomIniOrFromEitherKindOfSeparator) {
    const int v = vendaSimples();
    // Backslashes separate folders too; the folder is created (one level).
    cfg.caminhoCupomFiscal = dir.path() + "\\saida\\";
    sale::ResultadoNFCe r = gera(v);
    EXPECT_EQ(r.arquivo, dir.path() + "/saida/0000000000001.txt");
    // The file starts with the "NOTA FISCAL" line, ended by CRLF.
    EXPECT_EQ(leArquivo(r.arquivo).left(16), "NOTA FISCAL|1|\r\n");

    QFile ini(dir.filePath("CaminhoCupom.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The ini sits in the program folder and names the file in full; it wins over
    // caminhoCupomFiscal, which still points at "saida".
    ini.write(("[Arquivo]\r\nNome=" + dir.filePath("saida/ENTNFCE.TXT") + "\r\n").toUtf8());
    ini.close();
    r = gera(v);
    EXPECT_EQ(r.numero, "2"); // a second call takes a new number
    EXPECT_EQ(r.arquivo, dir.filePath("saida/ENTNFCE.TXT"));
    EXPECT_TRUE(leArquivo(r.arquivo).contains("B|35|2|VENDA|"));
    // The sale's CODNFCE is overwritten with the new number.
    EXPECT_EQ(scalar(testDb(), "select CODNFCE from movimento where COD=:C", {{"C", v}}).toInt(), 2);
}

TEST_F(Nfce, OtherModelDoesNothingAndNoPathTakesANumberOnly) {
    const int v = vendaSimples();
    cfg.modeloFiscal = "SAT";
    // With a model other than NFCE nothing is generated, and the counter stays at 0.
    sale::ResultadoNFCe r = gera(v);
    EXPECT_EQ(r.numero, "");
    EXPECT_EQ(contador(), "0");
    cfg.modeloFiscal = "NFCE";
    // With no folder the number is still taken, but no file is made and no error is reported.
    cfg.caminhoCupomFiscal = "";
    r = gera(v);
    EXPECT_EQ(r.numero, "1");
    EXPECT_EQ(r.arquivo, "");
    EXPECT_EQ(r.erro, "");
}

// Input that cannot make a file is found before a number is taken.
TEST_F(Nfce, BadInputBurnsNoNumberAndWritesNoFile) {
    struct Caso {
        const char* nome;
        std::function<void(int venda)> estraga;
        const char* erro;
    };
    const Caso casos[] = {
        {"ambiente", [](int) { db::Query(testDb(), "update config set TIPOAMBIENTE='X'").exec(); },
         "não é um número inteiro"},
        {"valor zero",
         [](int v) { db::Query(testDb(), "update movimento set VALOR=0 where COD=:C").bind("C", v).exec(); },
         "é zero"},
        {"quantidade zero",
         [](int v) {
             db::Query(testDb(), "update detmovimento set QUANT=0 where CODMOV=:C").bind("C", v).exec();
         },
         "quantidade zero"},
        {"pasta", [this](int) { cfg.caminhoCupomFiscal = dir.filePath("nao/existe/"); },
         "Não foi possível criar a pasta"},
    };
    for (const Caso& caso : casos) {
        // SetUp runs again for each case, so every case starts from a reset database, a counter of
        // 0 and a fresh cfg; the temporary folder is shared by all the cases.
        SetUp();
        const int v = vendaSimples();
        caso.estraga(v);
        const sale::ResultadoNFCe r = gera(v);
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(caso.erro)))
            << caso.nome << ": " << r.erro.toStdString();
        EXPECT_EQ(r.numero, "") << caso.nome;
        EXPECT_EQ(contador(), "0") << caso.nome;
        // The folder may be absent, or present but empty; either way no file was left.
        EXPECT_FALSE(QDir(dir.filePath("emissor")).exists() && !arquivos(dir.filePath("emissor")).isEmpty())
            << caso.nome;
    }
}

TEST_F(Nfce, AFileThatCannotBeWrittenIsNamedAndLeavesNothingBehind) {
    const int v = vendaSimples();
    ASSERT_TRUE(QDir().mkpath(dir.filePath("emissor/0000000000001.txt"))); // a folder in the file's place
    const sale::ResultadoNFCe r = gera(v);
    // The number is taken before the write fails, so it is returned even though no file was
    // written.
    EXPECT_EQ(r.numero, "1");
    EXPECT_EQ(r.arquivo, "");
    EXPECT_TRUE(r.erro.contains(dir.filePath("emissor/0000000000001.txt"))) << r.erro.toStdString();
    // Only the folder the test put there remains; no partial or temporary file is left beside it.
    EXPECT_EQ(arquivos(dir.filePath("emissor")), QStringList{"0000000000001.txt"});
}
