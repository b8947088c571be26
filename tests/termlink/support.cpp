/*
 * Test harness for termlink. FakeTerminal is a blocking loopback client speaking frames made of a
 * 16-bit little-endian code, a 16-bit little-endian length and then the payload. TestHost runs a
 * hostwin window on its own thread and logs every connection and data message the server posts to
 * it. ServerTest starts the server on that window and answers its questions by scanning that log
 * under TestHost's mutex and condition variable. connectTerminal ties these together: it
 * identifies the terminal, takes its id from the next new connect message and syncs once.
 */
#include "support.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tltest {

using clock_type = std::chrono::steady_clock;

// Low byte first: le16(0x1234) gives {0x34, 0x12}, and le32 continues the same order over four
// bytes.
Bytes le16(uint16_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}
Bytes le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes filled(std::size_t n, uint8_t first) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(first + i);
    return out;
}

// A failed socket or connect leaves fd_ at -1, which connected() reports; nothing is thrown. The
// receive buffer is set before connect so the small window applies from the handshake on.
FakeTerminal::FakeTerminal(int rcvbuf) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    if (rcvbuf > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(6550);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) close();
}

FakeTerminal::~FakeTerminal() {
    close();
}

void FakeTerminal::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Expects the first frame within 5 s to be code 3 with an empty payload, then answers with code 4
// carrying low before model.
bool FakeTerminal::identify(uint8_t model, uint8_t low) {
    auto f = read(5000);
    if (!f || f->code != 3 || !f->payload.empty()) return false;
    send(4, {low, model});
    return true;
}

void FakeTerminal::send(uint16_t code, const Bytes& payload) {
    sendRaw(cat({le16(code), le16(static_cast<uint16_t>(payload.size())), payload}));
}

// Loops over partial sends and retries on EINTR. Any other error, or a zero return, stops without
// a report, so a dead link shows up on the read side. MSG_NOSIGNAL keeps a closed peer from
// raising SIGPIPE.
void FakeTerminal::sendRaw(const Bytes& bytes) {
    std::size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t r = ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return;
        off += static_cast<std::size_t>(r);
    }
}

// One deadline covers the whole read, so several partial arrivals cannot stretch it past
// timeout_ms. A timeout, a poll error or the end of the stream all give false, and p may then hold
// a partial read.
bool FakeTerminal::readExact(uint8_t* p, std::size_t n, int timeout_ms) {
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    std::size_t got = 0;
    while (got < n) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now()).count();
        if (left <= 0) return false;
        pollfd pfd{fd_, POLLIN, 0};
        const int pr = ::poll(&pfd, 1, static_cast<int>(left));
        if (pr < 0 && errno == EINTR) continue;
        if (pr <= 0) return false;
        const ssize_t r = ::recv(fd_, p + got, n - got, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// The payload length sits in bytes 2 and 3, so a payload holds at most 65535 bytes. The header and
// the payload each get the full timeout.
std::optional<Frame> FakeTerminal::read(int timeout_ms) {
    uint8_t h[4];
    if (!readExact(h, 4, timeout_ms)) return std::nullopt;
    Frame f;
    f.code = static_cast<uint16_t>(h[0] | h[1] << 8);
    f.payload.resize(static_cast<std::size_t>(h[2] | h[3] << 8));
    if (!f.payload.empty() && !readExact(f.payload.data(), f.payload.size(), timeout_ms)) return std::nullopt;
    return f;
}

// Up to three code 1 frames are skipped. A fourth probe in a row gives nullopt, as does a read
// that times out.
std::optional<Frame> FakeTerminal::readSkippingProbes(int timeout_ms) {
    for (int i = 0; i < 4; ++i) {
        auto f = read(timeout_ms);
        if (!f || f->code != 1) return f;
    }
    return std::nullopt;
}

// Reads in 50 ms polls and throws the data away. Only the end of the stream, or a receive error
// other than EINTR, counts as closed.
bool FakeTerminal::closedByServer(int timeout_ms) {
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    uint8_t buf[1024];
    while (clock_type::now() < deadline) {
        pollfd pfd{fd_, POLLIN, 0};
        if (::poll(&pfd, 1, 50) <= 0) continue;
        const ssize_t r = ::recv(fd_, buf, sizeof buf, 0);
        if (r == 0 || (r < 0 && errno != EINTR)) return true;
    }
    return false;
}

bool FakeTerminal::silentFor(int ms) {
    pollfd pfd{fd_, POLLIN, 0};
    return ::poll(&pfd, 1, ms) == 0;
}

// ---- TestHost ----

TestHost::TestHost() {
    // The window is built and run on the same thread, and the constructor blocks until its pointer
    // is published. After run() returns, dispatchPending handles the messages still queued.
    std::mutex m;
    std::condition_variable ready;
    hostwin::Window* created = nullptr;
    thread_ = std::thread([&, this] {
        hostwin::Window w([this](const hostwin::Message& msg) { return handle(msg); });
        {
            std::lock_guard lk(m);
            created = &w;
            ready.notify_one(); // under the lock: the constructor's locals die right after
        }
        w.run();
        w.dispatchPending();
    });
    std::unique_lock lk(m);
    ready.wait(lk, [&] { return created != nullptr; });
    window_ = created;
}

TestHost::~TestHost() {
    window_->quit();
    thread_.join();
}

intptr_t TestHost::handle(const hostwin::Message& m) {
    const Msg msg{m.msg, m.wparam, m.lparam};
    // The callback is copied under the lock and called outside it, so a callback can call onData
    // or onConn without deadlocking. The message is logged only after the callback returns, so
    // waiters never see a message whose callback is still running.
    if (m.msg == kDataMsg || m.msg == kConnMsg) {
        std::function<void(const Msg&)> f;
        {
            std::lock_guard lk(mutex_);
            f = m.msg == kDataMsg ? onData_ : onConn_;
        }
        if (f) f(msg);
    }
    if (m.msg == kConnMsg || m.msg == kDataMsg) {
        std::lock_guard lk(mutex_);
        log_.push_back(msg);
        changed_.notify_all();
    }
    // This is the job runOnWindow posts: wparam holds the address of a std::function living on the
    // poster's stack.
    if (m.msg == 0xBEEF) (*reinterpret_cast<std::function<void()>*>(m.wparam))();
    return 0;
}

void TestHost::onData(std::function<void(const Msg&)> f) {
    std::lock_guard lk(mutex_);
    onData_ = std::move(f);
}

void TestHost::onConn(std::function<void(const Msg&)> f) {
    std::lock_guard lk(mutex_);
    onConn_ = std::move(f);
}

void TestHost::runOnWindow(std::function<void()> f) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::function<void()> job = [&] {
        f();
        std::lock_guard lk(m);
        done = true;
        cv.notify_one();
    };
    // job is a local, and it stays valid because this call blocks until job has set done as its
    // last step.
    window_->post(hostwin::Message{0xBEEF, reinterpret_cast<uintptr_t>(&job), 0});
    std::unique_lock lk(m);
    cv.wait(lk, [&] { return done; });
}

