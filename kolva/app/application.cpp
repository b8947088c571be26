#include "kolva/app/application.h"
#include "kolva/platform/ui/dialogs.h"
#include <QtGlobal>
#include <exception>

namespace kolva {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (reporting_) {
            // A failure repeated while its box is open (a paint, a timer): one box at a time.
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                qWarning("%s", e.what());
            } catch (...) {
                qWarning("Erro inesperado.");
            }
            return false;
        }
        reporting_ = true;
        try {
            ui::reportFailure(failure);
        } catch (...) {
            qWarning("Falha ao mostrar um erro.");
        }
        reporting_ = false;
        return false;
    }
}

} // namespace kolva
