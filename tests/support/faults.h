#pragma once
#include <QString>

namespace kolva::test {

// Makes the Nth insert or update of a table (counted from now, on any connection) fail inside
// the server with SQLSTATE '45000', as a full disk or a broken constraint would. One per table
// and event at a time; removed when the object goes.
class FailingWrite {
public:
    enum Event { Insert, Update };
    FailingWrite(const QString& table, Event event, int nth);
    ~FailingWrite();
    FailingWrite(const FailingWrite&) = delete;
    FailingWrite& operator=(const FailingWrite&) = delete;

    // The text the failing statement reports.
    static constexpr const char* Message = "falha de teste";

private:
    QString trigger_;
};

} // namespace kolva::test
