#include "tests/support/lock_pause.h"
#include "kolva/platform/db/query.h"
#include "tests/support/testdb.h"
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <stdexcept>

namespace kolva::test {

PausaGatilho::PausaGatilho(const QString& tabela, const QString& evento, const QString& variavel)
    : nome_(QStringLiteral("kolva_pausa_%1_%2").arg(tabela, evento.toLower())), variavel_(variavel) {
    runSqlAsRoot(TestDatabase::instance().name(),
                 QStringLiteral("DROP TRIGGER IF EXISTS %1;\nCREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW "
                                "DO SLEEP(IFNULL(@%4, 0));\n")
                     .arg(nome_, evento, tabela, variavel_)
                     .toUtf8());
}

PausaGatilho::~PausaGatilho() {
    try {
        runSqlAsRoot(TestDatabase::instance().name(),
                     QStringLiteral("DROP TRIGGER IF EXISTS %1;\n").arg(nome_).toUtf8());
    } catch (...) {
    }
}

void PausaGatilho::arma(db::Connection& escritor, int segundos) {
    QSqlQuery q(escritor.handle());
    const QString valor = segundos > 0 ? QString::number(segundos) : QStringLiteral("NULL");
    if (!q.exec(QStringLiteral("SET @%1 = %2").arg(variavel_, valor)))
        throw std::runtime_error("cannot set the pause variable");
}

qint64 idConexao(db::Connection& c) {
    return scalar(c, "select CONNECTION_ID();").toLongLong();
}

DuranteAPausa::DuranteAPausa(qint64 escritor, std::function<void(db::Connection&)> acao) {
    static std::atomic<int> contador{0};
    const QString nome = QStringLiteral("pausa_%1").arg(contador++);
    thread_ = std::thread([this, escritor, acao = std::move(acao), nome] {
        try {
            std::unique_ptr<db::Connection> c = TestDatabase::instance().openAnother(nome);
            const QDeadlineTimer limite(30000);
            while (!limite.hasExpired()) {
                const QVariant estado =
                    scalar(*c, "select STATE from information_schema.PROCESSLIST where ID=:I;",
                           {{QStringLiteral("I"), escritor}});
                if (estado.toString() == QLatin1String("User sleep")) {
                    vista_ = true;
                    break;
                }
                QThread::msleep(5);
            }
            if (vista_) acao(*c);
        } catch (...) {
            erro_ = std::current_exception();
        }
    });
}

DuranteAPausa::~DuranteAPausa() {
    if (thread_.joinable()) thread_.join();
}

bool DuranteAPausa::espera() {
    if (thread_.joinable()) thread_.join();
    if (erro_) std::rethrow_exception(std::exchange(erro_, nullptr));
    return vista_;
}

} // namespace kolva::test
