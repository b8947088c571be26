#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/report/report_model.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Long report readings cut into pieces that run on several connections at once (db::readAtOnce),
// and the pieces' rows put back together as one statement over the whole would give them.
namespace kolva::reports {

// A period "yyyy/MM/dd HH:mm:ss" to "yyyy/MM/dd HH:mm:ss" (both ends included) cut into at most
// `pieces` consecutive periods of whole seconds, each with both ends included, that together are
// the same period. A period that does not read so, ends before it starts or is shorter than the
// pieces stays whole.
std::vector<std::pair<QString, QString>> splitPeriod(const QString& ini, const QString& fim, int pieces);

// Runs a select once for each piece of the period, at once: its :DataIni and :DataFim are bound
// to the piece's ends, `binds` to the rest. `beside`, when given, is one more read that runs with
// them. Answers each piece's rows, in the period's order.
std::vector<std::unique_ptr<report::TableData>>
readPeriodInPieces(db::Connection& connection, const db::Sql& select, const QString& ini, const QString& fim,
                   const QVariantMap& binds = {}, const std::function<void(db::Connection&)>& beside = {});

// A list cut into at most `pieces` consecutive runs whose lengths differ by one at most.
std::vector<QList<int>> splitList(const QList<int>& values, int pieces);

// Rows summed per group in several pieces, summed again into one row per group. Each piece's
// rows carry the group's sort key, WEIGHT_STRING(<grouped column> AS CHAR(<its length>)): equal
// keys are the groups the server's collation makes equal, and keys sort as it sorts them; NULL
// (no key) comes first. The other columns of a group are those of its first row seen.
class GroupSums {
public:
    // `columns`: the columns of the result, in order; `key`: the column with the sort key (not
    // in the result); `sums`: the columns, among `columns`, that are summed.
    GroupSums(QStringList columns, QString key, const QStringList& sums);

    // A piece's rows (any order; it must have every column named above).
    void add(const report::DataSource& rows);

    // One row per group, ordered by the key.
    std::unique_ptr<report::TableData> byKey() const;
    // One row per group, the greatest of a summed column first (equal ones by the key).
    std::unique_ptr<report::TableData> bySumDescending(const QString& column) const;

private:
    struct Group {
        QVariantList values;                     // the result's columns
        std::vector<std::optional<qint64>> sums; // exact sums (four places) of `sums`; none while NULL
    };
    QVariantList rowOf(const Group& g) const;

    QStringList columns_;
    QString key_;
    std::vector<int> sumColumns_; // positions in columns_
    std::map<QByteArray, Group> groups_;
};

} // namespace kolva::reports
