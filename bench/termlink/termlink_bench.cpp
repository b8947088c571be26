// libtermlink over loopback with fake terminals on 127.0.0.1:6550.
// Prints: command round trips per second (command -> terminal reply -> event
// on the host window), key events per second (key -> event -> mt_getkey ->
// acknowledgement) and one-way command frames per second.
// Usage: termlink_bench [terminals=8] [round trips per terminal=2000] [keys per terminal=5000]
#include "termlink/hostwin/hostwin.h"
#include "termlink/termlink.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using clk = std::chrono::steady_clock;
constexpr uint32_t kConnMsg = 0x9001, kDataMsg = 0x9002;

double seconds_since(clk::time_point t0) {
    return std::chrono::duration<double>(clk::now() - t0).count();
}

bool read_exact(int fd, uint8_t* p, size_t n, int timeout_ms) {
    size_t got = 0;
    while (got < n) {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, timeout_ms) <= 0) return false;
        const ssize_t r = recv(fd, p + got, n - got, 0);
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

void send_frame(int fd, uint16_t code, const uint8_t* payload, uint16_t n) {
    uint8_t buf[4 + 512];
    buf[0] = uint8_t(code);
    buf[1] = uint8_t(code >> 8);
    buf[2] = uint8_t(n);
    buf[3] = uint8_t(n >> 8);
    for (uint16_t i = 0; i < n; ++i)
        buf[4 + i] = payload[i];
    size_t off = 0;
    while (off < 4u + n) {
        const ssize_t r = send(fd, buf + off, 4u + n - off, MSG_NOSIGNAL);
        if (r <= 0) return;
        off += size_t(r);
    }
}

// A terminal: answers 17 with 18, counts acknowledgements 30 and frames 51.
struct Terminal {
    int fd = -1;
    int id = 0;
    std::thread reader;
    std::atomic<long> acks{0}, displays{0};
    std::atomic<bool> stop{false};

    bool open() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(6550);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        uint8_t h[4];
        if (!read_exact(fd, h, 4, 5000) || h[0] != 3) return false;
        const uint8_t type[2] = {0, 9};
        send_frame(fd, 4, type, 2);
        reader = std::thread([this] { run(); });
        return true;
    }
    void run() {
        uint8_t h[4], p[512];
        while (!stop) {
            pollfd pfd{fd, POLLIN, 0};
            if (poll(&pfd, 1, 100) <= 0) continue;
            if (!read_exact(fd, h, 4, 5000)) return;
            const uint16_t code = uint16_t(h[0] | h[1] << 8), n = uint16_t(h[2] | h[3] << 8);
            if (n > sizeof p || (n > 0 && !read_exact(fd, p, n, 5000))) return;
            if (code == 17) {
                const uint8_t v[2] = {1, 0};
                send_frame(fd, 18, v, 2);
            } else if (code == 30) {
                ++acks;
            } else if (code == 51) {
                ++displays;
            }
        }
    }
    void close_all() {
        stop = true;
        if (reader.joinable()) reader.join();
        if (fd >= 0) ::close(fd);
    }
};

struct Host {
    std::mutex m;
    std::condition_variable cv;
    std::vector<long> replies = std::vector<long>(255, 0);
    std::vector<int> connected;
    std::atomic<long> keys{0};

    intptr_t handle(const hostwin::Message& msg) {
        if (msg.msg == kConnMsg && hostwin::loword(msg.lparam) == 1) {
            std::lock_guard lk(m);
            connected.push_back(hostwin::hiword(msg.lparam));
            cv.notify_all();
        } else if (msg.msg == kDataMsg) {
            const int id = hostwin::loword(msg.lparam);
            if (msg.wparam == 18) {
                std::lock_guard lk(m);
                ++replies[id];
                cv.notify_all();
            } else if (msg.wparam == 29) {
                uint8_t k;
                while (mt_getkey(id, &k) == 1)
                    ++keys;
            }
        }
        return 0;
    }
};

} // namespace

