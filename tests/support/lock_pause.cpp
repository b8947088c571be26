#include "tests/support/lock_pause.h"
#include "kolva/platform/db/query.h"
#include "tests/support/testdb.h"
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <exception>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace kolva::test {

namespace {
// A bound on every wait, so that a broken case fails instead of hanging.
constexpr int LimiteMs = 60'000;

template <typename F> bool aguarda(F condicao, int intervaloMs = 5) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < LimiteMs) {
        if (condicao()) return true;
        QThread::msleep(intervaloMs);
    }
    return false;
}
// The second station's lock waits (a few seconds in the program) last as long as a case may: the
// controller, not the clock, ends them by letting the first station go on.
constexpr int EsperaSegundaS = LimiteMs / 1000;

QString nomeConexao(const char* papel) {
    static std::atomic<int> contador{0};
    return QStringLiteral("pausa_%1_%2").arg(QLatin1String(papel)).arg(contador++);
}

// Session `id` sits in the trigger, waiting for the lock by name.
bool aguardaPausa(db::Connection& controle, int id, const std::atomic<bool>& fim) {
    bool pausado = false;
    aguarda([&] {
        pausado =
            scalar(controle,
                   "select count(*) from information_schema.PROCESSLIST where ID=:ID and STATE='User lock'",
                   {{"ID", id}})
                .toInt() == 1;
        return pausado || fim.load();
    });
    return pausado;
}

} // namespace

