// Paying and finishing a sale against a real server: payments, discounts within the user's
// limit, the sum check, the choice of document, and a sale that is closed once and only once.
#include "kolva/sale/sale_payment.h"
#include "tests/support/link_proxy.h"
#include "tests/support/nfce_fixture.h"
#include "tests/support/venda_fixture.h"
#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <string>
#include <thread>

using namespace kolva;
using namespace kolva::test;
using sale::Documento;
using sale::PagamentoVenda;
using text::Currency;

namespace {

// Each test starts from a reset database with the fiscal configuration, a card type, a TEF type,
// the admin session and an open register, with a sale screen and its payment screen built over
// them. Finishing a sale writes NFC-e files into "emissor/" inside a temporary folder.
class Pagamento : public ::testing::Test {
protected:
    Pagamento() : settings(dir.path()), clock(QDateTime(QDate(2026, 3, 10), QTime(9, 30))) {
        TestDatabase::instance().reset();
        configFiscal(testDb());
        addTipoPagamento(testDb(), QStringLiteral("Cartão"), 4, 3, "11.222.333/0001-44", "01", 30);
        // TEF is the payment type the document tests use as a fiscal payment.
        addTipoPagamento(testDb(), "TEF", 5, 3, {}, {}, 0, "S");
        sessao = sessaoAdmin(testDb());
        // An open register is needed, because a sale whose register is closed takes no payment.
        abreCaixa(testDb());
        venda = std::make_unique<sale::Venda>(testDb(), sessao, clock, balanca, avisos);
        // pag works on *venda, so venda must be built first.
        pag = std::make_unique<PagamentoVenda>(*venda, testDb(), sessao, avisos);
        opcoes.nfce = {"NFCE", dir.filePath("emissor/"), dir.path()};
    }
    void descMax(int m) {
        // Sets the admin user's discount limit in percent, then re-reads the session into sessao
        // so the new limit is seen.
        db::Query(testDb(), "update senhas set DESCMAX=:M where COD=1").bind("M", m).exec();
        sessao = sessaoAdmin(testDb());
    }
    // An open sale of this total, on the payment screen.
    void vendaDe(double total) {
        // The product's price is the sale total and one unit is inserted, so the payment screen
        // opens with that total.
        const int p = addProduto(testDb(), {{}, "7890000000017", "ITEM", total});
        venda->abreTela(settings);
        ASSERT_TRUE(venda->InserirItem(*venda->produtoPorCod(p), "7890000000017", "1"));
        venda->abrePagamento();
        pag->abre();
    }
    void tecla(const QString& valor) {
        // Clears the display and types the value key by key, as the keypad would.
        pag->btPagLimparClick();
        for (QChar c : valor)
            pag->digita(c);
    }
    bool enter(const QString& valor = {}) {
        tecla(valor);
        // In these tests the answer is false after a typed amount is taken, and true once an empty
        // Enter is pressed with nothing left to pay.
        return pag->btPagEnterClick();
    }
    void tipo(const QString& nome) {
        // Picks the payment type by its index in listPagamentos; a name with no match leaves the
        // current type in place.
        for (int i = 0; i < venda->listPagamentos().size(); ++i)
            if (venda->listPagamentos()[i].nome == nome) pag->escolheTipo(i);
    }
    // Empty when no warning was recorded.
    QString ultimoAviso() const { return avisos.avisos.empty() ? QString() : avisos.avisos.back().texto; }
    // Runs a one-value query with :C bound to the sale's COD.
    QVariant mov(const db::Sql& col, int cod) { return scalar(testDb(), col, {{"C", cod}}); }

    QTemporaryDir dir;
    settings::StationSettings settings;
    sys::FixedClock clock;
    scale::Scale balanca;
    AvisosGravados avisos;
    shell::Session sessao;
    std::unique_ptr<sale::Venda> venda;
    std::unique_ptr<PagamentoVenda> pag;
    // Holds the model and folders the finish writes the NFC-e with, plus the tipoF that the choice
    // of document reads.
    sale::OpcoesFinalizacao opcoes;
};

} // namespace

