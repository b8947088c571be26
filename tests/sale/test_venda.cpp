// The sale's item entry against a real server: codes, scale labels, weighing, stock, wholesale,
// all-or-nothing writes and the resumption of an open sale.
#include "kolva/platform/system/keystate.h"
#include "kolva/sale/teclas_pdv.h"
#include "kolva/sale/venda.h"
#include "tests/support/pty_scale.h"
#include "tests/support/venda_fixture.h"
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace kolva;
using namespace kolva::test;
using sale::Venda;
using text::Currency;

namespace {

// Fixture for one sale screen on the shared test connection. Each test starts from a reset
// database with an open register and a "CONSUMIDOR FINAL" customer, whose code becomes the
// session's final consumer before the sale object is built. The sale is built but not shown: tests
// call mostra() once they have set up the products and settings it should read.
class VendaTest : public ::testing::Test {
protected:
    VendaTest() : settings(dir.path()), clock(QDateTime(QDate(2026, 3, 10), QTime(9, 30))) {
        TestDatabase::instance().reset();
        sessao = sessaoAdmin(testDb());
        caixa = abreCaixa(testDb());
        sessao.CodConsumidorFinal = cliente("CONSUMIDOR FINAL");
        venda = std::make_unique<Venda>(testDb(), sessao, clock, balanca, avisos);
    }
    // Inserts a customer with only a name and returns its new COD, taken from the insert's last
    // id.
    int cliente(const QString& nome) {
        db::Query q(testDb(), "insert into clientes (NOME) values (:N)");
        q.bind("N", nome).exec();
        return static_cast<int>(q.lastInsertId());
    }
    // Sets the label kind and the label layout on every config row. The digits arrive as text, so
    // an empty or non-numeric value can be stored as it is.
    void config(const char* etiqueta, const char* digitos) {
        db::Query(testDb(), "update config set ETIQUETAPESO=:E, DIGITOSCOD=:D")
            .bind("E", QString::fromLatin1(etiqueta))
            .bind("D", QString::fromLatin1(digitos))
            .exec();
    }
    // Opens the screen again, so it rereads the station settings and the config; tests call it
    // after changing either.
    void mostra() { venda->abreTela(settings); }
    // Types the characters as the keyboard or the barcode reader sends them.
    void digita(const QString& texto) {
        for (QChar c : texto)
            venda->FormKeyPress(c);
    }
    // A carriage return ends a code the way a reader's Enter does.
    void le(const QString& codigo) { digita(codigo + QStringLiteral("\r")); }

    // One written sale line; total is read from PRECOPROD, which the expectations treat as
    // quantity times unit price.
    struct Linha {
        int codProd;
        QString codBarras;
        double quant;
        double total;
    };
    // Every line of every sale, oldest first by COD, so indexes follow the order the items were
    // read.
    std::vector<Linha> linhas() {
        std::vector<Linha> r;
        db::Query q(testDb(), "select CODPROD, COD_BARRAS, QUANT, PRECOPROD from detmovimento order by COD");
        q.exec();
        for (q.first(); !q.eof(); q.next())
            r.push_back(
                {q.toInt("CODPROD"), q.str("COD_BARRAS"), q.toDouble("QUANT"), q.toDouble("PRECOPROD")});
        return r;
    }
    int count(const db::Sql& sql) { return scalar(testDb(), sql).toInt(); }
    double estoque(int cod) {
        return scalar(testDb(), "select QUANT from produtos where COD=:C", {{"C", cod}}).toDouble();
    }

    // The temporary folder is declared before settings so that it exists when settings is built
    // from its path.
    QTemporaryDir dir;
    settings::StationSettings settings;
    sys::FixedClock clock;
    scale::Scale balanca;
    AvisosGravados avisos;
    shell::Session sessao;
    int caixa = 0;
    std::unique_ptr<Venda> venda;
};

// Builds a 13-character scale label of the form "2", the own code padded to n digits, the value
// padded to 11 - n digits, then "9". For example, n = 4 with "123" and "1001" gives "2" + "0123" +
// "0001001" + "9" = "2012300010019". rightJustified does not cut longer input, so codes wider than
// n give longer labels.
QString etiqueta(int n, const QString& codPers, const QString& valor) {
    return QStringLiteral("2") + codPers.rightJustified(n, u'0') + valor.rightJustified(11 - n, u'0') +
           QStringLiteral("9");
}

} // namespace

