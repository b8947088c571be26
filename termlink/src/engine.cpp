#include "engine.h"
#include "wire.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace termlink {
namespace {

using namespace std::chrono_literals;

enum class Phase { stopped, starting, running, stopping };

// A receive thread and its end mark. Created by the accept thread; joined
// only by the accept thread (when done) or by mt_finishserver.
struct Worker {
    std::thread thread;
    bool done = false; // under Server::workermutex
};

struct Server {
    std::atomic<Phase> phase{Phase::stopped};

    // Set by mt_startserver before any thread starts; constant while running.
    mt_hwnd hwnd = nullptr;
    uint32_t connmsg = 0;
    uint32_t datamsg = 0;
    int listensock = -1;
    std::thread acceptthread;

    // Stop request; the accept thread's pacing waits end early on it.
    std::atomic<bool> stopping{false};
    std::mutex pacemutex;
    std::condition_variable pacecv;

    // The slot table (mt_slots): index = terminal id.
    std::mutex slotmutex;
    TerminalRef slots[kSlotCount];

    std::mutex workermutex;
    std::condition_variable workercv;
    std::list<Worker> workers;
};

Server g;

uint32_t make_lparam(uint32_t high, uint32_t low) {
    return ((high & 0xFFFFu) << 16) | (low & 0xFFFFu);
}

void post_conn(uint32_t addr, int id, bool connected) {
    mt_hwnd w = g.hwnd;
    if (w == nullptr || w->post == nullptr) return;
    w->post(w, g.connmsg, addr, static_cast<intptr_t>(make_lparam(id, connected ? 1 : 0)));
}

void report(int id, uint16_t code, uint16_t value) {
    mt_hwnd w = g.hwnd;
    if (w == nullptr || w->send == nullptr) return;
    w->send(w, g.datamsg, code, static_cast<intptr_t>(make_lparam(value, id)));
}

bool slot_holds(int id, const mt_terminal* t) {
    std::lock_guard lk(g.slotmutex);
    return g.slots[id].get() == t;
}

// Joins the receive threads that have ended.
void reap_workers() {
    std::list<Worker> finished;
    {
        std::lock_guard lk(g.workermutex);
        for (auto it = g.workers.begin(); it != g.workers.end();) {
            auto next = std::next(it);
            if (it->done) finished.splice(finished.end(), g.workers, it);
            it = next;
        }
    }
    for (auto& w : finished)
        w.thread.join();
}

// Waits ms unless a stop is requested; true when stopping.
bool pace(std::chrono::milliseconds ms) {
    std::unique_lock lk(g.pacemutex);
    return g.pacecv.wait_for(lk, ms, [] { return g.stopping.load(); });
}

// mt_newterminal: slot, record, receive thread, connect message. 1 or 0.
int mt_newterminal(int sock, const sockaddr_in& peer) {
    char ip[16] = {};
    if (::inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip) == nullptr) std::strcpy(ip, "0.0.0.0");
    // The identification request goes out while no one else knows the
    // connection, so it is the first frame the terminal receives whatever the
    // host sends once it hears of it. The result is not checked: a dead
    // connection fails the identification.
    mt_sendframe(sock, nullptr, 0, kIdentify);
    TerminalRef t;
    const int id = mt_placeterminal(sock, ip, &t);
    if (id == 0) return 0;
    // Posted before the receive thread starts: a terminal that drops at once
    // must not have its disconnect message queued ahead of its connect message.
    post_conn(peer.sin_addr.s_addr, id, true);
    bool started = false;
    {
        std::lock_guard lk(g.workermutex);
        try {
            Worker& w = g.workers.emplace_back();
            try {
                w.thread = std::thread([id, t, &w] {
                    mt_termthread(id, t);
                    std::lock_guard done_lk(g.workermutex);
                    w.done = true;
                    g.workercv.notify_all();
                });
                started = true;
            } catch (...) {
                g.workers.pop_back();
            }
        } catch (...) {
        }
    }
    if (!started) {
        {
            std::lock_guard lk(g.slotmutex);
            g.slots[id].reset(); // the record's destructor closes the connection
        }
        post_conn(peer.sin_addr.s_addr, id, false);
        return 0;
    }
    return 1;
}