TEST_F(Pagamento, CashOverTheRemainderGivesChangeStoredAtTheFinish) {
    vendaDe(32.40);
    EXPECT_EQ(venda->FormaPagamentoAtual, "Dinheiro");
    EXPECT_EQ(pag->valorTotal(), Currency(32.40));
    EXPECT_EQ(pag->restante(), Currency(32.40));
    // 50,00 over a remainder of 32,40: the line records 32,40 as VALOR and 50,00 as VALORPAGO, and
    // the 17,60 difference becomes change.
    EXPECT_FALSE(enter("50,00"));
    ASSERT_EQ(pag->linhas().size(), 1);
    EXPECT_EQ(pag->linhas()[0].VALOR, Currency(32.40));
    EXPECT_EQ(pag->linhas()[0].VALORPAGO, Currency(50.00));
    EXPECT_EQ(sale::textoPagamento(pag->troco()), "17,60");
    EXPECT_EQ(pag->restante(), Currency());
    // Once Total Pago reaches Valor Total typed amounts are refused; an empty Enter finishes.
    EXPECT_FALSE(enter("1,00"));
    EXPECT_EQ(ultimoAviso(),
              QStringLiteral("Não é possivel adicionar valores, já ultrapassou o subtotal do pedido!"));
    EXPECT_EQ(pag->linhas().size(), 1);
    const int cod = venda->VendaAtual;
    ASSERT_TRUE(enter());
    // With no fiscal payment and the default tipoF, the finish gives a non-fiscal receipt.
    const sale::Finalizacao f = pag->btPagFinalizarClick(opcoes, clock);
    EXPECT_TRUE(f.fechada);
    EXPECT_EQ(f.documento, Documento::CupomNaoFiscal);
    // The closed row keeps the sale's VALOR alongside the amount handed over and the change.
    EXPECT_EQ(mov("select concat(ABERTO,'|',VALOR,'|',VALORPAGO,'|',DESCONTO,'|',TROCO) from movimento where "
                  "COD=:C",
                  cod)
                  .toString(),
              "N|32.4000|50.0000|0.0000|17.6000");
    // The screen is left ready for a new sale.
    EXPECT_EQ(venda->VendaAtual, 0);
    EXPECT_EQ(venda->estado(), sale::Venda::Estado::SemVenda);
}

TEST_F(Pagamento, PaymentsAsATable) {
    vendaDe(40.00);
    struct Passo {
        const char* tipo;
        const char* valor;
        const char* aviso; // "" when accepted
        double restante;
    };
    // The steps run in order on a sale of 40,00, each from the remainder the previous step left.
    // 10,00 in cash leaves 30,00; 30,01 by card is refused; 20,00 by card leaves 10,00; an empty
    // Enter by cheque pays the last 10,00.
    const Passo passos[] = {
        {"Dinheiro", "10,00", "", 30.00},
        {"Cartão", "30,01", "Valor não pode ultrapassar o valor restante do pedido!", 30.00},
        {"Cartão", "1,2,3", "", 30.00}, // no number: nothing, no message
        {"Cartão", "20,00", "", 10.00},
        {"Cheque", "", "", 0.00}, // empty display: the remainder
    };
    for (const Passo& p : passos) {
        avisos.avisos.clear();
        tipo(QString::fromUtf8(p.tipo));
        enter(QString::fromUtf8(p.valor));
        EXPECT_EQ(ultimoAviso(), QString::fromUtf8(p.aviso)) << p.tipo << " " << p.valor;
        EXPECT_EQ(pag->restante(), Currency(p.restante)) << p.tipo << " " << p.valor;
    }
    EXPECT_EQ(pag->linhas().size(), 3);
    EXPECT_EQ(pag->soma(), Currency(40.00));
    // A double click on a line deletes that payment.
    pag->apagaPagamento(1);
    // Removing the 20,00 card line raises the remainder back to 20,00 and deletes its row from
    // pagamentos.
    EXPECT_EQ(pag->restante(), Currency(20.00));
    EXPECT_EQ(scalar(testDb(), "select count(*) from pagamentos").toInt(), 2);
}