std::vector<Msg> TestHost::messages() {
    std::lock_guard lk(mutex_);
    return log_;
}

bool TestHost::waitFor(const std::function<bool(const std::vector<Msg>&)>& pred, int timeout_ms) {
    std::unique_lock lk(mutex_);
    return changed_.wait_for(lk, std::chrono::milliseconds(timeout_ms), [&] { return pred(log_); });
}

// ---- ServerTest ----

int startServer(mt_hwnd hwnd, uint32_t connmsg, uint32_t datamsg) {
    // The port is fixed; another test run on this machine may hold it for a while.
    for (int attempt = 0; attempt < 240; ++attempt) {
        if (mt_startserver(hwnd, connmsg, datamsg) == 1) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return 0;
}

void ServerTest::SetUp() {
    // serverStarted is set only after a successful start, so TearDown never finishes a server it
    // did not start. A failed ASSERT in SetUp keeps the test body from running.
    ASSERT_EQ(startServer(host.handle(), kConnMsg, kDataMsg), 1) << "port 6550 stayed taken";
    serverStarted = true;
}

void ServerTest::TearDown() {
    if (serverStarted) mt_finishserver();
}

int ServerTest::nextConnectId() {
    int id = 0;
    // Counts connect messages (low word 1) from the start of the log and stops at the first one
    // past seenConnects_, so each call hands out the next new connection. The id is the high word;
    // when the 5 s wait ends with no new connect, id stays 0.
    host.waitFor([&](const std::vector<Msg>& log) {
        std::size_t n = 0;
        for (const auto& m : log) {
            if (m.msg != kConnMsg || m.lo() != 1) continue;
            if (++n > seenConnects_) {
                seenConnects_ = n;
                id = m.hi();
                return true;
            }
        }
        return false;
    });
    return id;
}

std::unique_ptr<FakeTerminal> ServerTest::connectTerminal(uint8_t model, int* id) {
    auto t = std::make_unique<FakeTerminal>();
    *id = 0;
    if (!t->connected() || !t->identify(model)) return t;
    *id = nextConnectId();
    if (*id != 0) sync(*t, *id);
    return t;
}

std::optional<uint16_t> ServerTest::waitEvent(int id, uint16_t code, int nth, int timeout_ms) {
    std::optional<uint16_t> value;
    host.waitFor(
        [&](const std::vector<Msg>& log) {
            int n = 0;
            for (const auto& m : log)
                if (m.msg == kDataMsg && m.wparam == code && m.lo() == id && ++n == nth) {
                    value = m.hi();
                    return true;
                }
            return false;
        },
        timeout_ms);
    return value;
}

int ServerTest::eventCount(int id, uint16_t code) {
    int n = 0;
    for (const auto& m : host.messages())
        if (m.msg == kDataMsg && m.wparam == code && m.lo() == id) ++n;
    return n;
}

void ServerTest::sync(FakeTerminal& t, int id) {
    // Each call uses a new value, 0x7001 on the first, so a report of an earlier sync cannot
    // satisfy this wait. ASSERT_TRUE here only returns from sync; it does not end the calling
    // test.
    const uint16_t v = ++syncValue_;
    t.send(2, le16(v));
    const bool seen = host.waitFor([&](const std::vector<Msg>& log) {
        for (const auto& m : log)
            if (m.msg == kDataMsg && m.wparam == 2 && m.lo() == id && m.hi() == v) return true;
        return false;
    });
    ASSERT_TRUE(seen) << "the server did not report the sync frame of terminal " << id;
}

int ServerTest::disconnectCount(int id) {
    int n = 0;
    for (const auto& m : host.messages())
        if (m.msg == kConnMsg && m.lo() == 0 && m.hi() == id) ++n;
    return n;
}

bool ServerTest::waitDisconnect(int id, int n, int timeout_ms) {
    return host.waitFor(
        [&](const std::vector<Msg>& log) {
            int seen = 0;
            for (const auto& m : log)
                if (m.msg == kConnMsg && m.lo() == 0 && m.hi() == id) ++seen;
            return seen >= n;
        },
        timeout_ms);
}

} // namespace tltest
