/*
 * Cuts a report reading over a period into pieces that run side by side, then merges the pieces'
 * per-group sums. splitPeriod turns the period into consecutive ranges of seconds, and
 * readPeriodInPieces binds each range into the same select and collects one table per piece;
 * splitList makes the same kind of cut for a list of integers. GroupSums takes each piece's table
 * through add, keeps one group per sort key with exact integer sums, and byKey or bySumDescending
 * then builds the merged table.
 */
#include "kolva/reports/report_split.h"
#include "kolva/platform/db/parallel.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/currency.h"
#include "kolva/reports/report_rows.h"
#include "kolva/sale/caixa_totais.h"
#include <QDateTime>
#include <algorithm>

namespace kolva::reports {

namespace {

const QString Format = QStringLiteral("yyyy/MM/dd HH:mm:ss");

// Calendar arithmetic only: no time zone, so no missing or repeated hours.
std::optional<QDateTime> readMoment(const QString& text) {
    const QDateTime t = QDateTime::fromString(text, Format);
    // Reading the text back and comparing it rejects any text that the format would not write in
    // exactly the same way.
    if (!t.isValid() || t.toString(Format) != text) return std::nullopt;
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

} // namespace

std::vector<std::pair<QString, QString>> splitPeriod(const QString& ini, const QString& fim, int pieces) {
    const auto a = readMoment(ini), b = readMoment(fim);
    // Any unusable input, including fewer than 2 pieces, answers the original pair as the single
    // piece.
    if (pieces < 2 || !a || !b || *b < *a) return {{ini, fim}};
    const qint64 seconds = a->secsTo(*b) + 1; // both ends included
    // There are never more pieces than seconds, so no piece is empty: a period of 2 seconds asked
    // for 4 pieces gives 2 one-second pieces.
    const qint64 n = std::min<qint64>(pieces, seconds);
    std::vector<std::pair<QString, QString>> out;
    for (qint64 i = 0; i < n; ++i) {
        // Piece i covers offsets seconds*i/n through seconds*(i+1)/n - 1. With 10 seconds in 3
        // pieces that is 0–2, 3–5 and 6–9, so the pieces meet with no gap or overlap and the last
        // one ends exactly at fim.
        const QDateTime from = a->addSecs(seconds * i / n);
        const QDateTime to = a->addSecs(seconds * (i + 1) / n - 1);
        out.emplace_back(from.toString(Format), to.toString(Format));
    }
    return out;
}

std::vector<std::unique_ptr<report::TableData>>
readPeriodInPieces(db::Connection& connection, const db::Sql& select, const QString& ini, const QString& fim,
                   const QVariantMap& binds, const std::function<void(db::Connection&)>& beside) {
    const auto pieces = splitPeriod(ini, fim, db::readersAtOnce());
    std::vector<std::unique_ptr<report::TableData>> rows(pieces.size());
    std::vector<std::function<void(db::Connection&)>> reads;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        reads.push_back([&, i](db::Connection& own) {
            db::Query q(own, select);
            q.bind("DataIni", pieces[i].first).bind("DataFim", pieces[i].second);
            for (auto b = binds.begin(); b != binds.end(); ++b)
                q.bind(b.key(), b.value());
            q.exec();
            rows[i] = tableOf(q);
        });
    // beside only joins the parallel run; it fills no slot in rows.
    if (beside) reads.push_back(beside);
    db::readAtOnce(connection, reads);
    return rows;
}

std::vector<QList<int>> splitList(const QList<int>& values, int pieces) {
    // n is at least 1 and at most the list's length, so an empty list gives one empty run. For
    // example, 5 values in 3 pieces give runs of 1, 2 and 2.
    const qsizetype n = std::clamp<qsizetype>(pieces, 1, std::max<qsizetype>(1, values.size()));
    std::vector<QList<int>> out;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype from = values.size() * i / n, to = values.size() * (i + 1) / n;
        out.push_back(values.mid(from, to - from));
    }
    return out;
}

GroupSums::GroupSums(QStringList columns, QString key, const QStringList& sums)
    : columns_(std::move(columns)), key_(std::move(key)) {
    for (const QString& s : sums)
        sumColumns_.push_back(int(columns_.indexOf(s)));
}

void GroupSums::add(const report::DataSource& rows) {
    std::vector<int> at;
    for (const QString& c : columns_)
        at.push_back(rows.column(c));
    const int keyAt = rows.column(key_);
    // Every column is checked before any row is taken, so a piece that lacks one leaves every
    // group unchanged.
    if (keyAt < 0 || std::count(at.begin(), at.end(), -1) > 0)
        throw report::ReportError(QStringLiteral("Faltam colunas para somar por grupo."));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariant k = rows.value(r, keyAt);
        // A weight is never empty (it is padded), so the empty key can stand for NULL.
        auto [it, isNew] = groups_.try_emplace(k.isNull() ? QByteArray() : k.toByteArray());
        Group& g = it->second;
        // Only the first row seen for a key sets the group's other columns; later rows only add to
        // its sums.
        if (isNew) {
            for (int c : at)
                g.values << rows.value(r, c);
            g.sums.resize(sumColumns_.size());
        }
        for (std::size_t s = 0; s < sumColumns_.size(); ++s) {
            const QVariant v = rows.value(r, at[sumColumns_[s]]);
            if (v.isNull()) continue;
            // Amounts are added as raw fixed-point integers, so the order in which pieces arrive
            // does not change a sum. A sum stays empty until its first non-NULL value.
            g.sums[s] = g.sums[s].value_or(0) + sale::moneyOf(v).raw();
        }
    }
}

QVariantList GroupSums::rowOf(const Group& g) const {
    QVariantList row = g.values;
    // A sum with no value stays the NULL the piece gave.
    for (std::size_t s = 0; s < sumColumns_.size(); ++s)
        if (g.sums[s]) row[sumColumns_[s]] = text::Currency::fromRaw(*g.sums[s]).toDouble();
    return row;
}

// groups_ is ordered by the key bytes, so rows come out in key order, with the empty NULL key
// first.
std::unique_ptr<report::TableData> GroupSums::byKey() const {
    auto t = std::make_unique<report::TableData>(columns_);
    t->reserve(int(groups_.size()));
    for (const auto& [k, g] : groups_)
        t->addRow(rowOf(g));
    return t;
}

std::unique_ptr<report::TableData> GroupSums::bySumDescending(const QString& column) const {
    // s equals sumColumns_.size() when column is not a summed column; in that case nothing is
    // sorted and the rows stay in key order.
    const auto s = std::size_t(std::find(sumColumns_.begin(), sumColumns_.end(), columns_.indexOf(column)) -
                               sumColumns_.begin());
    std::vector<const Group*> order;
    for (const auto& [k, g] : groups_)
        order.push_back(&g); // by key already
    if (s < sumColumns_.size())
        std::stable_sort(order.begin(), order.end(), [s](const Group* a, const Group* b) {
            if (!a->sums[s] || !b->sums[s]) return a->sums[s].has_value() && !b->sums[s]; // NULL last
            return *a->sums[s] > *b->sums[s];
        });
    auto t = std::make_unique<report::TableData>(columns_);
    t->reserve(int(order.size()));
    for (const Group* g : order)
        t->addRow(rowOf(*g));
    return t;
}

} // namespace kolva::reports
