// Set-up shared by the database benchmarks: the server named by the environment, a throw-away
// database loaded with kolva/schema/pdv.sql, the timing helpers and a dialog counter.
#pragma once

#include "kolva/platform/ui/dialogs.h"
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <vector>

namespace kolva {
class App;
}

namespace kolva::bench {

// The variable `name`, else `fallback` (may be null), else `def`.
QString env(const char* name, const char* fallback, const char* def);

// The server from KOLVA_TEST_DB_HOST / KOLVA_TEST_DB_PORT (127.0.0.1:3306 when unset).
QString testHost();
QString testPort();

// Runs `sql` through the mariadb client as root on host:port; throws with its stderr on failure.
void mariadb(const QString& host, const QString& port, const QByteArray& sql);

// Drops and creates `database` on host:port and loads the schema into it through mariadb().
// False when the schema file cannot be read.
bool createDatabase(const QString& host, const QString& port, const QByteArray& database);
void dropDatabase(const QString& host, const QString& port, const QByteArray& database);

// Runs `sql` as root (utf8mb4) on the test server, in `database` when not empty; fatal on failure.
void sqlAsRoot(const QString& database, const QByteArray& sql);
// Drops and creates `database` on the test server and loads the schema; fatal on failure.
void createSchemaDatabase(const QString& database);

// User 1 logged in on station "BENCH", stock control on, customer 1 as the final consumer.
void logIn(App& app);

// Milliseconds since `t` started.
double ms(const QElapsedTimer& t);
// Milliseconds `f()` took.
template <typename F> double ms(F f) {
    QElapsedTimer t;
    t.start();
    f();
    return ms(t);
}

// The value at fraction `p` (0..1) of the sorted samples, nearest rank; `v` must not be empty.
double percentile(std::vector<double> v, double p);

// Any dialog during a run is a fault of the run: counted and printed to stderr.
class CountingDialogs : public ui::Dialogs {
public:
    bool show(const ui::DialogRequest& r) override;
    int execModal(QDialog&) override;
    QString openFileName(QWidget*, const QString&, const QString&) override;
    QString saveFileName(QWidget*, const QString&, const QString&) override;
    int count = 0;
};

} // namespace kolva::bench