// Runs each layout with both label kinds on the same product: the value 1001 is read as 1,001 kg
// for "P", so 1,001 × 250 = 250,25.
TEST_F(VendaTest, ScaleLabelsDecodeByTheShopsLayout) {
    // PRECO 250: a "T" label of 10,01 is 0,0400 kg, and the customer pays exactly 10,01.
    const int cod = addProduto(testDb(), {123, "7890000000017", "QUEIJO", 250.0});
    struct Case {
        int n;
        const char* tipo;
        double quant;
        double total;
    } cases[] = {{4, "P", 1.001, 250.25}, {5, "P", 1.001, 250.25}, {6, "P", 1.001, 250.25},
                 {4, "T", 0.04, 10.01},   {5, "T", 0.04, 10.01},   {6, "T", 0.04, 10.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1%2").arg(c.n).arg(QLatin1String(c.tipo)).toStdString());
        // Each case starts from a fresh database, so the product added again is expected to get
        // the same COD that was taken before the loop. The sale is built again so it holds nothing
        // from the previous case.
        TestDatabase::instance().reset();
        abreCaixa(testDb());
        addProduto(testDb(), {123, "7890000000017", "QUEIJO", 250.0});
        config(c.tipo, QByteArray::number(c.n).constData());
        venda = std::make_unique<Venda>(testDb(), sessao, clock, balanca, avisos);
        mostra();
        le(etiqueta(c.n, "123", "1001"));
        const auto l = linhas();
        ASSERT_EQ(l.size(), 1u) << avisos.textos().join('|').toStdString();
        EXPECT_EQ(l[0].codProd, cod);
        EXPECT_DOUBLE_EQ(l[0].quant, c.quant);
        EXPECT_DOUBLE_EQ(l[0].total, c.total);
        // The panel shows the label as read, and the quantity goes back to 1 after the label's own
        // quantity is used.
        EXPECT_EQ(venda->painel().codigo, etiqueta(c.n, "123", "1001"));
        EXPECT_EQ(venda->QuantidadeAtual, Currency(1.0));
    }
}

// Every refused label must leave nothing sold: the only lines expected are the ARROZ reads that
// come before each label.
TEST_F(VendaTest, LabelsThatCannotBeDecodedSellNothing) {
    const int a = addProduto(testDb(), {55, "7890000000017", "ARROZ", 20.0});
    addProduto(testDb(), {77, "7890000000024", "GRATIS", 0.0});
    mostra();
    struct Case {
        const char* tipo;
        const char* digitos;
        QString codigo;
        const char* descricao;
    } cases[] = {
        {"P", "4", etiqueta(4, "999", "1500"), "PRODUTO NÃO ENCONTRADO"},    // unknown own code
        {"T", "4", etiqueta(4, "999", "1500"), "CÓDIGO DE BARRAS INVÁLIDO"}, // unknown own code, by price
        {"T", "4", etiqueta(4, "77", "1500"), "CÓDIGO DE BARRAS INVÁLIDO"},  // PRECO 0
        {"X", "4", etiqueta(4, "55", "1500"), "CÓDIGO DE BARRAS INVÁLIDO"},  // no such label kind
        {"P", "7", etiqueta(4, "55", "1500"), "CÓDIGO DE BARRAS INVÁLIDO"},  // no such layout
        {"P", "", etiqueta(4, "55", "1500"), "CÓDIGO DE BARRAS INVÁLIDO"},
    };
    // The same label text is refused in different ways depending on the config, so each case
    // writes its own config before the screen is opened again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codigo.toStdString() + c.tipo + c.digitos);
        config(c.tipo, c.digitos);
        mostra();
        le("7890000000017"); // the previous lookup holds ARROZ
        digita("3*");
        le(c.codigo);
        EXPECT_EQ(venda->painel().descricao, QString::fromUtf8(c.descricao));
        EXPECT_EQ(venda->painel().codigo, c.codigo);
        // The refusal keeps the typed quantity, never the label's.
        EXPECT_EQ(venda->QuantidadeAtual, Currency(3.0));
        // Clearing the entry and typing "1*" stops the 3 of this case from carrying into the next
        // case's ARROZ read.
        venda->limpaEntrada();
        digita("1*");
    }
    for (const Linha& l : linhas())
        EXPECT_EQ(l.codProd, a);
    // One ARROZ line per case: six reads give six lines, and no label added a line.
    EXPECT_EQ(linhas().size(), std::size(cases));
}

