// Taking goods back and moving sales between stations, against a real server: item removal,
// cancelling the open sale, reversing a finished sale, closing and importing pre-sales.
#include "kolva/sale/venda.h"
#include "kolva/shell/verifica_usuario.h"
#include "tests/support/shell_app.h"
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

const QDateTime agora(QDate(2026, 3, 10), QTime(9, 30));

// One station: its connection, session, sale and what the sale showed and printed.
struct Estacao {
    Estacao(db::Connection& c, const QString& maquina, int usuario = 1)
        : banco(c), settings(dir.path()), relogio(agora) {
        sessao = sessaoAdmin(c);
        db::Query u(c, "select * from senhas where COD=:C");
        u.bind("C", usuario).exec();
        sessao.usuario = u.record();
        sessao.MaquinaAtual = maquina;
        sessao.ControleEstoque = true;
        venda = std::make_unique<Venda>(c, sessao, relogio, balanca, avisos);
        venda->abreTela(settings);
    }
    db::Connection& banco;
    QTemporaryDir dir;
    settings::StationSettings settings;
    sys::FixedClock relogio;
    scale::Scale balanca;
    AvisosGravados avisos;
    shell::Session sessao;
    std::unique_ptr<Venda> venda;
};

class CancelamentoTest : public ::testing::Test {
protected:
    CancelamentoTest() {
        TestDatabase::instance().reset();
        abreCaixa(testDb());
        agua = addProduto(testDb(), {1, "7890000000017", "AGUA", 2.5, 10});
        pao = addProduto(testDb(), {2, "7890000000024", "PAO", 1.25, 10});
        cafe = addProduto(testDb(), {3, "7890000000031", "CAFE", 8.9, 10});
        caixa01 = std::make_unique<Estacao>(testDb(), QStringLiteral("CAIXA01"));
    }
    Venda& v() { return *caixa01->venda; }
    void vende(Venda& venda, int produto, const char* quant) {
        const auto p = venda.produtoPorCod(produto);
        ASSERT_TRUE(venda.InserirItem(*p, p->COD_BARRAS, QString::fromLatin1(quant)));
    }
    // A sale of 2 AGUA, 3 PAO and 1 CAFE (total 17,65), stock already taken.
    void vendaDeTres(Venda& venda) {
        vende(venda, agua, "2");
        vende(venda, pao, "3");
        vende(venda, cafe, "1");
    }
    int count(const db::Sql& sql, const QVariantMap& params = {}) {
        return scalar(testDb(), sql, params).toInt();
    }
    double estoque(int cod) {
        return scalar(testDb(), "select QUANT from produtos where COD=:C", {{"C", cod}}).toDouble();
    }
    void pagamento(int mov, double valor) {
        db::Query(testDb(),
                  "insert into pagamentos (CODMOV, FORMA, VALOR, VALORPAGO) values (:M, 'Dinheiro', :V, :V)")
            .bind("M", mov)
            .bind("V", valor)
            .exec();
    }
    // A trigger that makes the first statement of the kind fail inside the server.
    static void falhaEm(const char* tabela, const char* evento) {
        runSqlAsRoot(TestDatabase::instance().name(),
                     QStringLiteral("create trigger falha_teste before %1 on %2 for each row "
                                    "signal sqlstate '45000' set message_text='falha de teste';")
                         .arg(QString::fromLatin1(evento), QString::fromLatin1(tabela))
                         .toUtf8());
    }
    static void semFalha() {
        runSqlAsRoot(TestDatabase::instance().name(), "drop trigger if exists falha_teste;");
    }

    int agua = 0, pao = 0, cafe = 0;
    std::unique_ptr<Estacao> caixa01;
};

} // namespace

