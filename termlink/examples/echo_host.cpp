// Example host: serves micro-terminals on TCP port 6550, prints connects,
// disconnects and events, and echoes every key to the terminal's display.
// Stops on SIGINT or SIGTERM.
#include "termlink/hostwin/hostwin.h"
#include "termlink/termlink.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace {

// kConnMsg and kDataMsg are handed to mt_startserver; kStopMsg is only posted by the signal thread
// below.
constexpr uint32_t kConnMsg = 0x0401;
constexpr uint32_t kDataMsg = 0x0402;
constexpr uint32_t kStopMsg = 0x0403;

intptr_t handle(hostwin::Window& window, const hostwin::Message& m) {
    if (m.msg == kConnMsg) {
        // Connect messages carry the id in the high word, 1 or 0 in the low word and the address
        // in wparam.
        const int id = hostwin::hiword(m.lparam);
        const bool connected = hostwin::loword(m.lparam) == 1;
        std::printf("terminal %d %s %s\n", id, connected ? "connected from" : "disconnected, was",
                    mt_inet_ntoa(static_cast<uint32_t>(m.wparam)));
        if (connected) mt_dispstr(id, "termlink echo");
    } else if (m.msg == kDataMsg) {
        // Event messages swap the words: id low, value high, and the event code in wparam.
        const int id = hostwin::loword(m.lparam);
        const unsigned value = hostwin::hiword(m.lparam);
        std::printf("terminal %d event %u value %u\n", id, static_cast<unsigned>(m.wparam), value);
        // On event 29 every waiting key is drained with mt_getkey and echoed one character at a
        // time.
        if (m.wparam == 29) {
            uint8_t key = 0;
            while (mt_getkey(id, &key) == 1)
                mt_dispch(id, key);
        }
    } else if (m.msg == kStopMsg) {
        window.quit(0);
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main() {
    sigset_t stopsigs;
    sigemptyset(&stopsigs);
    sigaddset(&stopsigs, SIGINT);
    sigaddset(&stopsigs, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopsigs, nullptr); // every later thread inherits the mask

    hostwin::Window* self = nullptr;
    // The handler needs the window it belongs to, which does not exist yet while the lambda is
    // built, hence the pointer set afterwards.
    hostwin::Window window([&self](const hostwin::Message& m) { return handle(*self, m); });
    self = &window;

    if (mt_startserver(window.handle(), kConnMsg, kDataMsg) != 1) {
        std::fprintf(stderr, "termlink: cannot listen on port 6550\n");
        return 1;
    }
    std::printf("termlink %d listening on port 6550\n", mt_version());
    std::fflush(stdout);

    std::thread signals([&] {
        int sig = 0;
        sigwait(&stopsigs, &sig);
        window.post(hostwin::Message{kStopMsg, 0, 0});
    });
    window.run();
    signals.join();
    // Called on the window's thread after run() returns, so while it waits for the receive threads
    // it can handle their pending sends itself.
    mt_finishserver();
    window.dispatchPending(); // the disconnect messages of the stop
    std::printf("stopped\n");
    return 0;
}