// mt_acceptthread: paced accept loop; ends when the server stops.
void mt_acceptthread() {
    while (!g.stopping.load()) {
        if (pace(500ms)) break;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        int s;
        do {
            s = ::accept4(g.listensock, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        } while (s < 0 && errno == EINTR && !g.stopping.load());
        if (s < 0) {
            if (g.stopping.load() || errno == EBADF || errno == EINVAL || errno == ENOTSOCK) break;
            continue; // a transient failure (aborted connection, out of descriptors): keep serving
        }
        if (pace(100ms)) {
            ::close(s);
            break;
        }
        reap_workers();
        const int one = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        mt_newterminal(s, peer);
    }
}

// Identification (the request was sent when the connection was accepted):
// expect code 4 with the 2-byte type word.
bool handshake(mt_terminal& t) {
    uint16_t len = 0;
    if (mt_recvheader(t.sock, &len) != kIdentity || len != 2) return false;
    uint8_t word[2];
    if (mt_readexact(t.sock, word, 2, kReceiveWaitMs) != ReadResult::ok) return false;
    t.type.store(get_u16(word));
    return true;
}

template <typename F> void locked(AtomicLock& l, F&& f) {
    std::lock_guard lk(l);
    f();
}

} // namespace

mt_terminal::~mt_terminal() {
    if (sock >= 0) ::close(sock);
}

TerminalRef mt_lookup(int id) noexcept {
    if (id < 1 || id > kMaxId) return nullptr;
    std::lock_guard lk(g.slotmutex);
    return g.slots[id];
}

int mt_guardedsend(mt_terminal& t, uint16_t code, const void* payload, uint16_t length) noexcept {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    int spins = 0;
    while (t.sendbusy.load(std::memory_order_relaxed) ||
           t.sendbusy.exchange(true, std::memory_order_acquire)) {
        if (clock::now() - start >= 10000ms) return -2;
        if (++spins < 100)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(200us);
    }
    const int r = mt_sendframe(t.sock, payload, length, code);
    t.sendbusy.store(false, std::memory_order_release);
    return r;
}

void mt_sethost(mt_hwnd hwnd, uint32_t connmsg, uint32_t datamsg) noexcept {
    g.hwnd = hwnd;
    g.connmsg = connmsg;
    g.datamsg = datamsg;
}

int mt_placeterminal(int sock, const char* iptext, TerminalRef* out) noexcept {
    TerminalRef t;
    try {
        t = std::make_shared<mt_terminal>();
    } catch (...) {
        ::close(sock);
        return 0;
    }
    t->sock = sock;
    std::strncpy(t->iptext, iptext, sizeof t->iptext - 1);
    std::lock_guard lk(g.slotmutex);
    for (int id = 1; id <= kMaxId; ++id) {
        if (!g.slots[id]) {
            g.slots[id] = t;
            *out = std::move(t);
            return id;
        }
    }
    return 0; // every slot taken: t's destructor closes sock
}

void mt_handleframe(int id, mt_terminal& t, uint16_t code, const uint8_t* p, uint16_t n) noexcept {
    switch (code) {
    case 2:
    case 10:
    case 16:
    case 22:
    case 26:
    case 32:
    case 34:
    case 36:
    case 38:
    case 40:
    case 42:
    case 44:
    case 46:
    case 48:
    case 52:
    case 54:
    case 56:
    case 58:
    case 64:
    case 66:
    case 89:
    case 91:
    case 94:
    case 96:
    case 98:
    case kEnableSerial:
        report(id, code, n >= 2 ? get_u16(p) : n == 1 ? p[0] : 0);
        return;
    case 12:
    case 18:
    case 24:
    case 28:
    case 50:
    case 70:
    case 72:
    case 74:
        report(id, code, n >= 1 ? p[0] : 0);
        return;
    case kConfig:
        if (n < sizeof(mt_config)) return;
        locked(t.termcfglock, [&] {
            std::memcpy(t.termcfg, p, sizeof t.termcfg);
            t.termcfgnew = 1;
        });
        report(id, code, 0);
        return;
    case kCardData:
        if (n < sizeof(mt_carddata)) return;
        locked(t.cardlock, [&] {
            std::memcpy(t.card, p, sizeof t.card);
            t.cardnew = 1;
        });
        report(id, code, 0);
        mt_guardedsend(t, kCardAck, nullptr, 0);
        return;
    case kKey:
        if (n < 1) return;
        locked(t.keylock, [&] {
            if (t.keycount < kMaxKeys) t.keys[t.keycount++] = p[0];
        });
        report(id, code, p[0]);
        mt_guardedsend(t, kKeyAck, nullptr, 0);
        return;
    case kEditString:
        if (n < kTextSize + 2) return;
        locked(t.editlock, [&] {
            std::memcpy(t.edittext, p, kTextSize);
            t.editnew = 1;
        });
        report(id, code, get_u16(p + kTextSize));
        mt_guardedsend(t, kEditAck, nullptr, 0);
        return;
    case kSerialInput:
        if (n < kSerialBlockSize + 2) return;
        locked(t.serlock, [&] {
            if (t.sercount >= kMaxSerialBlocks) return;
            const int len = p[kSerialBlockSize + 1];
            uint8_t* block = t.serdata[t.sercount];
            std::memset(block, 0, kSerialBlockSize);
            std::memcpy(block, p + 1, len);
            t.serlen[t.sercount] = len;
            t.serport[t.sercount] = 0;
            ++t.sercount;
        });
        report(id, code, 0);
        mt_guardedsend(t, kSerialAck, nullptr, 0);
        return;
    case kConfigSerial:
        if (n < sizeof(mt_serialconfig)) return;
        locked(t.serconfiglock, [&] {
            std::memcpy(t.serconfig, p, sizeof t.serconfig);
            t.serconfignew = 1;
        });
        report(id, code, 0);
        return;
    case kExConfig:
        if (n < sizeof(mt_exconfig)) return;
        locked(t.exconfiglock, [&] {
            std::memcpy(t.exconfig, p, sizeof t.exconfig);
            t.exconfignew = 1;
        });
        report(id, code, 0);
        return;
    default:
        return; // replies without a report (4, 6, 20, 82) and unknown codes
    }
}