TEST_F(Pagamento, DiscountWithinTheUsersLimit) {
    descMax(10);
    vendaDe(40.00);
    struct Caso {
        int item;
        const char* valor;
        const char* aviso;
        double desconto;
    };
    // With a 10% limit on 40,00 the ceiling is 4,00. 10% gives 4,00, while 10,01% and 5,00 (12,5%)
    // are refused and leave the 4,00 in place; a money discount of 2,50 then replaces it.
    const Caso casos[] = {
        {PagamentoVenda::DescontoPct, "10", "", 4.00},
        {PagamentoVenda::DescontoPct, "10,01", "O Desconto máximo permitido é de 10% !", 4.00},
        {PagamentoVenda::DescontoValor, "5,00", "O Desconto máximo permitido é de 10% !", 4.00},
        {PagamentoVenda::DescontoValor, "4,00", "", 4.00},
        {PagamentoVenda::DescontoValor, "2,50", "", 2.50}, // a new discount replaces the old one
        {PagamentoVenda::DescontoPct, "abc", "", 2.50},    // the keypad cannot type it; the display is kept
    };
    for (const Caso& c : casos) {
        avisos.avisos.clear();
        pag->escolheDesconto(c.item);
        // Choosing a discount clears the current payment type.
        EXPECT_EQ(venda->CodTipoPagAtual, 0);
        enter(QString::fromUtf8(c.valor));
        if (c.aviso[0]) {
            EXPECT_EQ(ultimoAviso(), QString::fromUtf8(c.aviso)) << c.valor;
            EXPECT_EQ(avisos.avisos.back().caption, QStringLiteral("Desconto Máximo"));
        }
        EXPECT_EQ(pag->descontos(), Currency(c.desconto)) << c.valor;
    }
    // 40,00 less the 2,50 discount.
    EXPECT_EQ(pag->restante(), Currency(37.50));
}

TEST_F(Pagamento, DiscountInMoneyOnASaleOfZeroIsRefused) {
    vendaDe(0.00);
    pag->escolheDesconto(PagamentoVenda::DescontoValor);
    enter("1,00");
    // The refusal names the zero total.
    EXPECT_TRUE(ultimoAviso().contains("o total da venda é 0,00")) << ultimoAviso().toStdString();
    EXPECT_EQ(pag->descontos(), Currency());
}

TEST_F(Pagamento, TheSumMustMatchTheTotalToTheCent) {
    descMax(50);
    vendaDe(40.00);
    // With a 50% limit, 10,00 off 40,00 leaves 30,00 to pay, and 29,99 in cash falls one cent
    // short.
    pag->escolheDesconto(PagamentoVenda::DescontoValor);
    enter("10,00");
    tipo("Dinheiro");
    enter("29,99");
    const int cod = venda->VendaAtual;
    sale::Finalizacao f = pag->btPagFinalizarClick(opcoes, clock);
    EXPECT_FALSE(f.fechada);
    EXPECT_EQ(ultimoAviso(), "A soma dos pagamentos deve ser igual ao valor total do Pedido!");
    // The refused finish leaves the sale open.
    EXPECT_EQ(mov("select ABERTO from movimento where COD=:C", cod).toString(), "S");
    enter("0,01");
    f = pag->btPagFinalizarClick(opcoes, clock);
    EXPECT_TRUE(f.fechada);
    EXPECT_EQ(
        mov("select concat(VALOR,'|',VALORPAGO,'|',DESCONTO,'|',TROCO) from movimento where COD=:C", cod)
            .toString(),
        "40.0000|30.0000|10.0000|0.0000");
}