int main(int argc, char** argv) {
    const int terminals = argc > 1 ? std::atoi(argv[1]) : 8;
    const long trips = argc > 2 ? std::atol(argv[2]) : 2000;
    const long keys = argc > 3 ? std::atol(argv[3]) : 5000;

    Host host;
    hostwin::Window* window = nullptr;
    std::mutex wm;
    std::condition_variable wcv;
    std::thread windowThread([&] {
        hostwin::Window w([&](const hostwin::Message& m) { return host.handle(m); });
        {
            std::lock_guard lk(wm);
            window = &w;
            wcv.notify_all();
        }
        w.run();
        w.dispatchPending();
    });
    {
        std::unique_lock lk(wm);
        wcv.wait(lk, [&] { return window != nullptr; });
    }
    bool listening = false;
    for (int i = 0; i < 240 && !listening; ++i) { // another run may hold the fixed port for a while
        listening = mt_startserver(window->handle(), kConnMsg, kDataMsg) == 1;
        if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (!listening) {
        std::fprintf(stderr, "cannot listen on port 6550\n");
        window->quit();
        windowThread.join();
        return 1;
    }

    std::vector<std::unique_ptr<Terminal>> terms;
    const auto tc = clk::now();
    for (int i = 0; i < terminals; ++i) {
        auto t = std::make_unique<Terminal>();
        if (!t->open()) {
            std::fprintf(stderr, "terminal %d could not connect\n", i);
            return 1;
        }
        std::unique_lock lk(host.m);
        if (!host.cv.wait_for(lk, std::chrono::seconds(5), [&] { return int(host.connected.size()) > i; }))
            return 1;
        t->id = host.connected[size_t(i)];
        terms.push_back(std::move(t));
    }
    std::printf("termlink_bench: %d terminals connected in %.2f s (the accept loop paces connections)\n",
                terminals, seconds_since(tc));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // 1. Round trips: one host thread per terminal, command 17, wait for event 18.
    {
        const auto t0 = clk::now();
        std::vector<std::thread> senders;
        std::atomic<long> failed{0};
        for (auto& t : terms)
            senders.emplace_back([&, id = t->id] {
                for (long i = 0; i < trips; ++i) {
                    if (mt_getenablekey(id) != 4) {
                        ++failed;
                        return;
                    }
                    std::unique_lock lk(host.m);
                    if (!host.cv.wait_for(lk, std::chrono::seconds(5),
                                          [&] { return host.replies[id] > i; })) {
                        ++failed;
                        return;
                    }
                }
            });
        for (auto& s : senders)
            s.join();
        const double s = seconds_since(t0);
        const double total = double(trips) * terminals;
        std::printf(
            "round trips (command 17 -> reply 18 -> host event): %.0f/s over %d terminals, mean %.1f us "
            "each%s\n",
            total / s, terminals, s * 1e6 / double(trips), failed ? " (SOME FAILED)" : "");
    }

    // 2. Key events: every terminal sends its keys at once; the host fetches each key.
    {
        const auto t0 = clk::now();
        std::vector<std::thread> typists;
        for (auto& t : terms)
            typists.emplace_back([&, tp = t.get()] {
                for (long i = 0; i < keys; ++i) {
                    const uint8_t k = uint8_t('a' + i % 26);
                    send_frame(tp->fd, 29, &k, 1);
                }
            });
        for (auto& ty : typists)
            ty.join();
        const long want = keys * terminals;
        bool all = false;
        for (int i = 0; i < 6000 && !all; ++i) {
            long acked = 0;
            for (auto& t : terms)
                acked += t->acks;
            all = acked >= want;
            if (!all) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double s = seconds_since(t0);
        std::printf("key events (key -> host event -> mt_getkey -> ack): %.0f/s, %ld keys fetched%s\n",
                    double(host.keys.load()) / s, host.keys.load(), all ? "" : " (NOT ALL ACKNOWLEDGED)");
    }

    // 3. One-way commands: mt_dispstr from one host thread per terminal.
    {
        const long n = trips * 5;
        const auto t0 = clk::now();
        std::vector<std::thread> senders;
        for (auto& t : terms)
            senders.emplace_back([&, id = t->id] {
                for (long i = 0; i < n; ++i)
                    mt_dispstr(id, "benchmark line");
            });
        for (auto& s : senders)
            s.join();
        bool all = false;
        for (int i = 0; i < 6000 && !all; ++i) {
            long got = 0;
            for (auto& t : terms)
                got += t->displays;
            all = got >= n * terminals;
            if (!all) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double s = seconds_since(t0);
        std::printf("display commands (45-byte frames, received by the terminals): %.0f/s%s\n",
                    double(n * terminals) / s, all ? "" : " (NOT ALL RECEIVED)");
    }

    const auto ts = clk::now();
    mt_finishserver();
    std::printf("stop with %d terminals connected: %.1f ms\n", terminals, seconds_since(ts) * 1e3);
    for (auto& t : terms)
        t->close_all();
    window->quit();
    windowThread.join();
    return 0;
}
