#pragma once
#include "kolva/platform/db/connection.h"
#include <QString>
#include <functional>

// Holding a writer inside its transaction, so that a second station acts meanwhile: a row lock
// that is missing then shows as the second station's work going through (and, where it reads,
// as what it reads).
namespace kolva::test {

// While this object lives, a BEFORE trigger on the table pauses the first row write of every
// session marked with `marca`: the trigger waits for a lock by name that `corrida` holds on a
// connection of its own until the second station waits for a row lock or ends. Sessions not
// marked never pause. One per table and event at a time.
class PausaEscrita {
public:
    enum Evento { Insert, Update };
    PausaEscrita(const QString& tabela, Evento evento);
    ~PausaEscrita();
    PausaEscrita(const PausaEscrita&) = delete;
    PausaEscrita& operator=(const PausaEscrita&) = delete;

    // Marks the session of `connection` (call from the thread that uses it); its id.
    static int marca(db::Connection& connection);
    // Clears the mark of a session whose write never came.
    static void desmarca(db::Connection& connection);
    // The server's id of the session of `connection`.
    static int sessao(db::Connection& connection);
    // The lock by name the trigger waits for (one per test database).
    static QString trava();

private:
    QString gatilho_;
};

// Session `id` waits for a row lock now (from the engine's own report, read live).
bool esperaTravaDeLinha(db::Connection& controle, int id);

// Two stations in one race: `primeiro` runs on a marked connection until it pauses in its write
// (under whatever locks it took before), then `segundo` runs on a connection of its own, in a
// thread, until it is seen waiting for a row lock or a lock by name, or ends; then the first goes
// on and both finish. The second's row and table lock waits get the race's own time limit, not
// the program's few seconds. An exception from either fails the test, and so does a first station
// that never reached its write.
struct Corrida {
    bool pausou = false;  // the first reached its write
    bool esperou = false; // the second waited for a lock the first held
};
// Both stations on connections and threads of their own.
Corrida corrida(PausaEscrita& pausa, const std::function<void(db::Connection&)>& primeiro,
                const std::function<void(db::Connection&)>& segundo);
// The first station on the calling thread, on `escritor` (a connection of this thread, such as the
// one a screen under test works on).
Corrida corrida(PausaEscrita& pausa, db::Connection& escritor, const std::function<void()>& primeiro,
                const std::function<void(db::Connection&)>& segundo);

} // namespace kolva::test