TEST_F(VendaTest, CodesAreNormalisedAndLookedUpByBarcodeThenOwnCode) {
    const int leite = addProduto(testDb(), {QVariant(), "0789100010010", "LEITE", 4.5});
    const int pao = addProduto(testDb(), {123, "7891000000000", "PAO", 0.5});
    const int cafe = addProduto(testDb(), {QVariant(), "7896005800010", "CAFE", 12.9});
    mostra();

    digita("3*");
    EXPECT_EQ(venda->painel().codigo, "3*");
    // The 3 typed before applies to this first code only: LEITE is 3 × 4,50 = 13,50, and later
    // reads fall back to quantity 1.
    le("789100010010"); // 12 digits: padded with a zero
    le("123");          // no barcode 0000000000123: own code
    // The expectations take the trailing 13 characters of this longer code, which select CAFE.
    le("XX99997896005800010");
    auto l = linhas();
    ASSERT_EQ(l.size(), 3u) << avisos.textos().join('|').toStdString();
    EXPECT_EQ(l[0].codProd, leite);
    EXPECT_DOUBLE_EQ(l[0].quant, 3);
    EXPECT_DOUBLE_EQ(l[0].total, 13.5);
    EXPECT_EQ(l[0].codBarras, "0789100010010");
    EXPECT_EQ(l[1].codProd, pao);
    EXPECT_DOUBLE_EQ(l[1].quant, 1);
    EXPECT_EQ(l[1].codBarras, "123");
    EXPECT_EQ(l[2].codProd, cafe);
    // The total adds the three lines: 13,50 + 0,50 + 12,90 = 26,90, which is also what the panel
    // shows.
    EXPECT_EQ(venda->TotalVenda, Currency(13.5 + 0.5 + 12.9));
    EXPECT_EQ(venda->painel().totalPagar, "26,90");
    EXPECT_EQ(venda->painel().venda, "Venda Aberta");

    avisos.avisos.clear();
    // A code with a character that is not a digit gives one error warning and keeps what was
    // typed, so the entry has to be cleared before the next read.
    le("12-3");
    ASSERT_EQ(avisos.avisos.size(), 1u);
    EXPECT_EQ(avisos.avisos[0].tipo, sale::VendaAvisos::Tipo::Erro);
    EXPECT_EQ(venda->CodigoDigitado, "12-3");
    venda->limpaEntrada();

    // An unknown short code is shown padded to 13 digits, and the typed entry is emptied.
    le("999");
    EXPECT_EQ(venda->painel().descricao, QStringLiteral("PRODUTO NÃO ENCONTRADO"));
    EXPECT_EQ(venda->painel().codigo, "0000000000999");
    EXPECT_TRUE(venda->CodigoDigitado.isEmpty());

    // A quantity that is not a number is refused with its own caption, and it adds no line.
    digita("x*");
    EXPECT_EQ(avisos.avisos.back().caption, "Quantidade Produto");
    EXPECT_EQ(avisos.avisos.back().texto, QStringLiteral("Quantidade Inválida"));
    EXPECT_EQ(linhas().size(), 3u);
}

// The session's stock flag is read on each item rather than when the screen opens, so the test
// switches it between reads.
TEST_F(VendaTest, StockControlRefusesWhatIsNotThereAndOtherwiseGoesNegative) {
    const int p = addProduto(testDb(), {10, "7890000000017", "OLEO", 8.0, 4});
    mostra();
    sessao.ControleEstoque = true;
    // Asking for 5 with 4 in stock is refused before anything is written, so not even the sale
    // header exists.
    digita("5*");
    le("7890000000017");
    ASSERT_EQ(avisos.avisos.size(), 1u);
    EXPECT_EQ(avisos.avisos[0].caption, "Estoque Produto");
    EXPECT_EQ(avisos.avisos[0].texto, QStringLiteral("Não existe produto em estoque!\rEstoque Atual: 4"));
    EXPECT_EQ(count("select count(*) from detmovimento"), 0);
    EXPECT_EQ(count("select count(*) from movimento"), 0);
    le("7890000000017"); // the 5 still applies
    EXPECT_EQ(count("select count(*) from detmovimento"), 0);

    // Exactly the stock on hand is accepted, and it takes the stock to 0.
    digita("4*");
    le("7890000000017");
    EXPECT_DOUBLE_EQ(estoque(p), 0);

    sessao.ControleEstoque = false;
    digita("5*");
    le("7890000000017");
    EXPECT_DOUBLE_EQ(estoque(p), 0); // no stock control: stock untouched
    EXPECT_EQ(count("select count(*) from detmovimento"), 2);

    sessao.ControleEstoque = true;
    // With stock control on, a quantity of -2 puts 2 back into stock: 0 + 2 = 2.
    digita("-2*");
    le("7890000000017"); // a negative quantity gives stock back
    EXPECT_DOUBLE_EQ(estoque(p), 2);
    // Kind "A" adds 1,5, giving 3,5. The expectation shows that the unknown kind "X" leaves the
    // stock unchanged.
    venda->EstoqueProduto(p, "A", Currency(1.5));
    venda->EstoqueProduto(p, "X", Currency(100.0));
    EXPECT_DOUBLE_EQ(estoque(p), 3.5);

    // A scale label refused for stock leaves the quantity typed before it.
    config("P", "4");
    // The label carries a quantity above the 3,5 in stock, so it is refused for stock.
    mostra();
    digita("2*");
    le(etiqueta(4, "10", "5000"));
    EXPECT_EQ(avisos.avisos.back().caption, "Estoque Produto");
    EXPECT_EQ(venda->QuantidadeAtual, Currency(2.0));
}