void mt_termthread(int id, const TerminalRef& t) noexcept {
    const uint32_t addr = ::inet_addr(t->iptext);
    if (handshake(*t)) {
        uint8_t payload[kMaxPayload];
        while (!g.stopping.load() && slot_holds(id, t.get())) {
            uint16_t len = 0;
            const int code = mt_recvheader(t->sock, &len);
            if (code == -1) {
                if (mt_guardedsend(*t, kLive, nullptr, 0) <= 0) break;
                continue;
            }
            if (code < 0 || len > kMaxPayload) break;
            if (len > 0 && mt_readexact(t->sock, payload, len, kReceiveWaitMs) != ReadResult::ok) break;
            mt_handleframe(id, *t, static_cast<uint16_t>(code), payload, len);
        }
    }
    // The slot is empty before the host hears of the disconnect, so a host
    // reacting to the message never still finds the terminal.
    {
        std::lock_guard lk(g.slotmutex);
        if (g.slots[id] == t) g.slots[id].reset();
    }
    ::shutdown(t->sock, SHUT_RDWR);
    post_conn(addr, id, false);
}

} // namespace termlink

using namespace termlink;

extern "C" {

MT_API int mt_startserver(mt_hwnd hwnd, uint32_t connmsg, uint32_t datamsg) {
    Phase expected = Phase::stopped;
    if (!g.phase.compare_exchange_strong(expected, Phase::starting)) return 0;
    mt_sethost(hwnd, connmsg, datamsg);
    g.stopping.store(false);
    {
        std::lock_guard lk(g.slotmutex);
        for (auto& s : g.slots)
            s.reset();
    }
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool ok = s >= 0;
    if (ok) {
        const int one = 1;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(kPort);
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        ok = ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
             ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(s, kBacklog) == 0;
    }
    if (ok) {
        g.listensock = s;
        try {
            g.acceptthread = std::thread(mt_acceptthread);
        } catch (...) {
            ok = false;
        }
    }
    if (!ok) {
        if (s >= 0) ::close(s);
        g.listensock = -1;
        g.phase.store(Phase::stopped);
        return 0;
    }
    g.phase.store(Phase::running);
    return 1;
}

MT_API int mt_finishserver(void) {
    Phase expected = Phase::running;
    if (!g.phase.compare_exchange_strong(expected, Phase::stopping)) return -1;
    {
        std::lock_guard lk(g.pacemutex);
        g.stopping.store(true);
    }
    g.pacecv.notify_all();
    // Wakes the accept; the accept thread ends before any connection is shut,
    // so no terminal is set up behind the stop.
    ::shutdown(g.listensock, SHUT_RDWR);
    g.acceptthread.join();
    ::close(g.listensock);
    g.listensock = -1;
    {
        std::lock_guard lk(g.slotmutex);
        for (auto& t : g.slots)
            if (t) ::shutdown(t->sock, SHUT_RDWR);
    }
    // Every receive thread now ends and posts its disconnect. One of them may
    // wait in an event message for this very thread's window: handle those.
    for (;;) {
        reap_workers();
        {
            std::unique_lock lk(g.workermutex);
            if (g.workers.empty()) break;
        }
        if (g.hwnd != nullptr && g.hwnd->handle_sent != nullptr) g.hwnd->handle_sent(g.hwnd);
        std::unique_lock lk(g.workermutex);
        g.workercv.wait_for(lk, 5ms, [] {
            for (auto& w : g.workers)
                if (w.done) return true;
            return false;
        });
    }
    {
        std::lock_guard lk(g.slotmutex);
        for (auto& t : g.slots)
            t.reset();
    }
    g.phase.store(Phase::stopped);
    return 0;
}

} // extern "C"
