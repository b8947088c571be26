#include "tests/support/pty_scale.h"
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace kolva::test {

// Plays a scale on the master side of a pseudo-terminal. The constructor opens the master,
// publishes the slave's path and starts a thread that polls for bytes until the destructor sets
// stop_. Each 0x05 byte read takes the next scripted answer under mutex_ and writes its pieces,
// pausing 20 ms after each piece when there are several.
PtyScale::PtyScale() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
        path_ = QString::fromLocal8Bit(::ptsname(master_));
    thread_ = std::thread([this] { play(); });
}

PtyScale::PtyScale(const QByteArray& answer) : PtyScale() {
    if (!answer.isEmpty()) answers({{answer}});
}

PtyScale::~PtyScale() {
    stop_ = true;
    thread_.join();
    if (master_ >= 0) ::close(master_);
}

void PtyScale::answers(QList<QList<QByteArray>> script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

void PtyScale::play() {
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) {
            if (p.revents & POLLHUP) // no one has the terminal open yet
                ::usleep(5000);
            continue;
        }
        char buf[64];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] != 0x05) continue;
            QList<QByteArray> pieces;
            {
                std::lock_guard lock(mutex_);
                // With one answer left it is copied rather than taken, so it repeats. For example,
                // the script [[A],[B]] answers A, then B for every later enquiry.
                if (!script_.isEmpty()) pieces = script_.size() > 1 ? script_.takeFirst() : script_.first();
            }
            // Counted even when the script is empty and nothing is written.
            ++enquiries_;
            for (const QByteArray& piece : pieces) {
                [[maybe_unused]] ssize_t w = ::write(master_, piece.constData(), size_t(piece.size()));
                if (pieces.size() > 1) ::usleep(20000);
            }
        }
    }
}

} // namespace kolva::test