// REFRI sells at 5,00 retail and 4,00 wholesale from 6 units; SABAO has no wholesale price and no
// minimum.
TEST_F(VendaTest, WholesalePricesFromTheMinimumQuantityAndAsksBelowIt) {
    addProduto(testDb(), {1, "7890000000017", "REFRI", 5.0, 100, "UN", 4.0, 6});
    addProduto(testDb(), {2, "7890000000024", "SABAO", 3.0, 100, "UN", 0, 0});
    mostra();
    venda->alternaAtacado();

    // 6 × 4,00 = 24,00 at the wholesale price; after this read the quantity goes back to 1.
    digita("6*");
    le("7890000000017"); // at the minimum: wholesale
    le("7890000000024"); // no wholesale price: retail, mode stays on
    EXPECT_TRUE(venda->VendaAtacado);

    // Answers are used in order: Yes for the barcode read, No for the own-code read.
    avisos.respostas = {true, false};
    le("7890000000017"); // 1 < 6, Yes: retail
    le("1");             // own-code form, No: nothing
    // The two questions word the minimum differently for the barcode path and for the own-code
    // path, so both texts are checked.
    ASSERT_EQ(avisos.perguntas.size(), 2);
    EXPECT_EQ(avisos.perguntas[0],
              "Venda Atacado|Não foi alcançada a quantidade mínima (6 unidades) para venda no "
              "atacado!\rDeseja continuar com a venda no varejo?");
    EXPECT_EQ(avisos.perguntas[1],
              "Venda Atacado|Não foi alcançada a quantidade mínima para venda no atacado (6 "
              "unidades)!\rDeseja continuar com a venda no varejo?");
    // Answering No leaves the padded own code in the entry, and wholesale mode stays on.
    EXPECT_EQ(venda->CodigoDigitado, "0000000000001");
    EXPECT_TRUE(venda->VendaAtacado);
    const auto l = linhas();
    ASSERT_EQ(l.size(), 3u);
    // The lines are 24,00 at wholesale, 3,00 for SABAO at retail, and 5,00 for the REFRI sold at
    // retail after Yes; the refused own-code read added nothing.
    EXPECT_DOUBLE_EQ(l[0].total, 24.0);
    EXPECT_DOUBLE_EQ(l[1].total, 3.0);
    EXPECT_DOUBLE_EQ(l[2].total, 5.0);
}

// The fake serial scale answers each request with a reading that the assertions below take as 1,5
// kg.
TEST_F(VendaTest, ProductsSoldByWeightAreWeighedOnTheSerialScale) {
    PtyScale pty("\x02"
                 "01500\x03");
    settings.write("BALANCA", "balToledo");
    settings.write("PORTABALANCA", pty.path());
    const int kg = addProduto(testDb(), {40, "7890000000017", "PICANHA", 60.0, 100, "KG"});
    mostra();

    // A weighed reading gives 1,5 × 60,00 = 90,00. The barcode read sells 1 without weighing, and
    // "0*" forces a weighing.
    le("40");            // own code: always weighed
    le("7890000000017"); // barcode: quantity 1
    digita("0*");
    le("7890000000017"); // "0*": weighed
    auto l = linhas();
    ASSERT_EQ(l.size(), 3u) << avisos.textos().join('|').toStdString();
    EXPECT_DOUBLE_EQ(l[0].quant, 1.5);
    EXPECT_DOUBLE_EQ(l[0].total, 90.0);
    EXPECT_DOUBLE_EQ(l[1].quant, 1.0);
    EXPECT_DOUBLE_EQ(l[2].quant, 1.5);
    EXPECT_EQ(l[0].codProd, kg);
    // The scale is closed again after each weighing.
    EXPECT_FALSE(balanca.isActive());

    // Wholesale fall-back to retail weighs as well.
    db::Query(testDb(), "update produtos set PRECOATACADO=50").exec();
    // Wholesale is turned off again below, so the later reads are retail.
    venda->alternaAtacado();
    le("40");
    EXPECT_DOUBLE_EQ(linhas().back().quant, 1.5);
    venda->alternaAtacado();

    // With no answer from the scale, one warning is shown, nothing is sold and the description is
    // cleared.
    pty.answers({}); // silence
    avisos.avisos.clear();
    le("40");
    ASSERT_EQ(avisos.avisos.size(), 1u);
    EXPECT_EQ(avisos.avisos[0].caption, QStringLiteral("Balança"));
    EXPECT_EQ(avisos.avisos[0].texto, QStringLiteral("A Balança não retornou nenhum peso!"));
    EXPECT_EQ(linhas().size(), 4u);
    EXPECT_TRUE(venda->painel().descricao.isEmpty());
    EXPECT_FALSE(balanca.isActive());

    // The screen is opened again so the sale reads the new port. The port cannot be opened, which
    // gives a different warning from the silent scale above.
    settings.write("PORTABALANCA", "/dev/nao-existe");
    mostra();
    avisos.avisos.clear();
    le("40");
    ASSERT_EQ(avisos.avisos.size(), 1u);
    EXPECT_EQ(avisos.avisos[0].texto, QStringLiteral("Balança não está ligada ou Ativa no sistema!"));
    EXPECT_EQ(linhas().size(), 4u);
}

