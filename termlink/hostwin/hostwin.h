// Windows with message queues for termlink hosts on Linux.
//
// A Window belongs to the thread that creates it. post() queues a message and
// returns at once; send() returns after the window's thread has handled the
// message (on the window's own thread it calls the handler directly). The
// window's thread handles queued messages in run() or dispatchPending().
// handle() is the mt_hwnd to give mt_startserver.
#pragma once

#include "termlink/termlink.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace hostwin {

struct Message {
    uint32_t msg = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
};

// The two words of an lParam.
inline uint16_t hiword(intptr_t lparam) {
    return static_cast<uint16_t>((static_cast<uintptr_t>(lparam) >> 16) & 0xFFFF);
}
inline uint16_t loword(intptr_t lparam) {
    return static_cast<uint16_t>(static_cast<uintptr_t>(lparam) & 0xFFFF);
}

class Window {
public:
    using Handler = std::function<intptr_t(const Message&)>;

    explicit Window(Handler handler);
    // Senders still waiting get 0; later post() and send() fail at once.
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    mt_hwnd handle() noexcept { return &handle_; }

    // Any thread. False once the window is closed.
    bool post(const Message& m);
    // Any thread. The handler's result; 0 when the window closed first.
    intptr_t send(const Message& m);

    // Window thread: handles messages in arrival order until quit(); gives
    // the code given to quit(). Messages still queued stay queued.
    int run();
    // Any thread: makes run() return.
    void quit(int code = 0);
    // Window thread: handles what is queued now; gives how many.
    std::size_t dispatchPending();
    // Window thread: handles the messages that other threads wait on in
    // send(), leaving posted ones queued. Elsewhere it does nothing.
    void handleSent();

    bool onWindowThread() const { return std::this_thread::get_id() == owner_; }

private:
    struct Reply {
        bool done = false; // under mutex_
        intptr_t result = 0;
        std::condition_variable cv; // wakes only this sender
    };
    struct Entry {
        Message m;
        std::shared_ptr<Reply> reply; // null for a posted message
    };
    struct Handle : mt_window {
        Window* self = nullptr;
    };

    void dispatch(Entry& e);
    static int postThunk(mt_window* w, uint32_t msg, uintptr_t wp, intptr_t lp);
    static intptr_t sendThunk(mt_window* w, uint32_t msg, uintptr_t wp, intptr_t lp);
    static void handleSentThunk(mt_window* w);

    Handle handle_;
    Handler handler_;
    const std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable left_; // a waiting sender left send()
    int waiting_ = 0;              // senders inside send(), waiting for a reply
    std::deque<Entry> queue_;
    bool quit_ = false;
    int quitCode_ = 0;
    bool closed_ = false;
};

} // namespace hostwin