// Read from the engine's own report, made when asked: INNODB_TRX is a copy the server refreshes
// only after 0.1 s in which no session read it, so other programs reading it keep it stale for as
// long as they read it.
bool esperaTravaDeLinha(db::Connection& controle, int id) {
    // Sent as text: prepared, the statement gives no rows.
    QString relatorio;
    controle.run(
        [&](QSqlQuery& q) {
            if (!q.exec(QStringLiteral("SHOW ENGINE INNODB STATUS"))) return db::Connection::Attempt::Failed;
            if (q.next()) relatorio = q.value(2).toString(); // Type, Name, Status
            return db::Connection::Attempt::Done;
        },
        true);
    static const QRegularExpression sessao(QStringLiteral("^(?:MariaDB|MySQL) thread id (\\d+),"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression espera(QStringLiteral("^LOCK WAIT "),
                                           QRegularExpression::MultilineOption);
    // The sessions' transactions, each from its "---TRANSACTION" line (the report's last deadlock,
    // above them, is not a wait now).
    const qsizetype lista = relatorio.indexOf(QStringLiteral("\nLIST OF TRANSACTIONS FOR EACH SESSION:"));
    if (lista < 0) return false;
    const QStringList transacoes = relatorio.mid(lista).split(QStringLiteral("\n---TRANSACTION "));
    for (qsizetype i = 1; i < transacoes.size(); ++i) {
        const QRegularExpressionMatch m = sessao.match(transacoes[i]);
        if (m.hasMatch() && m.captured(1).toInt() == id) return espera.match(transacoes[i]).hasMatch();
    }
    return false;
}

namespace {

// Session `id` waits for a row lock or a lock by name (true), or `fim` was set first: it went
// through.
bool aguardaTravaOuFim(db::Connection& controle, int id, const std::atomic<bool>& fim) {
    bool esperando = false;
    aguarda(
        [&] {
            esperando = scalar(controle,
                               "select count(*) from information_schema.PROCESSLIST where ID=:ID and "
                               "STATE='User lock'",
                               {{"ID", id}})
                                .toInt() == 1 ||
                        esperaTravaDeLinha(controle, id);
            return esperando || fim.load();
        },
        20);
    return esperando;
}

// What the threads of one race share.
struct Estado {
    std::atomic<bool> preso{false};       // the controller holds the lock
    std::atomic<bool> controleFim{false}; // the controller is done (or failed)
    std::atomic<int> id1{0}, id2{0};      // the stations' sessions, once known
    std::atomic<bool> fim1{false}, fim2{false};
    std::exception_ptr erro1, erro2, erroControle;
    Corrida r; // written by the controller, read after it joined
};

// Holds the lock, waits for the first station to pause, runs the second until it waits for a row
// lock or ends, then lets the first go.
void controla(Estado& s, const std::function<void(db::Connection&)>& segundo) {
    std::thread b;
    try {
        auto c = TestDatabase::instance().openAnother(nomeConexao("controle"));
        if (scalar(*c, "select GET_LOCK(:T, 10)", {{"T", PausaEscrita::trava()}}).toInt() != 1)
            throw std::runtime_error("the pause lock is held by another session");
        s.preso = true;
        aguarda([&] { return s.id1 != 0 || s.fim1; });
        s.r.pausou = s.id1 != 0 && aguardaPausa(*c, s.id1, s.fim1);
        if (s.r.pausou) {
            b = std::thread([&s, &segundo] {
                try {
                    auto c2 = TestDatabase::instance().openAnother(nomeConexao("segunda"));
                    // Its wait is ended by the controller, not by the clock: a loaded machine
                    // may take seconds to see it waiting and to let the first one finish.
                    db::Query(*c2, "SET SESSION innodb_lock_wait_timeout = :S, lock_wait_timeout = :S")
                        .bind("S", EsperaSegundaS)
                        .exec();
                    s.id2 = PausaEscrita::sessao(*c2);
                    segundo(*c2);
                } catch (...) {
                    s.erro2 = std::current_exception();
                }
                s.fim2 = true;
            });
            aguarda([&] { return s.id2 != 0 || s.fim2; });
            s.r.esperou = s.id2 != 0 && aguardaTravaOuFim(*c, s.id2, s.fim2);
        }
        db::Query(*c, "select RELEASE_LOCK(:T)").bind("T", PausaEscrita::trava()).exec();
    } catch (...) {
        // The control connection is closed by now, and the lock with it.
        s.erroControle = std::current_exception();
    }
    s.controleFim = true;
    if (b.joinable()) b.join();
}

// The first station waits for the lock to be held, so that its write pauses.
bool aguardaPreso(const Estado& s) {
    aguarda([&] { return s.preso || s.controleFim; });
    return s.preso;
}

Corrida resultado(Estado& s) {
    for (const auto& e : {s.erroControle, s.erro1, s.erro2}) {
        if (!e) continue;
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            ADD_FAILURE() << "a station failed: " << x.what();
        } catch (...) {
            ADD_FAILURE() << "a station failed";
        }
    }
    EXPECT_TRUE(s.r.pausou) << "the first station never reached its write";
    return s.r;
}
} // namespace

PausaEscrita::PausaEscrita(const QString& tabela, Evento evento) {
    const QString ev = evento == Insert ? QStringLiteral("INSERT") : QStringLiteral("UPDATE");
    gatilho_ = QStringLiteral("kolva_pausa_%1_%2").arg(tabela, ev.toLower());
    // The mark is cleared at the first pause, so a statement writing many rows pauses once.
    const QString sql = QStringLiteral("DROP TRIGGER IF EXISTS %1;\n"
                                       "DELIMITER ;;\n"
                                       "CREATE TRIGGER %1 BEFORE %2 ON `%3` FOR EACH ROW BEGIN\n"
                                       "  IF @kolva_pausa = 1 THEN\n"
                                       "    SET @kolva_pausa = 0;\n"
                                       "    DO GET_LOCK('%4', 120);\n"
                                       "    DO RELEASE_LOCK('%4');\n"
                                       "  END IF;\n"
                                       "END;;\n"
                                       "DELIMITER ;\n")
                            .arg(gatilho_, ev, tabela, trava());
    runSqlAsRoot(TestDatabase::instance().name(), sql.toUtf8());
}

PausaEscrita::~PausaEscrita() {
    try {
        runSqlAsRoot(TestDatabase::instance().name(), ("DROP TRIGGER IF EXISTS " + gatilho_ + ";").toUtf8());
    } catch (...) {
    }
}

int PausaEscrita::marca(db::Connection& c) {
    db::Query(c, "set @kolva_pausa = 1").exec();
    return sessao(c);
}

void PausaEscrita::desmarca(db::Connection& c) {
    db::Query(c, "set @kolva_pausa = NULL").exec();
}

int PausaEscrita::sessao(db::Connection& c) {
    return scalar(c, "select CONNECTION_ID()").toInt();
}

QString PausaEscrita::trava() {
    // Test programs run side by side on one server: each its own lock.
    return QStringLiteral("kolva_pausa_") + TestDatabase::instance().name();
}

Corrida corrida(PausaEscrita&, const std::function<void(db::Connection&)>& primeiro,
                const std::function<void(db::Connection&)>& segundo) {
    Estado s;
    std::thread controle(controla, std::ref(s), std::cref(segundo));
    std::thread a([&s, &primeiro] {
        if (aguardaPreso(s)) {
            try {
                auto c = TestDatabase::instance().openAnother(nomeConexao("primeira"));
                s.id1 = PausaEscrita::marca(*c);
                primeiro(*c);
            } catch (...) {
                s.erro1 = std::current_exception();
            }
        }
        s.fim1 = true;
    });
    a.join();
    controle.join();
    return resultado(s);
}

Corrida corrida(PausaEscrita&, db::Connection& escritor, const std::function<void()>& primeiro,
                const std::function<void(db::Connection&)>& segundo) {
    Estado s;
    std::thread controle(controla, std::ref(s), std::cref(segundo));
    if (aguardaPreso(s)) {
        try {
            s.id1 = PausaEscrita::marca(escritor);
            primeiro();
        } catch (...) {
            s.erro1 = std::current_exception();
        }
        // A write that never came must not pause a later one on this connection.
        try {
            PausaEscrita::desmarca(escritor);
        } catch (...) {
        }
    }
    s.fim1 = true;
    controle.join();
    return resultado(s);
}

} // namespace kolva::test
