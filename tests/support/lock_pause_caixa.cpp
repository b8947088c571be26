/*
 * Pauses a marked session inside a row write, so that a second station can act while the first
 * still holds its locks. The constructor takes a lock by name on a control connection and installs
 * a BEFORE trigger that makes a marked session wait for that lock. `corrida` marks the first
 * station's connection and polls the server's process list until that session sits in the lock
 * wait. It then starts the second station and polls INNODB_TRX until that station waits for a lock
 * or ends, and calls `libera` to drop the lock so the first goes on. The destructor releases the
 * lock again if needed and drops the trigger.
 */
#include "tests/support/lock_pause_caixa.h"
#include "kolva/platform/db/query.h"
#include "tests/support/testdb.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <exception>
#include <gtest/gtest.h>
#include <thread>

namespace kolva::test::caixa {

namespace {
// Taken by the control connection and waited for by the trigger; the same name on both sides is
// what ties a pause to `libera`.
const QString Trava = QStringLiteral("kolva_teste_pausa_caixa");
// A bound on every wait, so that a broken case fails instead of hanging.
constexpr int LimiteMs = 60'000;

// Polls `condicao` every `intervaloMs` until it holds or LimiteMs runs out. Callers whose
// condition also stops on a finished flag keep their own result apart from this answer.
template <typename F> bool aguarda(F condicao, int intervaloMs = 5) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < LimiteMs) {
        if (condicao()) return true;
        QThread::msleep(intervaloMs);
    }
    return false;
}
// The server refreshes INNODB_TRX only when it was last read more than 0.1 s ago: polled more
// often, it would never show a new lock wait.
constexpr int IntervaloTrxMs = 150;
} // namespace

// The lock by name is taken before the trigger exists, so a marked write that comes right after
// the trigger is created already finds the lock held and waits.
PausaEscrita::PausaEscrita(const QString& tabela, Evento evento) {
    const QString ev = evento == Insert ? QStringLiteral("INSERT") : QStringLiteral("UPDATE");
    // For example, table "movimento" with Insert gives the trigger
    // "kolva_pausa_caixa_movimento_insert": one name per table and event.
    gatilho_ = QStringLiteral("kolva_pausa_caixa_%1_%2").arg(tabela, ev.toLower());
    controle_ = TestDatabase::instance().openAnother(QStringLiteral("pausaCaixaControle"));
    db::Query(*controle_, "select GET_LOCK(:T, 10)").bind("T", Trava).exec();
    // Records that the lock is held, so that `libera` releases it only once.
    preso_ = true;
    // The mark is cleared at the first pause, so a statement writing many rows pauses once.
    const QString sql = QStringLiteral("DROP TRIGGER IF EXISTS %1;\n"
                                       "DELIMITER ;;\n"
                                       "CREATE TRIGGER %1 BEFORE %2 ON `%3` FOR EACH ROW BEGIN\n"
                                       "  IF @kolva_pausa_caixa = 1 THEN\n"
                                       "    SET @kolva_pausa_caixa = 0;\n"
                                       "    DO GET_LOCK('%4', 120);\n"
                                       "    DO RELEASE_LOCK('%4');\n"
                                       "  END IF;\n"
                                       "END;;\n"
                                       "DELIMITER ;\n")
                            .arg(gatilho_, ev, tabela, Trava);
    // The DELIMITER lines keep the semicolons of the trigger body inside one CREATE TRIGGER
    // statement. A paused write waits at most 120 s for the lock and then goes on.
    runSqlAsRoot(TestDatabase::instance().name(), sql.toUtf8());
}

// The lock is released before the trigger is dropped, so a session still paused in it can finish.
// Errors are swallowed because a destructor must not throw.
PausaEscrita::~PausaEscrita() {
    try {
        libera();
        runSqlAsRoot(TestDatabase::instance().name(), ("DROP TRIGGER IF EXISTS " + gatilho_ + ";").toUtf8());
    } catch (...) {
    }
}

// The user variable belongs to the session, so the mark must be set on the very connection that
// will write. The returned id is how the waits below find that session.
int PausaEscrita::marca(db::Connection& c) {
    db::Query(c, "set @kolva_pausa_caixa = 1").exec();
    return sessao(c);
}