// With printing of items on, opening the sale and each item each give one print block.
TEST_F(VendaTest, TheFirstItemOpensOneSaleThatIsResumedLater) {
    const int p = addProduto(testDb(), {1, "7890000000017", "AGUA", 2.5});
    sessao.ImprimeItemAtivo = true;
    mostra();
    EXPECT_EQ(venda->painel().operador, "Kolva - Operador: ADMIN - VENDA AO CONSUMIDOR");
    EXPECT_EQ(venda->painel().venda, "Venda Fechada");
    le("7890000000017");
    le("7890000000017");
    EXPECT_EQ(avisos.blocos, QStringList({"ABERTURA", "ADDITEM", "ADDITEM"}));
    // The third print entry is the second item, numbered 2 within the sale.
    EXPECT_EQ(avisos.entradas[2].item.ITEM, 2);
    ASSERT_EQ(count("select count(*) from movimento"), 1);
    db::Query m(testDb(), "select * from movimento");
    m.exec();
    EXPECT_EQ(m.toInt("COD"), venda->VendaAtual);
    EXPECT_EQ(m.toInt("CODCLI"), sessao.CodConsumidorFinal);
    // The fixed clock gives the sale its date and time, so it can be compared exactly.
    EXPECT_EQ(m.value("DATAHORA").toDateTime(), clock.now());
    EXPECT_EQ(m.str("ABERTO"), "S");
    EXPECT_EQ(m.toInt("USUARIO"), 1);
    EXPECT_EQ(m.toInt("CODCAIXA"), caixa);
    EXPECT_EQ(m.str("MAQUINA"), "CAIXA01");
    EXPECT_EQ(m.str("TIPO"), "V");
    EXPECT_EQ(count("select MAX(ITEM) from detmovimento"), 2);

    // A new screen (a new process) resumes it; a pre-sale screen does not.
    const int aberta = venda->VendaAtual;
    // A new sale object stands for a new process on the same station: it finds the open sale in
    // the database, not in memory.
    venda = std::make_unique<Venda>(testDb(), sessao, clock, balanca, avisos);
    // In pre-sale mode ("P") the screen does not pick up the open sale.
    venda->ModoPDV = "P";
    mostra();
    EXPECT_EQ(venda->VendaAtual, 0);
    venda->ModoPDV = "C";
    mostra();
    EXPECT_EQ(venda->VendaAtual, aberta);
    // On resuming, the total and the items are reloaded from the stored lines: 2 × 2,50 = 5,00.
    EXPECT_EQ(venda->TotalVenda, Currency(5.0));
    EXPECT_EQ(venda->itens().size(), 2);
    EXPECT_EQ(venda->painel().venda, "Venda Aberta");
    EXPECT_EQ(venda->painel().operador, "Kolva - Operador: ADMIN - VENDA AO CLIENTE: CONSUMIDOR FINAL");
    // The next item joins the resumed sale as item 3; no second sale header is written.
    le("7890000000017");
    EXPECT_EQ(count("select count(*) from movimento"), 1);
    EXPECT_EQ(count("select MAX(ITEM) from detmovimento"), 3);

    // With several open, the lowest COD; a pre-sale import reprints the whole sale.
    db::Query(testDb(),
              "insert into movimento (ABERTO, CODCAIXA, MAQUINA, TIPO) values ('S', :C, 'CAIXA01', 'V')")
        .bind("C", caixa)
        .exec();
    avisos.blocos.clear();
    // A second open sale with a higher COD now exists; recovery still picks the lower one, and the
    // pre-sale path prints all three items again after the opening block.
    venda->PreparaPDV();
    venda->RecuperaUltimaVenda("PREVENDA");
    EXPECT_EQ(venda->VendaAtual, aberta);
    EXPECT_EQ(avisos.blocos, QStringList({"ABERTURA", "ADDITEM", "ADDITEM", "ADDITEM"}));
    // The stock stays at 100 through the reprint.
    EXPECT_DOUBLE_EQ(estoque(p), 100);
}