TEST_F(CancelamentoTest, RemovingTheSecondOfThreeItemsPutsItsStockBackAndKeepsTheSaleOpen) {
    vendaDeTres(v());
    EXPECT_DOUBLE_EQ(estoque(pao), 7);
    v().setItemAtual(1);
    caixa01->avisos.blocos.clear();
    ASSERT_TRUE(v().RemoverItem());

    EXPECT_EQ(count("select count(*) from detmovimento"), 2);
    EXPECT_EQ(count("select count(*) from detmovimento where CODPROD=:P", {{"P", pao}}), 0);
    EXPECT_EQ(v().TotalVenda, Currency(13.9));
    EXPECT_EQ(v().painel().totalPagar, "13,90");
    EXPECT_EQ(v().itens().size(), 2);
    EXPECT_DOUBLE_EQ(estoque(pao), 10);
    EXPECT_DOUBLE_EQ(estoque(agua), 8);
    db::Query c(testDb(), "select CODPROD, QUANT, VALOR, TIPO, USUARIO from cancelamento");
    c.exec();
    ASSERT_EQ(c.recordCount(), 1);
    EXPECT_EQ(c.toInt("CODPROD"), pao);
    EXPECT_DOUBLE_EQ(c.toDouble("QUANT"), 3);
    EXPECT_DOUBLE_EQ(c.toDouble("VALOR"), 3.75);
    EXPECT_EQ(c.str("TIPO"), "P");
    EXPECT_EQ(c.str("USUARIO"), "ADMIN");
    // The printed item is the removed one.
    ASSERT_EQ(caixa01->avisos.blocos, QStringList({"REMOVERITEM"}));
    EXPECT_EQ(caixa01->avisos.entradas.back().item.NOME, "PAO");
    EXPECT_EQ(v().estado(), Venda::Estado::Aberta);
    EXPECT_TRUE(v().painel().descricao.isEmpty());

    // Removing every item leaves an open sale of zero.
    ASSERT_TRUE(v().RemoverItem());
    ASSERT_TRUE(v().RemoverItem());
    EXPECT_EQ(v().TotalVenda, Currency());
    EXPECT_EQ(v().painel().totalPagar, "0,00");
    EXPECT_EQ(count("select count(*) from movimento where ABERTO='S'"), 1);
    // Nothing left: nothing happens, nothing is written.
    EXPECT_FALSE(v().RemoverItem());
    EXPECT_EQ(count("select count(*) from cancelamento"), 3);
}

TEST_F(CancelamentoTest, CancellingTheOpenSaleTakesItsItemsPaymentsAndRowAway) {
    vendaDeTres(v());
    const int mov = v().VendaAtual;
    pagamento(mov, 5);
    caixa01->avisos.blocos.clear();
    ASSERT_TRUE(v().CancelarVenda());
    EXPECT_EQ(count("select count(*) from detmovimento"), 0);
    EXPECT_EQ(count("select count(*) from movimento"), 0);
    EXPECT_EQ(count("select count(*) from pagamentos"), 0);
    EXPECT_EQ(count("select count(*) from cancelamento where TIPO='P'"), 3);
    EXPECT_DOUBLE_EQ(scalar(testDb(), "select SUM(VALOR) from cancelamento").toDouble(), 17.65);
    for (int p : {agua, pao, cafe})
        EXPECT_DOUBLE_EQ(estoque(p), 10);
    EXPECT_EQ(caixa01->avisos.blocos, QStringList({"CANCELAMENTO"}));
    EXPECT_EQ(caixa01->avisos.entradas.back().sale.cod, mov);
    EXPECT_EQ(v().VendaAtual, 0);
    EXPECT_EQ(v().painel().venda, "Venda Fechada");
    EXPECT_FALSE(v().CancelarVenda());
}

