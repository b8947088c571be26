/*
 * Runs one statement at a time and keeps its result rows in a flat, row-major array of values,
 * read through a cursor position by column name or by index. exec() hands a lambda to the
 * connection's run(); the lambda clears the stored rows first, so an attempt that runs again
 * starts empty. execOne() wraps exec() in a Transaction and fails through the connection when the
 * affected count is not one, and execOneOrNone() turns only NoRow into false. The free functions
 * read a DECIMAL column's precision and scale from information_schema and cache them in a
 * mutex-guarded table shared by all threads and connections.
 */
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace kolva::db {

Query::Query(Connection& connection, Sql sql) : connection_(connection), sql_(std::move(sql)) {}

// Binding a name that is already bound replaces its value in place, so each name is sent once and
// keeps the position of its first binding.
Query& Query::bind(const QString& name, const QVariant& value) {
    for (auto& p : params_) {
        if (p.first == name) {
            p.second = value;
            return *this;
        }
    }
    params_.append({name, value});
    return *this;
}

void Query::clearRows() {
    values_.clear();
    rowCount_ = 0;
    columns_ = QSqlRecord();
    pos_ = 0;
}

void Query::readRows(QSqlQuery& q) {
    columns_ = q.record();
    const int n = columns_.count();
    const int size = q.size();
    // size() is -1 when the driver cannot tell the row count, so space is reserved only when it is
    // known; 10 rows of 3 columns reserve 30 values.
    if (size > 0) values_.reserve(qsizetype(size) * n);
    while (q.next()) {
        for (int c = 0; c < n; ++c)
            values_.append(q.value(c));
        ++rowCount_;
    }
}

Query& Query::bind(const QString& name, text::Currency value) {
    const std::int64_t raw = value.raw();
    // Negating raw + 1 before adding 1 back keeps the most negative int64 from overflowing; for
    // raw -12345 it gives 12344 + 1 = 12345.
    const std::uint64_t magnitude =
        raw < 0 ? static_cast<std::uint64_t>(-(raw + 1)) + 1 : static_cast<std::uint64_t>(raw);
    const auto scale = static_cast<std::uint64_t>(text::Currency::Scale);
    // With four decimal places, raw -12345 becomes "-1.2345" and raw 50 becomes "0.0050", because
    // the fraction is zero-padded to four digits.
    const QString decimal = QStringLiteral("%1%2.%3")
                                .arg(raw < 0 ? QStringLiteral("-") : QString())
                                .arg(magnitude / scale)
                                .arg(magnitude % scale, 4, 10, QLatin1Char('0'));
    return bind(name, decimal);
}

Query& Query::exec() {
    connection_.run(
        [this](QSqlQuery& q) {
            clearRows();
            q.setForwardOnly(true);
            if (!q.prepare(sql_.text())) return Connection::Attempt::FailedBeforeSending;
            for (const auto& [name, value] : params_)
                q.bindValue(QLatin1Char(':') + name, value);
            if (!q.exec()) return Connection::Attempt::Failed;
            rowsAffected_ = q.numRowsAffected();
            // An invalid lastInsertId (no auto-increment value) converts to 0.
            lastInsertId_ = q.lastInsertId().toLongLong();
            if (q.isSelect()) {
                readRows(q);
                // A select can also fail while its rows are being fetched; next() then just stops,
                // so the error is checked after the loop.
                if (q.lastError().isValid()) return Connection::Attempt::Failed;
            }
            return Connection::Attempt::Done;
        },
        Connection::isRepeatable(sql_.text()));
    return *this;
}

Query& Query::execOne() {
    Transaction t(connection_);
    exec();
    // The count is of found rows, so an update that matches a row but leaves its values unchanged
    // still counts as one.
    if (rowsAffected_ == 0)
        connection_.fail(
            DbError(DbError::NoRow, QStringLiteral("O registro não existe mais no banco de dados "
                                                   "(pode ter sido excluído em outra estação). "
                                                   "Nada foi gravado.")));
    if (rowsAffected_ != 1)
        connection_.fail(
            DbError(DbError::TooManyRows,
                    QStringLiteral("A gravação alcançaria %1 registros em vez de um e foi desfeita.")
                        .arg(rowsAffected_)));
    // fail() throws before this point on a bad count, so the Transaction ends without commit and
    // the write is undone.
    t.commit();
    return *this;
}

bool Query::execOneOrNone() {
    try {
        execOne();
    } catch (const DbError& e) {
        // Only NoRow becomes false; TooManyRows, a lost connection and any other DbError are
        // rethrown.
        if (e.code() == DbError::NoRow) return false;
        throw;
    }
    return true;
}

bool Query::hasField(const QString& name) const {
    return columns_.indexOf(name) >= 0;
}

QSqlRecord Query::record() const {
    QSqlRecord r = columns_;
    // Past the last row, or on an empty result, the columns come back with no values set.
    if (pos_ < rowCount_)
        for (int c = 0; c < r.count(); ++c)
            r.setValue(c, at(pos_, c));
    return r;
}

QVector<QSqlRecord> Query::rows() const {
    QVector<QSqlRecord> out;
    out.reserve(rowCount_);
    for (qsizetype row = 0; row < rowCount_; ++row) {
        QSqlRecord r = columns_;
        for (int c = 0; c < r.count(); ++c)
            r.setValue(c, at(row, c));
        out.append(r);
    }
    return out;
}

QVariant Query::value(const QString& name) const {
    const int i = columns_.indexOf(name);
    // An unknown name throws even when there are no rows; a known name past the last row gives a
    // null QVariant.
    if (i < 0) throw DbError(-1, QStringLiteral("Campo '%1' não encontrado").arg(name));
    if (pos_ >= rowCount_) return QVariant();
    return at(pos_, i);
}

bool Query::locate(const QString& field, const QVariant& value, bool caseInsensitive, bool partialKey) {
    const int col = columns_.indexOf(field);
    if (col < 0) throw DbError(-1, QStringLiteral("Campo '%1' não encontrado").arg(field));
    const QString wanted = value.toString();
    const auto cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (qsizetype i = 0; i < rowCount_; ++i) {
        const QVariant& v = at(i, col);
        bool match;
        // The scan always starts at row 0 and leaves pos_ unchanged on a miss. Comparisons are
        // tried in order: a prefix when partialKey is set, a text compare when the value is a
        // string or case is ignored, otherwise equal variants or equal text, so an int 5 finds a
        // column holding "5", and a null column is never matched by text.
        if (partialKey)
            match = v.toString().startsWith(wanted, cs);
        else if (value.typeId() == QMetaType::QString || caseInsensitive)
            match = v.toString().compare(wanted, cs) == 0;
        else
            match = v == value || (!v.isNull() && v.toString() == wanted);
        if (match) {
            pos_ = i;
            return true;
        }
    }
    return false;
}

namespace {
// The largest value of a DECIMAL column as far as Currency holds it (nothing past 14 whole
// digits); the outer nothing when there is no such column.
std::optional<std::optional<text::Currency>>
readDecimalColumnMax(Connection& connection, const QString& table, const QString& column) {
    Query q(connection,
            "select NUMERIC_PRECISION, NUMERIC_SCALE from information_schema.COLUMNS "
            "where TABLE_SCHEMA=DATABASE() and TABLE_NAME=:T and COLUMN_NAME=:C and DATA_TYPE='decimal';");
    q.bind(QStringLiteral("T"), table).bind(QStringLiteral("C"), column).exec();
    // No row means no such DECIMAL column: the outer empty result, which the caller does not
    // cache.
    if (q.isEmpty()) return std::nullopt;
    const std::optional<std::optional<text::Currency>> unlimited(std::in_place, std::nullopt);
    const int precision = q.toInt(QStringLiteral("NUMERIC_PRECISION"));
    const int scale = q.toInt(QStringLiteral("NUMERIC_SCALE"));
    // Currency keeps four decimals: digits past them are not representable and do not count.
    const int whole = precision - scale;
    // DECIMAL(20,2) has 18 whole digits, more than Currency holds, so the column counts as
    // unlimited.
    if (whole <= 0 || whole > 14) return unlimited;
    // For DECIMAL(15,2): whole is 13, raw becomes 10^17 and step 100 (scale 2 up to 4 places), so
    // the maximum is raw 99999999999999900, that is 9999999999999.99; with a scale of 4 or more,
    // step stays 1.
    qint64 raw = 1;
    for (int i = 0; i < whole + 4; ++i)
        raw *= 10;
    qint64 step = 1;
    for (int i = scale; i < 4; ++i)
        step *= 10;
    return std::optional<text::Currency>(text::Currency::fromRaw(raw - step));
}
} // namespace

std::optional<text::Currency> decimalColumnMax(Connection& connection, const QString& table,
                                               const QString& column) {
    static QMutex mutex;
    static QHash<QString, std::optional<text::Currency>> known;
    // The key includes server and database, so equal table names in different databases do not
    // share an entry.
    const QString key = connection.params().server + u'/' + connection.params().database + u'/' + table + u'.' + column;
    {
        const QMutexLocker lock(&mutex);
        if (const auto it = known.constFind(key); it != known.constEnd()) return *it;
    }
    // A column's size is read once per server, database, table and column; a column not found is
    // asked for again next time (it may be made meanwhile).
    const auto found = readDecimalColumnMax(connection, table, column);
    if (!found) return std::nullopt;
    const QMutexLocker lock(&mutex);
    known.insert(key, *found);
    return *found;
}

std::optional<QString> outOfColumnRange(Connection& connection, const QString& table, const QString& column,
                                        text::Currency value, const QString& field) {
    const std::optional<text::Currency> max = decimalColumnMax(connection, table, column);
    // Without a DECIMAL column, or without a limit, any value fits; the range is symmetric around
    // zero.
    if (!max || (value <= *max && value >= -*max)) return std::nullopt;
    // The largest amount in cents, never rounded up past the limit.
    const text::Currency shown = text::Currency::fromRaw(max->raw() / 100 * 100);
    return QStringLiteral("Valor fora do limite permitido no campo %1 (máximo %2).")
        .arg(field, text::formatFloat(QStringLiteral("#,##0.00"), shown));
}

} // namespace kolva::db