// One open sale is left behind, so each bad setting below must still let the sale be resumed.
TEST_F(VendaTest, ABadScaleSettingIsShownAndTheOpenSaleIsStillResumed) {
    addProduto(testDb(), {1, "7890000000017", "AGUA", 2.5});
    mostra();
    le("7890000000017");
    const int aberta = venda->VendaAtual;
    // Each setting gets its own fresh folder, so only one value is bad at a time.
    for (const char* name : {"VELOCIDADEBALANCA", "TEMPOLERPESO"}) {
        QTemporaryDir d;
        settings::StationSettings s(d.path());
        s.write(name, "9600x");
        venda = std::make_unique<Venda>(testDb(), sessao, clock, balanca, avisos);
        avisos.avisos.clear();
        venda->abreTela(s);
        ASSERT_EQ(avisos.avisos.size(), 1u);
        EXPECT_EQ(avisos.avisos[0].tipo, sale::VendaAvisos::Tipo::Erro);
        // The warning quotes the bad value, so the operator can see which setting to correct.
        EXPECT_TRUE(avisos.avisos[0].texto.contains("9600x"));
        EXPECT_EQ(venda->VendaAtual, aberta);
        EXPECT_FALSE(venda->balancaUtilizavel());
    }
}

TEST_F(VendaTest, TheReadingIntervalReachesTheScaleAndAnEmptyOneLeavesIt) {
    // The scale's starting interval is kept so the first empty setting can be checked against it.
    const int padrao = balanca.interval();
    for (const auto& [tempo, esperado] :
         std::vector<std::pair<QString, int>>{{"", padrao}, {"750", 750}, {"", 750}, {" 1200 ", 1200}}) {
        settings.write("TEMPOLERPESO", tempo);
        mostra();
        EXPECT_EQ(balanca.interval(), esperado) << tempo.toStdString();
        EXPECT_TRUE(venda->balancaUtilizavel());
    }
}

// The quantity text is shown as passed when there is a code; with no code, or with the label-like
// code "2000001000019", the expectations show three decimals.
TEST_F(VendaTest, TheQuantityPanelShowsTheQuantityAsPassedForACodeNotFromAScale) {
    const int cod = addProduto(testDb(), {1, "7890000000017", "AGUA", 2.0});
    mostra();
    const auto p = venda->produtoPorCod(cod);
    ASSERT_TRUE(p);
    struct Caso {
        QString codigo, quantidade, mostrada, total;
    };
    // "1.000" is read as 1000 because points are ignored: 1000 × 2,00 = 2.000,00. "0,75" × 2,00 =
    // 1,50.
    const Caso casos[] = {
        {"7890000000017", "1,50", "1,50", "3,00"},
        {"7890000000017", "1.000", "1.000", "2.000,00"}, // the points play no part in the number
        {"", "1,5", "1,500", "3,00"},
        {"2000001000019", "0,75", "0,750", "1,50"},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(venda->InserirItem(*p, c.codigo, c.quantidade)) << c.quantidade.toStdString();
        EXPECT_EQ(venda->painel().quantidade, c.mostrada) << c.codigo.toStdString();
        EXPECT_EQ(venda->painel().precoTotal, c.total) << c.codigo.toStdString();
    }
    // From the code entry: the quantity written as a decimal.
    digita("2,5*");
    le("7890000000017");
    EXPECT_EQ(venda->painel().quantidade, "2,5");
}

TEST_F(VendaTest, NothingIsSoldWithoutAnOpenRegister) {
    addProduto(testDb(), {1, "7890000000017", "AGUA", 2.5});
    mostra();
    // The register is closed behind the open screen, so the check has to happen when each item is
    // read.
    db::Query(testDb(), "update caixa set STATUS='F'").exec();
    le("7890000000017");
    EXPECT_EQ(avisos.avisos.back().caption, "Caixa Fechado");
    EXPECT_EQ(avisos.avisos.back().texto, "Caixa Fechado, Abrir Caixa para Continuar!");
    // The typed code is kept, so it can be read again once the register is open.
    EXPECT_EQ(venda->CodigoDigitado, "7890000000017");
    // The price lookup's entry refuses as well.
    const auto p = venda->produtoPorCod(1);
    ASSERT_TRUE(p);
    EXPECT_FALSE(venda->InserirItem(*p, p->COD_BARRAS, "1"));
    EXPECT_EQ(count("select count(*) from detmovimento"), 0);
}

// The trigger makes every stock update fail, so the line, its stock and the sale header must all
// be rolled back together.
TEST_F(VendaTest, AFailureBetweenTheItemAndItsStockLeavesNeitherWritten) {
    const int p = addProduto(testDb(), {1, "7890000000017", "AGUA", 2.5});
    sessao.ControleEstoque = true;
    mostra();
    testDb().execute("CREATE TRIGGER falha_estoque BEFORE UPDATE ON produtos FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'");
    // On the first item the sale header is rolled back as well, so no sale number is kept in
    // memory and nothing is printed.
    EXPECT_THROW(le("7890000000017"), db::DbError);
    EXPECT_EQ(count("select count(*) from movimento"), 0);
    EXPECT_EQ(count("select count(*) from detmovimento"), 0);
    EXPECT_EQ(venda->VendaAtual, 0);
    EXPECT_TRUE(avisos.blocos.isEmpty());

    testDb().execute("DROP TRIGGER falha_estoque");
    // One good item opens the sale. The second item then fails, and it must leave the first item,
    // the stock at 99 and the in-memory total and items as they were.
    le("7890000000017");
    testDb().execute("CREATE TRIGGER falha_estoque BEFORE UPDATE ON produtos FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'");
    EXPECT_THROW(le("7890000000017"), db::DbError);
    testDb().execute("DROP TRIGGER falha_estoque");
    EXPECT_EQ(count("select count(*) from movimento"), 1);
    EXPECT_EQ(count("select count(*) from detmovimento"), 1);
    EXPECT_DOUBLE_EQ(estoque(p), 99);
    EXPECT_EQ(venda->TotalVenda, Currency(2.5));
    EXPECT_EQ(venda->itens().size(), 1);
}

