#include "kolva/platform/db/query.h"
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace kolva::db {

Query::Query(Connection& connection, Sql sql) : connection_(connection), sql_(std::move(sql)) {}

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
    if (size > 0) values_.reserve(qsizetype(size) * n);
    while (q.next()) {
        for (int c = 0; c < n; ++c)
            values_.append(q.value(c));
        ++rowCount_;
    }
}

Query& Query::exec() {
    clearRows();
    QSqlQuery q(connection_.handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql_.text())) connection_.fail(q.lastError());
    for (const auto& [name, value] : params_)
        q.bindValue(QLatin1Char(':') + name, value);
    if (!q.exec()) connection_.fail(q.lastError());
    rowsAffected_ = q.numRowsAffected();
    lastInsertId_ = q.lastInsertId().toLongLong();
    if (q.isSelect()) {
        readRows(q);
        if (q.lastError().isValid()) connection_.fail(q.lastError());
    }
    return *this;
}

bool Query::hasField(const QString& name) const {
    return columns_.indexOf(name) >= 0;
}

QSqlRecord Query::record() const {
    QSqlRecord r = columns_;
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

} // namespace kolva::db