TEST_F(CancelamentoTest, AFailureInTheMiddleOfACancellationChangesNothing) {
    struct Caso {
        const char* tabela;
        const char* evento;
        bool itemSo;
    };
    for (const Caso& caso : {Caso{"cancelamento", "insert", true}, Caso{"movimento", "delete", false},
                             Caso{"detmovimento", "delete", false}}) {
        SCOPED_TRACE(std::string(caso.tabela) + " " + caso.evento);
        TestDatabase::instance().reset();
        abreCaixa(testDb());
        agua = addProduto(testDb(), {1, "7890000000017", "AGUA", 2.5, 10});
        pao = addProduto(testDb(), {2, "7890000000024", "PAO", 1.25, 10});
        cafe = addProduto(testDb(), {3, "7890000000031", "CAFE", 8.9, 10});
        caixa01 = std::make_unique<Estacao>(testDb(), QStringLiteral("CAIXA01"));
        vendaDeTres(v());
        pagamento(v().VendaAtual, 5);
        falhaEm(caso.tabela, caso.evento);
        caixa01->avisos.blocos.clear();
        if (caso.itemSo)
            EXPECT_THROW(v().RemoverItem(), std::exception);
        else
            EXPECT_THROW(v().CancelarVenda(), std::exception);
        semFalha();
        EXPECT_EQ(count("select count(*) from detmovimento"), 3);
        EXPECT_EQ(count("select count(*) from movimento where ABERTO='S'"), 1);
        EXPECT_EQ(count("select count(*) from pagamentos"), 1);
        EXPECT_EQ(count("select count(*) from cancelamento"), 0);
        EXPECT_DOUBLE_EQ(estoque(agua), 8);
        EXPECT_DOUBLE_EQ(estoque(pao), 7);
        EXPECT_DOUBLE_EQ(estoque(cafe), 9);
        EXPECT_TRUE(caixa01->avisos.blocos.isEmpty());
        EXPECT_NE(v().VendaAtual, 0);
        EXPECT_EQ(v().itens().size(), 3);
        // Once the fault is gone the same operation goes through.
        EXPECT_TRUE(caso.itemSo ? v().RemoverItem() : v().CancelarVenda());
    }
}

TEST_F(CancelamentoTest, AFinishedSaleIsReversedOnceOnlyEvenFromTwoStations) {
    vendaDeTres(v());
    const int mov = v().VendaAtual;
    db::Query(testDb(),
              "update movimento set ABERTO='N', VALOR=17.65, VALORPAGO=20, DESCONTO=0.5, TROCO=2.85, "
              "OBS='troca' where COD=:C")
        .bind("C", mov)
        .exec();
    pagamento(mov, 20);
    v().PreparaPDV();

    const auto params = testDb().params();
    std::atomic<int> revertidas{0}, falhas{0};
    auto estacao = [&](const QString& nome) {
        try {
            db::Connection c(nome);
            c.open(params);
            Estacao e(c, nome);
            if (e.venda->CancelarPedido(mov)) ++revertidas;
        } catch (...) {
            ++falhas;
        }
    };
    std::thread t1(estacao, QStringLiteral("CAIXA01"));
    std::thread t2(estacao, QStringLiteral("CAIXA02"));
    t1.join();
    t2.join();
    EXPECT_EQ(falhas.load(), 0);
    EXPECT_EQ(revertidas.load(), 1);

    EXPECT_EQ(count("select count(*) from movimento"), 0);
    EXPECT_EQ(count("select count(*) from pagamentos"), 0);
    EXPECT_EQ(count("select count(*) from detmovimento"), 3);
    EXPECT_EQ(count("select count(*) from cancelamento"), 0);
    for (int p : {agua, pao, cafe})
        EXPECT_DOUBLE_EQ(estoque(p), 10);
    db::Query m(testDb(), "select * from movcancelados");
    m.exec();
    ASSERT_EQ(m.recordCount(), 1);
    EXPECT_EQ(m.toInt("CODMOVANTIGO"), mov);
    EXPECT_EQ(m.value("DATAHORA").toDateTime(), agora);
    EXPECT_DOUBLE_EQ(m.toDouble("VALOR"), 17.65);
    EXPECT_DOUBLE_EQ(m.toDouble("VALORPAGO"), 20);
    EXPECT_DOUBLE_EQ(m.toDouble("DESCONTO"), 0.5);
    EXPECT_DOUBLE_EQ(m.toDouble("TROCO"), 2.85);
    EXPECT_EQ(m.str("OBS"), "troca");
    EXPECT_EQ(m.str("USUARIO"), "ADMIN");
    EXPECT_EQ(m.value("DATACANCEL").toDateTime(), agora);
    EXPECT_TRUE(m.isNull("CODCAIXA"));

    // Again, later: nothing changes, and the user is told.
    EXPECT_FALSE(v().CancelarPedido(mov));
    EXPECT_EQ(caixa01->avisos.textos().last(),
              QStringLiteral("Venda %1 não encontrada ou já cancelada.").arg(mov));
    EXPECT_DOUBLE_EQ(estoque(agua), 10);
    EXPECT_EQ(count("select count(*) from movcancelados"), 1);
}