// Each thread is a station on its own connection, built from the test connection's parameters,
// selling 150 units one at a time with stock control on.
TEST_F(VendaTest, TwoStationsSellingTheSameProductKeepTheStockExact) {
    const int p = addProduto(testDb(), {1, "7890000000017", "AGUA", 2.5, 1000});
    const auto params = testDb().params();
    // CAIXA02 needs its own open register, or its items would be refused.
    const int caixa2 = [&] {
        db::Query q(testDb(), "insert into caixa (CODUSUA, STATUS, NOMEMAQUINA) values (1, 'A', 'CAIXA02')");
        return static_cast<int>(q.exec().lastInsertId());
    }();
    (void)caixa2;
    std::atomic<int> falhas{0};
    auto estacao = [&](const QString& nome) {
        try {
            db::Connection c(nome);
            c.open(params);
            shell::Session s = sessaoAdmin(c);
            s.MaquinaAtual = nome;
            s.ControleEstoque = true;
            sys::FixedClock relogio(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
            scale::Scale b;
            AvisosGravados a;
            Venda v(c, s, relogio, b, a);
            const auto prod = v.produtoPorCod(p);
            for (int i = 0; i < 150; ++i)
                v.InserirItem(*prod, prod->COD_BARRAS, QStringLiteral("1"));
        } catch (const db::DbError& e) {
            ADD_FAILURE() << nome.toStdString() << ": " << e.text().toStdString();
            ++falhas;
        } catch (...) {
            ++falhas;
        }
    };
    std::thread t1(estacao, QStringLiteral("CAIXA01"));
    std::thread t2(estacao, QStringLiteral("CAIXA02"));
    t1.join();
    t2.join();
    EXPECT_EQ(falhas.load(), 0);
    // 2 × 150 = 300 lines, and 1000 - 300 = 700 left in stock, so no update may be lost between
    // the two stations.
    EXPECT_EQ(count("select count(*) from detmovimento"), 300);
    EXPECT_DOUBLE_EQ(estoque(p), 700);
}

TEST_F(VendaTest, PaymentListHidesTheAccountTypeFromWhoMayNotLeaveSalesOnIt) {
    // Adds two payment types after the existing Dinheiro and Cheque. The second one has a shortcut
    // and a name long enough to be cut in its caption.
    db::Query(testDb(), "insert into tipospagamento (NOME, ORDEM, ATALHOREAL) values "
                        "('CONTA', 4, NULL), ('Cartão de Crédito Parcelado Loja', 5, 'F5')")
        .exec();
    mostra();
    QStringList nomes;
    for (const auto& t : venda->listPagamentos())
        nomes << t.nome;
    EXPECT_EQ(nomes, QStringList({"Dinheiro", "Cheque", "CONTA",
                                  QStringLiteral("Cartão de Crédito Parcelado Loja")}));
    // The caption shortens the long name and appends its shortcut key in parentheses inside the
    // HTML font markup.
    EXPECT_EQ(venda->listPagamentos()[3].caption,
              "<FONT color=\"#000000\" size=\"10\" ><B>Cartão de Crédito Parc - (F5)</B></FONT>");
    EXPECT_EQ(venda->listPagamentos()[0].caption,
              "<FONT color=\"#000000\" size=\"10\" ><B>Dinheiro</B></FONT>");
    // With permission to leave sales on account, the third entry is named "Conta".
    sessao.PodeDeixarConta = true;
    mostra();
    EXPECT_EQ(venda->listPagamentos()[2].nome, "Conta");
}

// Checks the pure key-to-action mapping for each screen state, with no database involved.
TEST(TeclasPDV, EachKeyOnEachScreenGivesItsAction) {
    using sale::Acao;
    using sale::TelaPDV;
    namespace vk = sys::vk;
    // Turns a function-key number into its virtual-key code, counting from F1.
    auto F = [](int n) { return vk::F1 + n - 1; };
    TelaPDV semVenda;
    TelaPDV aberta;
    aberta.vendaAberta = true;
    TelaPDV pre;
    pre.modo = "P";
    // Each screen state is copied from a simpler one and then gets one flag more: a pre-sale with
    // a sale open, payment, quantity entry, confirmation, pre-sale number, and pre-sale import.
    TelaPDV preAberta = pre;
    preAberta.vendaAberta = true;
    TelaPDV pagamento = aberta;
    pagamento.pagamento = true;
    TelaPDV quantidade = aberta;
    quantidade.quantidade = true;
    TelaPDV confirma = aberta;
    confirma.confirma = true;
    TelaPDV numero = pre;
    numero.numPrevenda = true;
    TelaPDV importa;
    importa.preVendas = true;
    struct Case {
        const char* nome;
        TelaPDV tela;
        int vk;
        Acao acao;
        // Marks keys that come from the keypad, which the payment screen maps to digit and comma
        // actions.
        bool teclado = false;
    } cases[] = {
        {"F1", semVenda, F(1), Acao::Nenhuma},
        {"F2", semVenda, F(2), Acao::ConsultaPreco},
        {"F3", semVenda, F(3), Acao::AlteraQuantidade},
        {"F4 C", semVenda, F(4), Acao::MsgSemVenda},
        {"F4 C open", aberta, F(4), Acao::AbrePagamento},
        {"F4 P", pre, F(4), Acao::MsgSemPreVenda},
        {"F4 P open", preAberta, F(4), Acao::FechaPreVenda},
        {"F5", semVenda, F(5), Acao::MsgSemVenda},
        {"F5 open", aberta, F(5), Acao::CancelaItem},
        {"F6", pre, F(6), Acao::MsgSemVenda},
        {"F6 open", aberta, F(6), Acao::CancelaVenda},
        {"F7", semVenda, F(7), Acao::ConsultaCliente},
        {"F8 C", semVenda, F(8), Acao::ImportaPreVendas},
        {"F8 C open", aberta, F(8), Acao::MsgVendaAberta},
        {"F8 P", pre, F(8), Acao::Nenhuma},
        {"F12", semVenda, F(12), Acao::Atacado},
        {"Down", aberta, vk::Down, Acao::ProximoItem},
        {"Up", aberta, vk::Up, Acao::ItemAnterior},
        {"Esc", aberta, vk::Escape, Acao::Limpa},
        {"Esc quantity", quantidade, vk::Escape, Acao::Limpa},
        {"Back", aberta, vk::Back, Acao::ApagaDigito},
        {"Back quantity", quantidade, vk::Back, Acao::Entrada},
        {"F5 quantity", quantidade, F(5), Acao::CancelaItem},
        {"Enter", aberta, vk::Return, Acao::Entrada},
        {"digit", aberta, '7', Acao::Entrada},
        {"pay Back", pagamento, vk::Back, Acao::PagLimpaValor},
        {"pay Enter", pagamento, vk::Return, Acao::PagEnter},
        {"pay Esc", pagamento, vk::Escape, Acao::PagVolta},
        {"pay Up", pagamento, vk::Up, Acao::PagAnterior},
        {"pay Down", pagamento, vk::Down, Acao::PagProximo},
        {"pay keypad 5", pagamento, 0x65, Acao::PagDigito, true},
        {"pay keypad ,", pagamento, 0x6E, Acao::PagVirgula, true},
        {"pay F3", pagamento, F(3), Acao::PagTipo},
        {"pay F11", pagamento, F(11), Acao::PagDescontoValor},
        {"pay F12", pagamento, F(12), Acao::PagFinalizar},
        {"pay 5", pagamento, '5', Acao::PagAtalho},
        {"number Esc", numero, vk::Escape, Acao::NumPrevendaSair},
        {"number Enter", numero, vk::Return, Acao::NumPrevendaImprimir},
        {"number F4", numero, F(4), Acao::MsgSemPreVenda},
        {"confirm Esc", confirma, vk::Escape, Acao::ConfirmaNao},
        {"confirm Enter", confirma, vk::Return, Acao::ConfirmaSim},
        {"import Esc", importa, vk::Escape, Acao::PreVendasFecha},
        {"import Enter", importa, vk::Return, Acao::PreVendasProcura},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sale::acaoTecla(c.tela, c.vk, c.teclado), c.acao) << c.nome;

    // F10 is mapped by its own function: it confirms on the import screen, applies a percentage
    // discount on payment, and does nothing on an open sale.
    EXPECT_EQ(sale::acaoF10(importa), Acao::PreVendasConfirma);
    EXPECT_EQ(sale::acaoF10(pagamento), Acao::PagDescontoPct);
    EXPECT_EQ(sale::acaoF10(aberta), Acao::Nenhuma);
    EXPECT_EQ(sale::mensagem(Acao::MsgVendaAberta).caption, QStringLiteral("Importar Pré-Venda"));
    EXPECT_EQ(sale::mensagem(Acao::MsgSemPreVenda).texto,
              QStringLiteral("Não existe pré-venda aberta para ser finalizada!"));
}
