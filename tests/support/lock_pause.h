#pragma once
#include "kolva/platform/db/connection.h"
#include <QString>
#include <exception>
#include <functional>
#include <thread>

namespace kolva::test {

// Holds a writer inside its transaction: a trigger BEFORE `evento` ("INSERT", "UPDATE" or
// "DELETE") on `tabela` of the test database sleeps for the seconds held in the session variable
// @`variavel` of the connection that fires it; every other session (variable unset) passes at once.
// The trigger is dropped with the object.
class PausaGatilho {
public:
    PausaGatilho(const QString& tabela, const QString& evento, const QString& variavel);
    ~PausaGatilho();
    PausaGatilho(const PausaGatilho&) = delete;
    PausaGatilho& operator=(const PausaGatilho&) = delete;
    // Sets the pause on that connection; 0 clears it.
    void arma(db::Connection& escritor, int segundos);

private:
    QString nome_;
    QString variavel_;
};

// The server's id of the connection (CONNECTION_ID()).
qint64 idConexao(db::Connection& c);

// Runs `acao` on a connection of its own, in a thread, as soon as the session `escritor` sleeps in
// a pause (it polls the process list). `espera` joins the thread and rethrows what `acao` threw;
// it fails the test when the pause was never seen.
class DuranteAPausa {
public:
    DuranteAPausa(qint64 escritor, std::function<void(db::Connection&)> acao);
    ~DuranteAPausa();
    DuranteAPausa(const DuranteAPausa&) = delete;
    DuranteAPausa& operator=(const DuranteAPausa&) = delete;
    // Answers whether the pause was seen (and `acao` ran).
    bool espera();

private:
    std::thread thread_;
    std::exception_ptr erro_;
    bool vista_ = false;
};

} // namespace kolva::test