TEST_F(CancelamentoTest, AnOpenSaleIsNotReversedAsAFinishedOne) {
    vendaDeTres(v());
    EXPECT_FALSE(v().CancelarPedido(v().VendaAtual));
    EXPECT_EQ(count("select count(*) from movimento"), 1);
    EXPECT_DOUBLE_EQ(estoque(agua), 8);
}

TEST_F(CancelamentoTest, APreSaleImportedByTwoTillsAtOnceGoesToOne) {
    // The pre-sale station closes a pre-sale of three items.
    v().ModoPDV = QStringLiteral("P");
    vendaDeTres(v());
    const int pre = v().VendaAtual;
    EXPECT_EQ(v().fechaPreVenda(), pre);
    EXPECT_EQ(scalar(testDb(), "select concat(ABERTO, TIPO) from movimento").toString(), "NP");
    EXPECT_EQ(v().fechaPreVenda(), 0) << "already closed";

    // Two tills, each with its own user and open register.
    const int u2 = addUser(testDb(), "CAIXA2", "1", "FUNC", nullptr);
    const int u3 = addUser(testDb(), "CAIXA3", "1", "FUNC", nullptr);
    const int cx2 = abreCaixa(testDb(), u2);
    abreCaixa(testDb(), u3);
    const auto params = testDb().params();
    std::atomic<int> ganhou{0}, falhas{0};
    std::mutex m;
    QStringList blocos, mensagens;
    Currency total;
    int itens = 0;
    auto till = [&](const QString& nome, int usuario) {
        try {
            db::Connection c(nome);
            c.open(params);
            Estacao e(c, nome, usuario);
            e.sessao.ImprimeItemAtivo = true;
            if (e.venda->importaPreVenda(pre)) {
                ++ganhou;
                std::lock_guard<std::mutex> l(m);
                blocos = e.avisos.blocos;
                total = e.venda->TotalVenda;
                itens = int(e.venda->itens().size());
            } else {
                std::lock_guard<std::mutex> l(m);
                mensagens << e.avisos.textos();
            }
        } catch (...) {
            ++falhas;
        }
    };
    std::thread t1(till, QStringLiteral("CAIXA02"), u2);
    std::thread t2(till, QStringLiteral("CAIXA03"), u3);
    t1.join();
    t2.join();
    EXPECT_EQ(falhas.load(), 0);
    ASSERT_EQ(ganhou.load(), 1);
    EXPECT_EQ(
        mensagens,
        QStringList({QStringLiteral("A pré-venda %1 não está mais disponível: já foi importada ou cancelada.")
                         .arg(pre)}));
    EXPECT_EQ(itens, 3);
    EXPECT_EQ(total, Currency(17.65));
    EXPECT_EQ(blocos, QStringList({"ABERTURA", "ADDITEM", "ADDITEM", "ADDITEM"}));
    db::Query mov(testDb(), "select * from movimento");
    mov.exec();
    EXPECT_EQ(mov.str("ABERTO") + mov.str("TIPO"), "SV");
    EXPECT_TRUE(mov.str("MAQUINA") == "CAIXA02" || mov.str("MAQUINA") == "CAIXA03");
    EXPECT_EQ(mov.toInt("CODCAIXA") == cx2, mov.str("MAQUINA") == "CAIXA02");
    EXPECT_EQ(mov.toInt("USUARIO"), 1) << "the pre-sale keeps the user who took it";
    EXPECT_EQ(mov.value("DATAHORA").toDateTime(), agora);
}

