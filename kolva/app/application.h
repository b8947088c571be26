#pragma once
#include <QApplication>

namespace kolva {

// The program's application object. Every event Qt delivers to the program's code (key and
// mouse handlers, model and delegate calls, event filters, timers, paint and close events, queued
// calls) passes through notify: a failure that escapes one is shown to the user in Portuguese, as
// a guarded handler shows it, and the program goes on. No exception ever reaches Qt's event loop.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool reporting_ = false; // a failure box is open: a failure meanwhile is not shown over it
};

} // namespace kolva
