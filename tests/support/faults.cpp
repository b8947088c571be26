#include "tests/support/faults.h"
#include "tests/support/testdb.h"

namespace kolva::test {

FailingWrite::FailingWrite(const QString& table, Event event, int nth) {
    const QString ev = event == Insert ? QStringLiteral("INSERT") : QStringLiteral("UPDATE");
    trigger_ = QStringLiteral("kolva_falha_%1_%2").arg(table, ev.toLower());
    // The counter lives in a non-transactional table, so the failing statement's rollback
    // does not take its count back.
    const QString sql =
        QStringLiteral("CREATE TABLE IF NOT EXISTS kolva_falhas (GATILHO VARCHAR(64) PRIMARY KEY, N INT NOT "
                       "NULL, FALHA INT NOT NULL) ENGINE=Aria TRANSACTIONAL=0;\n"
                       "REPLACE INTO kolva_falhas VALUES ('%1', 0, %2);\n"
                       "DROP TRIGGER IF EXISTS %1;\n"
                       "DELIMITER ;;\n"
                       "CREATE TRIGGER %1 BEFORE %3 ON `%4` FOR EACH ROW BEGIN\n"
                       "  UPDATE kolva_falhas SET N = N + 1 WHERE GATILHO = '%1';\n"
                       "  IF (SELECT N = FALHA FROM kolva_falhas WHERE GATILHO = '%1') THEN\n"
                       "    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '%5';\n"
                       "  END IF;\n"
                       "END;;\n"
                       "DELIMITER ;\n")
            .arg(trigger_)
            .arg(nth)
            .arg(ev, table, QString::fromLatin1(Message));
    runSqlAsRoot(TestDatabase::instance().name(), sql.toUtf8());
}

FailingWrite::~FailingWrite() {
    try {
        runSqlAsRoot(TestDatabase::instance().name(), ("DROP TRIGGER IF EXISTS " + trigger_ + ";").toUtf8());
    } catch (...) {
    }
}

} // namespace kolva::test