TEST_F(CancelamentoTest, ImportingNeedsNoOpenSaleAndAnOpenRegister) {
    v().ModoPDV = QStringLiteral("P");
    vende(v(), agua, "1");
    const int pre = v().VendaAtual;
    v().fechaPreVenda();
    v().PreparaPDV();
    v().ModoPDV = QStringLiteral("C");
    db::Query(testDb(), "update caixa set STATUS='F'").exec();
    EXPECT_FALSE(v().importaPreVenda(pre));
    EXPECT_EQ(caixa01->avisos.textos().last(), QStringLiteral("Caixa Fechado, Abrir Caixa para Continuar!"));
    EXPECT_EQ(scalar(testDb(), "select concat(ABERTO, TIPO) from movimento").toString(), "NP");
    db::Query(testDb(), "update caixa set STATUS='A'").exec();
    EXPECT_TRUE(v().importaPreVenda(pre));
    EXPECT_EQ(v().VendaAtual, pre);
    EXPECT_EQ(v().painel().venda, "Venda Aberta");
}

TEST_F(CancelamentoTest, SupervisorCheck) {
    const QStringList com = {"PODECANCELARPEDIDO=S"}, sem = {"PODECANCELARPEDIDO=N"};
    addUser(testDb(), "CHEFE", "ABC1", "FUNC", &com);
    addUser(testDb(), "OPER", "77", "FUNC", &sem);
    addUser(testDb(), "SEMLINHA", "88", "FUNC", nullptr);
    addUser(testDb(), "MINUSC", "abc", "FUNC", &com);
    addUser(testDb(), "ADM2", "99", "ADMIN", nullptr);
    addUser(testDb(), "GARCOM", "1", "GAR", &com);
    addUser(testDb(), "APAGADO", "1", "FUNC", &com, "S");
    db::Query(testDb(), "insert into senhas (NOME, LOGIN, SENHA, NIVEL, DEL) values ('SEMNIVEL', 'SEMNIVEL', "
                        "'1', NULL, 'N')")
        .exec();

    QStringList logins;
    QMap<QString, shell::UsuarioSupervisor> por;
    for (const auto& u : shell::usuariosSupervisores(testDb())) {
        logins << u.LOGIN;
        por[u.LOGIN] = u;
    }
    EXPECT_EQ(logins, QStringList({"ADM2", "ADMIN", "CHEFE", "MINUSC", "OPER", "SEMLINHA"}));

    using shell::Autorizacao;
    struct Caso {
        const char* login;
        const char* senha;
        Autorizacao esperado;
    };
    const Caso casos[] = {
        {"ADMIN", "123", Autorizacao::Autorizado},     {"ADM2", "99", Autorizacao::Autorizado},
        {"CHEFE", "abc1", Autorizacao::Autorizado},    {"CHEFE", "ABC", Autorizacao::SenhaInvalida},
        {"OPER", "77", Autorizacao::SemPermissao},     {"SEMLINHA", "88", Autorizacao::SemPermissao},
        {"MINUSC", "abc", Autorizacao::SenhaInvalida}, {"MINUSC", "ABC", Autorizacao::SenhaInvalida},
        {"ADMIN", "", Autorizacao::SenhaInvalida},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.login) + "/" + c.senha);
        EXPECT_EQ(shell::autorizaCancelamento(testDb(), por[QString::fromLatin1(c.login)],
                                              QString::fromLatin1(c.senha)),
                  c.esperado);
    }
}
