/*
 * Implements a thread-owned message queue that termlink reaches through the C function pointers in
 * handle_. post() appends and returns at once; send() appends with a Reply and blocks until
 * dispatch() fills it in. The owner thread drains the queue in run(), dispatchPending() or
 * handleSent(). One mutex guards the queue, every Reply's done flag, waiting_, quit_ and closed_.
 */
#include "hostwin.h"

namespace hostwin {

Window::Window(Handler handler) : handler_(std::move(handler)), owner_(std::this_thread::get_id()) {
    handle_.post = &Window::postThunk;
    handle_.send = &Window::sendThunk;
    handle_.handle_sent = &Window::handleSentThunk;
    // The thunks find this object through self, since the mt_window pointer that termlink passes
    // back is &handle_.
    handle_.self = this;
}

Window::~Window() {
    std::unique_lock lk(mutex_);
    closed_ = true;
    for (auto& e : queue_)
        if (e.reply) {
            e.reply->done = true;
            e.reply->cv.notify_one();
        }
    queue_.clear();
    // The members must outlive every sender still inside send().
    left_.wait(lk, [&] { return waiting_ == 0; });
}

bool Window::post(const Message& m) {
    std::lock_guard lk(mutex_);
    if (closed_) return false;
    queue_.push_back(Entry{m, nullptr});
    queued_.notify_one();
    return true;
}

intptr_t Window::send(const Message& m) {
    // On the owner thread, waiting for itself would never end, so the handler runs at once.
    if (onWindowThread()) {
        Entry e{m, std::make_shared<Reply>()};
        dispatch(e);
        return e.reply->result;
    }
    auto reply = std::make_shared<Reply>();
    std::unique_lock lk(mutex_);
    if (closed_) return 0;
    queue_.push_back(Entry{m, reply});
    queued_.notify_one();
    // Counted so the destructor can wait until this sender has left before the members go.
    ++waiting_;
    reply->cv.wait(lk, [&] { return reply->done; });
    if (--waiting_ == 0 && closed_) left_.notify_all();
    return reply->result;
}

void Window::dispatch(Entry& e) {
    struct Complete {
        Window* w;
        Entry& e;
        intptr_t result = 0;
        // Runs when dispatch returns or the handler throws, so a waiting sender is always
        // released; a throw leaves the result at 0.
        ~Complete() {
            if (!e.reply) return;
            std::lock_guard lk(w->mutex_);
            e.reply->result = result;
            e.reply->done = true;
            e.reply->cv.notify_one();
        }
    } complete{this, e};
    complete.result = handler_ ? handler_(e.m) : 0;
}

int Window::run() {
    for (;;) {
        Entry e;
        {
            std::unique_lock lk(mutex_);
            queued_.wait(lk, [&] { return quit_ || !queue_.empty(); });
            // quit_ takes precedence over queued messages, and is cleared so run() can be called
            // again.
            if (quit_) {
                quit_ = false;
                return quitCode_;
            }
            e = std::move(queue_.front());
            queue_.pop_front();
        }
        dispatch(e);
    }
}

void Window::quit(int code) {
    std::lock_guard lk(mutex_);
    quit_ = true;
    quitCode_ = code;
    queued_.notify_all();
}

std::size_t Window::dispatchPending() {
    std::deque<Entry> now;
    {
        std::lock_guard lk(mutex_);
        // Swapping takes only what is queued now; messages posted by the handlers wait for a later
        // call.
        now.swap(queue_);
    }
    for (auto& e : now)
        dispatch(e);
    return now.size();
}

void Window::handleSent() {
    if (!onWindowThread()) return;
    std::deque<Entry> sent;
    {
        std::lock_guard lk(mutex_);
        for (auto it = queue_.begin(); it != queue_.end();) {
            if (it->reply) {
                sent.push_back(std::move(*it));
                it = queue_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& e : sent)
        dispatch(e);
}

int Window::postThunk(mt_window* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    return static_cast<Handle*>(w)->self->post(Message{msg, wp, lp}) ? 1 : 0;
}

intptr_t Window::sendThunk(mt_window* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    return static_cast<Handle*>(w)->self->send(Message{msg, wp, lp});
}

void Window::handleSentThunk(mt_window* w) {
    static_cast<Handle*>(w)->self->handleSent();
}

} // namespace hostwin
