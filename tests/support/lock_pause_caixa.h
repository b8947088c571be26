#pragma once
#include "kolva/platform/db/connection.h"
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// Holding a register writer inside its transaction, so that a second station acts meanwhile:
// a row lock that is missing then shows as the second station's write going through.
namespace kolva::test::caixa {

// While this object lives, a BEFORE trigger on the table pauses the first row write of every
// session marked with `marca` until `libera()` (or the end of the object): the trigger waits for
// a lock by name that the object holds on a connection of its own. Sessions not marked never
// pause. One per table and event at a time.
class PausaEscrita {
public:
    enum Evento { Insert, Update };
    PausaEscrita(const QString& tabela, Evento evento);
    ~PausaEscrita();
    PausaEscrita(const PausaEscrita&) = delete;
    PausaEscrita& operator=(const PausaEscrita&) = delete;

    // Marks the session of `connection` (call from the thread that uses it); its id.
    static int marca(db::Connection& connection);
    // The server's id of the session of `connection`.
    static int sessao(db::Connection& connection);

    // Waits until session `id` sits in the trigger; false when it never got there (or `fim` was
    // set first: the writer finished without reaching its write).
    bool aguardaPausa(int id, const std::atomic<bool>& fim);
    // Waits until session `id` waits for a row lock, or `fim` is set (it went through).
    // Answers whether it was waiting.
    bool aguardaTravaOuFim(int id, const std::atomic<bool>& fim);
    // Lets the paused session go on.
    void libera();

private:
    QString gatilho_;
    std::unique_ptr<db::Connection> controle_;
    bool preso_ = false;
};

// Two stations in one race: `primeiro` runs on a marked connection of its own until it pauses in
// its write (under whatever locks it took before), then `segundo` runs on another connection until
// it waits for a row lock or ends; then the first goes on and both finish. Each runs in a thread
// of its own; an exception from either fails the test.
struct Corrida {
    bool pausou = false;  // the first reached its write
    bool esperou = false; // the second waited for a lock the first held
};
Corrida corrida(PausaEscrita& pausa, const std::function<void(db::Connection&)>& primeiro,
                const std::function<void(db::Connection&)>& segundo);

} // namespace kolva::test::caixa