int PausaEscrita::sessao(db::Connection& c) {
    return scalar(c, "select CONNECTION_ID()").toInt();
}

// A session blocked in GET_LOCK shows the state 'User lock'. `pausado` is kept apart from the
// loop's answer, so a wait ended by `fim` reads as not paused.
bool PausaEscrita::aguardaPausa(int id, const std::atomic<bool>& fim) {
    bool pausado = false;
    aguarda([&] {
        pausado =
            scalar(*controle_,
                   "select count(*) from information_schema.PROCESSLIST where ID=:ID and STATE='User lock'",
                   {{"ID", id}})
                .toInt() == 1;
        return pausado || fim.load();
    });
    return pausado;
}

// Polled every IntervaloTrxMs so that each read sees a refreshed INNODB_TRX; 'LOCK WAIT' there is
// an InnoDB lock wait of that session's transaction.
bool PausaEscrita::aguardaTravaOuFim(int id, const std::atomic<bool>& fim) {
    bool esperando = false;
    aguarda(
        [&] {
            esperando = scalar(*controle_,
                               "select count(*) from information_schema.INNODB_TRX where "
                               "trx_mysql_thread_id=:ID and trx_state='LOCK WAIT'",
                               {{"ID", id}})
                            .toInt() == 1;
            return esperando || fim.load();
        },
        IntervaloTrxMs);
    return esperando;
}

// Because of `preso_`, both `corrida` and the destructor may call this.
void PausaEscrita::libera() {
    if (!preso_) return;
    preso_ = false;
    db::Query(*controle_, "select RELEASE_LOCK(:T)").bind("T", Trava).exec();
}

Corrida corrida(PausaEscrita& pausa, const std::function<void(db::Connection&)>& primeiro,
                const std::function<void(db::Connection&)>& segundo) {
    Corrida r;
    std::atomic<int> id1{0}, id2{0};
    std::atomic<bool> fim1{false}, fim2{false};
    std::exception_ptr erro1, erro2;
    // Runs on the station's own thread: it opens its connection there, publishes the session id,
    // runs the station and stores any exception. `fim` is set last in every case, so that each
    // wait on it ends.
    const auto estacao = [](const QString& nome, bool marcar, std::atomic<int>& id, std::atomic<bool>& fim,
                            std::exception_ptr& erro, const std::function<void(db::Connection&)>& f) {
        try {
            auto c = TestDatabase::instance().openAnother(nome);
            id = marcar ? PausaEscrita::marca(*c) : PausaEscrita::sessao(*c);
            f(*c);
        } catch (...) {
            erro = std::current_exception();
        }
        fim = true;
    };
    std::thread a(estacao, QStringLiteral("corridaPrimeira"), true, std::ref(id1), std::ref(fim1),
                  std::ref(erro1), std::cref(primeiro));
    // An id of 0 with `fim1` set means the first station failed before its connection was marked.
    aguarda([&] { return id1 != 0 || fim1; });
    r.pausou = id1 != 0 && pausa.aguardaPausa(id1, fim1);
    std::thread b;
    // The second station starts only once the first sits in its trigger; otherwise it never runs
    // and `esperou` stays false.
    if (r.pausou) {
        b = std::thread(estacao, QStringLiteral("corridaSegunda"), false, std::ref(id2), std::ref(fim2),
                        std::ref(erro2), std::cref(segundo));
        aguarda([&] { return id2 != 0 || fim2; });
        r.esperou = id2 != 0 && pausa.aguardaTravaOuFim(id2, fim2);
    }
    // The lock must go before the joins. The first thread waits for it in the trigger, and a
    // second station blocked on the first's row lock ends only after the first goes on.
    pausa.libera();
    a.join();
    if (b.joinable()) b.join();
    // Both stored exceptions become test failures here, on the test thread, so a failure in each
    // station is reported.
    for (const auto& e : {erro1, erro2}) {
        if (!e) continue;
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            ADD_FAILURE() << "a station failed: " << x.what();
        } catch (...) {
            ADD_FAILURE() << "a station failed";
        }
    }
    EXPECT_TRUE(r.pausou) << "the first station never reached its write";
    return r;
}

} // namespace kolva::test::caixa