TEST(EscolheDocumento, ByFiscalPaymentTipoFAndShift) {
    struct Caso {
        bool fiscal;
        const char* tipoF;
        bool shift;
        Documento esperado;
    };
    // Both fiscal cases give NFC-e. Otherwise tipoF "1" gives NFC-e and "2" a non-fiscal receipt,
    // with Shift swapping the two, while "0" gives a non-fiscal receipt with or without Shift; an
    // empty tipoF with Shift gives a non-fiscal receipt.
    const Caso casos[] = {
        {true, "0", false, Documento::NFCe},
        {true, "1", true, Documento::NFCe},
        {false, "0", false, Documento::CupomNaoFiscal},
        {false, "0", true, Documento::CupomNaoFiscal},
        {false, "1", false, Documento::NFCe},
        {false, "1", true, Documento::CupomNaoFiscal},
        {false, "2", false, Documento::CupomNaoFiscal},
        {false, "2", true, Documento::NFCe},
        {false, "", true, Documento::CupomNaoFiscal},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(sale::escolheDocumento(c.fiscal, c.tipoF, c.shift), c.esperado)
            << c.fiscal << " " << c.tipoF << " " << c.shift;
}

TEST_F(Pagamento, AFiscalPaymentGivesTheNfceFileOnlyWithTheNfceModel) {
    struct Caso {
        const char* modelo;
        const char* tipoF;
        bool fiscal;
        bool arquivo;
    };
    // Each case finishes a new 10,00 sale: TEF makes it fiscal, and cash with tipoF "1" also gives
    // NFC-e. Only an NFC-e under the NFCE model makes a file, so the SAT case takes no number.
    const Caso casos[] = {
        {"NFCE", "0", true, true},
        {"NFCE", "1", false, true},
        {"SAT", "1", false, false},
        {"NFCE", "0", false, false},
    };
    int n = 0;
    for (const Caso& c : casos) {
        vendaDe(10.00);
        tipo(c.fiscal ? "TEF" : "Dinheiro");
        enter();
        opcoes.nfce.modeloFiscal = c.modelo;
        opcoes.tipoF = c.tipoF;
        const sale::Finalizacao f = pag->btPagFinalizarClick(opcoes, clock);
        EXPECT_TRUE(f.fechada);
        EXPECT_EQ(f.documento,
                  c.fiscal || QString(c.tipoF) == "1" ? Documento::NFCe : Documento::CupomNaoFiscal);
        if (c.arquivo) ++n;
        // n counts the files made, so the numbers run 1, 2 over the cases that make a file.
        EXPECT_EQ(f.numero, c.arquivo ? QString::number(n) : QString()) << c.modelo << c.tipoF;
        EXPECT_EQ(!f.arquivo.isEmpty(), c.arquivo);
        if (c.arquivo) {
            EXPECT_TRUE(leArquivo(f.arquivo).startsWith("NOTA FISCAL|1|\r\n"));
        }
    }
    // The folder holds exactly one file per case that made one.
    EXPECT_EQ(QDir(dir.filePath("emissor")).entryList(QDir::Files).size(), n);
}

TEST_F(Pagamento, ASecondFinishNeitherClosesAgainNorTakesASecondNumber) {
    vendaDe(10.00);
    enter();
    opcoes.tipoF = "1";
    const int cod = venda->VendaAtual;
    // The same sale held by a second screen object, as after a double key press.
    sale::Venda outra(testDb(), sessao, clock, balanca, avisos);
    outra.abreTela(settings); // resumes the open sale
    ASSERT_EQ(outra.VendaAtual, cod);
    PagamentoVenda outroPag(outra, testDb(), sessao, avisos);
    outroPag.abre();
    EXPECT_TRUE(pag->btPagFinalizarClick(opcoes, clock).fechada);
    // The second object finds the sale already closed: nothing closes, no number is taken, and its
    // warning names the sale.
    const sale::Finalizacao f = outroPag.btPagFinalizarClick(opcoes, clock);
    EXPECT_FALSE(f.fechada);
    EXPECT_EQ(f.numero, "");
    EXPECT_EQ(ultimoAviso(), QStringLiteral("A venda %1 já foi finalizada!").arg(cod));
    // Only one number was taken and one file written.
    EXPECT_EQ(scalar(testDb(), "select CONTADORNFCE from config").toInt(), 1);
    EXPECT_EQ(QDir(dir.filePath("emissor")).entryList(QDir::Files).size(), 1);
}

// The finish's COMMIT is applied and its answer lost on the way: the sale's row, read once the
// link is back, tells that it was closed, and the finish goes on as if the answer had come: its
// file written once with the number it took, nothing said, the screen ready for the next sale.
TEST_F(Pagamento, AFinishWhoseCommitAnswerWasLostGoesOnAsFinishedWithItsNumberOnce) {
    // The sale runs over its own connection through the proxy, while the checks read through
    // testDb directly.
    LinkProxy proxy(testServerHost(), testServerPort());
    db::ConnectionParams params = testDb().params();
    params.server = proxy.server();
    db::Connection banco(QStringLiteral("pagamento_proxy"));
    banco.open(params);
    const int produto = addProduto(testDb(), {{}, "7890000000017", "ITEM", 10.00});
    sale::Venda v(banco, sessao, clock, balanca, avisos);
    v.abreTela(settings);
    ASSERT_TRUE(v.InserirItem(*v.produtoPorCod(produto), "7890000000017", "1"));
    v.abrePagamento();
    PagamentoVenda p(v, banco, sessao, avisos);
    p.abre();
    p.btPagLimparClick();
    EXPECT_FALSE(p.btPagEnterClick()); // the remainder in cash
    const int cod = v.VendaAtual;
    opcoes.tipoF = "1";

    // The proxy cuts the link once the next COMMIT has gone through, before its answer comes back.
    proxy.cutAfterNextCommit();
    const sale::Finalizacao f = p.btPagFinalizarClick(opcoes, clock);
    EXPECT_EQ(proxy.cuts(), 1);
    EXPECT_TRUE(f.fechada);
    EXPECT_EQ(f.numero, "1");
    EXPECT_EQ(f.arquivo, dir.filePath("emissor/0000000000001.txt"));
    EXPECT_TRUE(avisos.avisos.empty()) << avisos.textos().join('|').toStdString();
    EXPECT_EQ(v.VendaAtual, 0);
    EXPECT_EQ(mov("select concat(ABERTO, CODNFCE) from movimento where COD=:C", cod).toString(), "N1");
    EXPECT_EQ(scalar(testDb(), "select CONTADORNFCE from config").toInt(), 1);
    // A single payment row: nothing of the sale was written twice.
    EXPECT_EQ(scalar(testDb(), "select count(*) from pagamentos where CODMOV=:C", {{"C", cod}}).toInt(), 1);
    EXPECT_EQ(QDir(dir.filePath("emissor")).entryList(QDir::Files), QStringList{"0000000000001.txt"});
    // No FinalizandoVenda file is left behind in the program folder.
    EXPECT_TRUE(QDir(dir.path()).entryList({"FinalizandoVenda*"}, QDir::Files).isEmpty());
}

TEST_F(Pagamento, TwoStationsFinishingTheSameSaleCloseItOnce) {
    vendaDe(10.00);
    enter();
    const int cod = venda->VendaAtual;
    const auto params = testDb().params();
    opcoes.tipoF = "1";
    std::atomic<int> fechadas{0}, falhas{0};
    std::latch prontas(2);
    // Each station has its own connection, session, clock, scale, warnings and settings folder.
    auto estacao = [&](const QString& nome) {
        bool chegou = false;
        try {
            db::Connection c(nome);
            c.open(params);
            shell::Session s = sessaoAdmin(c);
            sys::FixedClock relogio(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
            scale::Scale b;
            AvisosGravados a;
            sale::Venda v(c, s, relogio, b, a);
            QTemporaryDir pasta;
            settings::StationSettings estacao(pasta.path());
            v.abreTela(estacao); // both screens resume the same open sale
            PagamentoVenda p(v, c, s, a);
            p.abre();
            prontas.arrive_and_wait(); // both hold the sale before either finishes it
            chegou = true;
            if (v.VendaAtual != cod) throw std::runtime_error("sale not resumed");
            // Only a finish that reports the sale closed is counted.
            if (p.btPagFinalizarClick(opcoes, relogio).fechada) ++fechadas;
        } catch (const std::exception& e) {
            // A station that fails before reaching the latch counts it down, so the other station
            // is not left waiting forever.
            if (!chegou) prontas.count_down();
            std::fprintf(stderr, "%s: %s\n", qPrintable(nome), e.what());
            ++falhas;
        }
    };
    std::thread t1(estacao, QStringLiteral("CAIXA01"));
    std::thread t2(estacao, QStringLiteral("CAIXA02"));
    t1.join();
    t2.join();
    EXPECT_EQ(falhas.load(), 0);
    EXPECT_EQ(fechadas.load(), 1);
    // One number and one file, even with two finishes racing.
    EXPECT_EQ(scalar(testDb(), "select CONTADORNFCE from config").toInt(), 1);
    EXPECT_EQ(QDir(dir.filePath("emissor")).entryList(QDir::Files).size(), 1);
}

// The close and the number are one transaction: a failing number leaves the sale open and payable.
TEST_F(Pagamento, AFailureAtTheNumberLeavesTheSaleOpen) {
    vendaDe(10.00);
    enter();
    const int cod = venda->VendaAtual;
    opcoes.tipoF = "1";
    // The trigger makes any update of config fail, so taking the number fails inside the finish.
    runSqlAsRoot(TestDatabase::instance().name(),
                 "create trigger falha_contador before update on config for each row "
                 "signal sqlstate '45000' set message_text = 'falha injetada';");
    // The failure reaches the caller as a DbError.
    EXPECT_THROW(pag->btPagFinalizarClick(opcoes, clock), db::DbError);
    EXPECT_EQ(mov("select ABERTO from movimento where COD=:C", cod).toString(), "S");
    // The close and the number roll back together: the row is still open, CODNFCE is empty, and
    // the screen keeps the sale.
    EXPECT_TRUE(mov("select CODNFCE from movimento where COD=:C", cod).isNull());
    EXPECT_EQ(venda->VendaAtual, cod);
    runSqlAsRoot(TestDatabase::instance().name(), "drop trigger falha_contador;");
    EXPECT_TRUE(pag->btPagFinalizarClick(opcoes, clock).fechada);
    // The failed attempt left the counter at 0, so the retry takes number 1.
    EXPECT_EQ(mov("select CODNFCE from movimento where COD=:C", cod).toInt(), 1);
}

// A sale whose file cannot be made still closes, with a message naming it and no number taken.
TEST_F(Pagamento, AnNfceThatCannotBeMadeIsReportedAndBurnsNoNumber) {
    vendaDe(10.00);
    enter();
    const int cod = venda->VendaAtual;
    opcoes.tipoF = "1";
    // Two missing levels, while only one level is created, so the file cannot be made.
    opcoes.nfce.caminhoCupomFiscal = dir.filePath("falta/emissor/");
    const sale::Finalizacao f = pag->btPagFinalizarClick(opcoes, clock);
    EXPECT_TRUE(f.fechada);
    EXPECT_EQ(f.numero, "");
    EXPECT_EQ(avisos.avisos.back().tipo, AvisosGravados::Tipo::Aviso);
    EXPECT_TRUE(ultimoAviso().startsWith(
        QStringLiteral("A venda %1 foi finalizada, mas a NFC-e não foi gerada").arg(cod)))
        << ultimoAviso().toStdString();
    // The counter is still 0.
    EXPECT_EQ(scalar(testDb(), "select CONTADORNFCE from config").toInt(), 0);
}

// A file that cannot be written after the number was taken: the sale stays closed and the
// operator is told which sale and which file.
TEST_F(Pagamento, AFileThatCannotBeWrittenAfterTheCloseNamesTheSaleAndTheFile) {
    vendaDe(10.00);
    enter();
    const int cod = venda->VendaAtual;
    opcoes.tipoF = "1";
    const QString arquivo = dir.filePath("emissor/0000000000001.txt");
    ASSERT_TRUE(QDir().mkpath(arquivo)); // a folder in the file's place
    const sale::Finalizacao f = pag->btPagFinalizarClick(opcoes, clock);
    EXPECT_TRUE(f.fechada);
    // The number is taken before the write fails, so it stays with the sale.
    EXPECT_EQ(f.numero, "1");
    EXPECT_EQ(f.arquivo, "");
    EXPECT_TRUE(
        ultimoAviso().startsWith(QStringLiteral("A venda %1 foi finalizada com a NFC-e número 1").arg(cod)));
    EXPECT_TRUE(ultimoAviso().contains(arquivo)) << ultimoAviso().toStdString();
    EXPECT_EQ(mov("select ABERTO from movimento where COD=:C", cod).toString(), "N");
    // Only the folder the test put there remains.
    EXPECT_EQ(QDir(dir.filePath("emissor"))
                  .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"0000000000001.txt"});
}

// Two sessions with one station name hold the same open sale; the first finishes (or cancels) it.
// The second one's every write is refused, writes nothing, says why and starts afresh.
TEST_F(Pagamento, AScreenHoldingASaleEndedElsewhereWritesNothingIntoIt) {
    descMax(50);
    // A second connection, with its own session and warnings, plays the other session on the same
    // station.
    std::unique_ptr<db::Connection> conexaoB =
        TestDatabase::instance().openAnother(QStringLiteral("sessaoB"));
    db::Connection& cb = *conexaoB;
    shell::Session sessaoB = sessaoAdmin(cb);
    AvisosGravados avisosB;
    const int produto = addProduto(testDb(), {{}, "7890000000024", "AGUA", 7.50});
    // The doubled quote escapes the apostrophe in SQL.
    db::Query novoCliente(testDb(), "insert into clientes (NOME, DEL) values ('MARIA D''OURO', 'N')");
    novoCliente.exec();
    const int cliente = int(novoCliente.lastInsertId());

    // Each case runs one write on the second screen after the first screen has ended the sale, and
    // gives the text the warning must show for that write.
    struct Caso {
        const char* nome;
        bool cancela; // the first session cancels the sale instead of finishing it
        std::function<void(sale::Venda&, PagamentoVenda&)> faz;
        const char* naoFeito;
    } casos[] = {
        {"item", false,
         [&](sale::Venda& v, PagamentoVenda&) {
             EXPECT_FALSE(v.InserirItem(*v.produtoPorCod(produto), "7890000000024", "1"));
         },
         "O item AGUA não foi adicionado."},
        {"item removal", true, [&](sale::Venda& v, PagamentoVenda&) { EXPECT_FALSE(v.RemoverItem()); },
         "O item ITEM não foi cancelado."},
        {"payment", false,
         [&](sale::Venda&, PagamentoVenda& p) {
             for (QChar c : QStringLiteral("7,50"))
                 p.digita(c);
             p.btPagEnterClick();
         },
         "O pagamento não foi gravado."},
        {"payment removal", false, [&](sale::Venda&, PagamentoVenda& p) { p.apagaPagamento(0); },
         "O pagamento não foi removido."},
        {"discount", false,
         [&](sale::Venda&, PagamentoVenda& p) {
             p.escolheDesconto(PagamentoVenda::DescontoValor);
             for (QChar c : QStringLiteral("1,00"))
                 p.digita(c);
             p.btPagEnterClick();
         },
         "O desconto não foi aplicado."},
        {"customer", false,
         [&](sale::Venda& v, PagamentoVenda&) { v.confirmaCliente(cliente, "MARIA D'OURO"); },
         "O cliente MARIA D'OURO não foi gravado na venda."},
        {"finish", true,
         [&](sale::Venda&, PagamentoVenda& p) { EXPECT_FALSE(p.btPagFinalizarClick(opcoes, clock).fechada); },
         "A venda não foi finalizada."},
    };
    for (const Caso& k : casos) {
        avisos.avisos.clear();
        // Each case starts a new 10,00 sale on the first screen.
        vendaDe(10.00);
        const int cod = venda->VendaAtual;
        // The second session resumes the sale, with the first payment on its screen.
        sale::Venda b(cb, sessaoB, clock, balanca, avisosB);
        b.abreTela(settings);
        ASSERT_EQ(b.VendaAtual, cod) << k.nome;
        PagamentoVenda pb(b, cb, sessaoB, avisosB);
        // The first screen pays 5,00 before the second screen opens its payment screen, so the
        // second screen has a payment line to remove.
        if (std::string(k.nome) == "payment removal") {
            tipo("Dinheiro");
            enter("5,00");
        }
        b.abrePagamento();
        pb.abre();
        // Paying in full on the second screen lets its finish get past the sum check to the check
        // for a sale already ended.
        if (std::string(k.nome) == "finish") pb.btPagEnterClick(); // paid in full on the second screen
        if (k.cancela) {
            ASSERT_TRUE(venda->CancelarVenda()) << k.nome;
        } else {
            tipo("Dinheiro");
            enter();
            ASSERT_TRUE(pag->btPagFinalizarClick(opcoes, clock).fechada) << k.nome;
        }
        const auto estado = [&] {
            // The snapshot holds the sale's open flag and customer, its item count, its payment
            // total and the product's stock quantity; max() keeps the query to one row even when
            // the sale row is gone.
            return scalar(
                       testDb(),
                       "select concat(coalesce(max(m.ABERTO), '-'), '|', coalesce(max(m.CODCLI), '-'), '|', "
                       "(select count(*) from detmovimento where CODMOV=:C), '|', "
                       "(select coalesce(sum(VALOR), 0) from pagamentos where CODMOV=:C), '|', "
                       "(select QUANT from produtos where COD=:P)) from movimento m where m.COD=:C",
                       {{"C", cod}, {"P", produto}})
                .toString();
        };
        const QString antes = estado();
        avisosB.avisos.clear();
        // After the write the state must be unchanged, with one warning giving the reason, what
        // was not done, and that the screen was reset.
        k.faz(b, pb);
        EXPECT_EQ(estado(), antes) << k.nome;
        ASSERT_EQ(avisosB.avisos.size(), 1u) << k.nome;
        const QString motivo = k.cancela
                                   ? QStringLiteral("A venda %1 foi cancelada em outra sessão.").arg(cod)
                                   : QStringLiteral("A venda %1 já foi finalizada em outra sessão.").arg(cod);
        EXPECT_EQ(avisosB.avisos[0].texto, motivo + "\r" + QString::fromUtf8(k.naoFeito) +
                                               "\rA tela foi preparada para uma nova venda.")
            << k.nome;
        EXPECT_EQ(b.VendaAtual, 0) << k.nome;
        EXPECT_EQ(b.estado(), sale::Venda::Estado::SemVenda) << k.nome;
        if (!k.cancela) {
            // The first session is ready for the next sale.
            EXPECT_EQ(venda->VendaAtual, 0) << k.nome;
        }
    }
}

// A sale whose register another session closed takes no more payments.
TEST_F(Pagamento, ASaleOfARegisterClosedElsewhereTakesNoPayment) {
    vendaDe(10.00);
    const int cod = venda->VendaAtual;
    {
        std::unique_ptr<db::Connection> b = TestDatabase::instance().openAnother(QStringLiteral("sessaoB"));
        // Closes every register row from another connection, without the first screen knowing.
        db::Query(*b, "update caixa set STATUS='F'").exec();
    }
    enter("5,00");
    // No payment row was written.
    EXPECT_EQ(scalar(testDb(), "select count(*) from pagamentos").toInt(), 0);
    EXPECT_TRUE(ultimoAviso().startsWith(QStringLiteral("O caixa %1 desta venda já foi fechado.\rO pagamento")
                                             .arg(scalar(testDb(), "select COD from caixa").toInt())))
        << ultimoAviso().toStdString();
    // The sale stays on the screen (back to its items), to be cancelled.
    EXPECT_EQ(venda->VendaAtual, cod);
    EXPECT_EQ(venda->estado(), sale::Venda::Estado::Aberta);
    EXPECT_EQ(mov("select ABERTO from movimento where COD=:C", cod).toString(), "S");
}

// Amounts past what the column holds are refused before writing, naming the field.
TEST_F(Pagamento, AnAmountPastTheColumnsRangeIsRefusedInPortuguese) {
    vendaDe(10.00);
    EXPECT_FALSE(enter("99999999999999"));
    EXPECT_EQ(ultimoAviso(),
              QString::fromUtf8("Valor fora do limite permitido no campo Valor (máximo 99.999.999.999,99)."));
    EXPECT_EQ(scalar(testDb(), "select count(*) from pagamentos").toInt(), 0);
    // A value just inside LIMITECREDITO's range gives no message.
    EXPECT_EQ(
        db::outOfColumnRange(testDb(), "clientes", "LIMITECREDITO", Currency(99999999999.9999), "Limite"),
        std::nullopt);
    // What still reaches the server past its range reads in Portuguese too.
    try {
        // A direct insert bypasses the check; the server's range error reaches the caller as a
        // DbError whose Portuguese text names the column.
        db::Query(testDb(), "insert into pagamentos (CODMOV, VALORPAGO) values (1, 99999999999999)").exec();
        ADD_FAILURE() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.text(), QString::fromUtf8("Valor fora do limite permitido para o campo VALORPAGO."));
    }
}
