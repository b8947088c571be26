// Reads at once on connections of their own: which connection each read gets, and the way back to
// the main connection inside a transaction and when a read fails on its own connection.
#include "kolva/platform/db/parallel.h"
#include "kolva/platform/db/query.h"
#include "tests/support/testdb.h"
#include <gtest/gtest.h>
#include <set>

using namespace kolva;
using kolva::test::scalar;
using kolva::test::testDb;

namespace {

qint64 connectionId(db::Connection& c) {
    return scalar(c, "SELECT CONNECTION_ID()").toLongLong();
}

// Reads that note the connection they ran on and a count of `caixa` rows.
struct Probe {
    explicit Probe(int n) : ids(n), counts(n) {}
    std::vector<std::function<void(db::Connection&)>> reads(const db::Sql& count) {
        std::vector<std::function<void(db::Connection&)>> out;
        for (std::size_t i = 0; i < ids.size(); ++i)
            out.push_back([this, i, count](db::Connection& c) {
                const qint64 id = connectionId(c);
                counts[i] = scalar(c, count).toInt();
                ids[i] = id;
            });
        return out;
    }
    std::vector<qint64> ids;
    std::vector<int> counts;
};

// Counts the errors that reach the main connection's handler while it lives.
struct HandlerCount {
    HandlerCount() {
        testDb().setErrorHandler([this](const db::DbError&) {
            ++count;
            return false;
        });
    }
    ~HandlerCount() { testDb().setErrorHandler(nullptr); }
    int count = 0;
};

TEST(ReadAtOnce, EachReadRunsOnAConnectionOfItsOwnOnTheSameDatabase) {
    testDb().execute("DELETE FROM caixa");
    testDb().execute("INSERT INTO caixa (STATUS) VALUES ('A'), ('F'), ('F')");
    Probe p(5);
    HandlerCount errors;
    db::readAtOnce(testDb(), p.reads("SELECT COUNT(*) FROM caixa"));
    const std::set<qint64> distinct(p.ids.begin(), p.ids.end());
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_EQ(distinct.count(connectionId(testDb())), 0u);
    for (int n : p.counts)
        EXPECT_EQ(n, 3);
    EXPECT_EQ(errors.count, 0);
}

TEST(ReadAtOnce, InsideATransactionEveryReadRunsOnTheMainConnectionAndSeesItsRows) {
    testDb().execute("DELETE FROM caixa");
    const qint64 main = connectionId(testDb());
    Probe p(3);
    {
        db::Transaction t(testDb());
        testDb().execute("INSERT INTO caixa (STATUS) VALUES ('A')");
        db::readAtOnce(testDb(), p.reads("SELECT COUNT(*) FROM caixa"));
    }
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(p.ids[i], main);
        EXPECT_EQ(p.counts[i], 1) << "the uncommitted row is seen";
    }
}

TEST(ReadAtOnce, AReadThatFailsOnItsOwnConnectionRunsAgainOnTheMainOne) {
    // A temporary table exists only for the connection that made it: the other ones fail.
    testDb().execute("CREATE TEMPORARY TABLE so_aqui (N INT)");
    testDb().execute("INSERT INTO so_aqui VALUES (1), (2)");
    const qint64 main = connectionId(testDb());
    Probe p(3);
    HandlerCount errors;
    db::readAtOnce(testDb(), p.reads("SELECT COUNT(*) FROM so_aqui"));
    testDb().execute("DROP TEMPORARY TABLE so_aqui");
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(p.ids[i], main);
        EXPECT_EQ(p.counts[i], 2);
    }
    EXPECT_EQ(errors.count, 0) << "the failures on the other connections are not the user's";
}

TEST(ReadAtOnce, AReadThatFailsOnTheMainConnectionTooIsReportedOnceAndThrown) {
    Probe p(4);
    HandlerCount errors;
    try {
        db::readAtOnce(testDb(), p.reads("SELECT COUNT(*) FROM nao_existe"));
        FAIL() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.code(), 1146); // no such table
    }
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(scalar(testDb(), "SELECT 1").toInt(), 1) << "the main connection goes on";
}

} // namespace
