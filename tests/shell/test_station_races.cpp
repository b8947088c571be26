// Two stations (two connections on two threads) doing the same check-then-insert at the same
// moment: the rule holds as if they had come one after the other.
#include "kolva/platform/db/query.h"
#include "kolva/shell/login.h"
#include "kolva/shell/usuarios.h"
#include "tests/support/testdb.h"
#include <barrier>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace kolva;
using kolva::test::scalar;
using kolva::test::testDb;

namespace {

// Each round pairs the two stations once, so the race is retried 30 times.
constexpr int Rounds = 30;

// Runs `work(station, round)` on two stations, both starting each round together; `between`
// runs alone before every round. Answers the first failure text, empty when none.
std::string twoStations(const std::function<void(int)>& between,
                        const std::function<void(db::Connection&, int, int)>& work) {
    std::string failures[2];
    // start has two parties, the stations, and releases them together into work. end has three
    // parties, the stations and the main thread, and is passed twice per round. The first pass
    // releases the stations once between(r) has run, and the second tells the main thread both
    // stations finished. That is why between(r) sees the results of round r-1.
    std::barrier start(2, []() noexcept {});
    std::barrier end(3, []() noexcept {});
    std::vector<std::thread> threads;
    for (int s = 0; s < 2; ++s) {
        threads.emplace_back([&, s] {
            std::unique_ptr<db::Connection> conn;
            try {
                // If opening fails, the text is recorded and conn stays null. The station still
                // makes every barrier wait and only skips the work, so the other two threads never
                // block forever.
                conn = test::TestDatabase::instance().openAnother(QStringLiteral("race_station%1").arg(s));
            } catch (const std::exception& e) {
                failures[s] = e.what();
            }
            for (int r = 0; r < Rounds; ++r) {
                end.arrive_and_wait(); // the main thread has prepared the round
                start.arrive_and_wait();
                try {
                    if (conn) work(*conn, s, r);
                } catch (const std::exception& e) {
                    // Only the first exception per station is kept, because later rounds may fail
                    // for the same reason.
                    if (failures[s].empty()) failures[s] = e.what();
                }
                end.arrive_and_wait();
            }
        });
    }
    for (int r = 0; r < Rounds; ++r) {
        between(r);
        end.arrive_and_wait();
        end.arrive_and_wait();
    }
    for (auto& t : threads)
        t.join();
    // The concatenation is empty only when neither station failed.
    return failures[0] + failures[1];
}

} // namespace

TEST(StationRaces, TwoFirstLoginsAtOnceCreateOneConsumidorFinal) {
    test::TestDatabase::instance().reset();
    int cods[2] = {0, 0};
    int rounds = 0;
    const std::string failure = twoStations(
        [&](int r) {
            // After round r-1 there must be exactly one CONSUMIDOR FINAL and both stations must
            // have received its code. Deleting all clientes then makes the next round race from
            // none.
            if (r > 0) {
                EXPECT_EQ(
                    scalar(testDb(), "select count(*) from clientes where NOME='CONSUMIDOR FINAL'").toInt(),
                    1)
                    << "round " << r - 1;
                EXPECT_EQ(cods[0], cods[1]) << "round " << r - 1;
                ++rounds;
            }
            testDb().execute("delete from clientes");
        },
        [&](db::Connection& c, int s, int) { cods[s] = shell::VerificaConsumidorFinal(c); });
    EXPECT_EQ(failure, "");
    // The checks run only for r from 1 to 29, and the last round's results are never checked, so
    // 29 passes are expected.
    EXPECT_EQ(rounds, Rounds - 1);
}

TEST(StationRaces, TwoStationsAddingTheSameLoginAtOnceAddItOnce) {
    test::TestDatabase::instance().reset();
    usuarios::Gravacao results[2];
    const auto user = [](int s, int r) {
        // Same login each round, a name of each station's own.
        return usuarios::DadosUsuario{QStringLiteral("ESTACAO%1 %2").arg(s).arg(r),
                                      QStringLiteral("U%1").arg(r),
                                      QStringLiteral("1"),
                                      QStringLiteral("FUNC"),
                                      text::Currency(0),
                                      std::nullopt};
    };
    const std::string failure = twoStations(
        [&](int r) {
            if (r == 0) return;
            const QString login = QStringLiteral("U%1").arg(r - 1);
            EXPECT_EQ(scalar(testDb(), "select count(*) from senhas where LOGIN=:L", {{"L", login}}).toInt(),
                      1)
                << "round " << r - 1;
            const bool oneEach =
                (results[0] == usuarios::Gravacao::Gravado) != (results[1] == usuarios::Gravacao::Gravado);
            EXPECT_TRUE(oneEach) << "round " << r - 1;
            const auto refused = results[0] == usuarios::Gravacao::Gravado ? results[1] : results[0];
            EXPECT_EQ(refused, usuarios::Gravacao::LoginExiste) << "round " << r - 1;
        },
        [&](db::Connection& c, int s, int r) {
            results[s] = usuarios::incluiUsuario(c, user(s, r), QByteArray("P"));
        });
    EXPECT_EQ(failure, "");
    // A deleted user's login still counts.
    db::Query(testDb(), "update senhas set DEL='S' where LOGIN='U0'").exec();
    auto other = user(1, 0);
    other.nome = QStringLiteral("OUTRO NOME");
    EXPECT_EQ(usuarios::incluiUsuario(testDb(), other, QByteArray("P")), usuarios::Gravacao::LoginExiste);
}
