// libtermlink over loopback with fake terminals on 127.0.0.1:6550. For each
// terminal count (a fresh server each time) it measures:
//   connect     the terminals connecting one after another (the accept loop
//               paces new connections), each checked to receive code 3 first;
//   round trip  command 17 -> terminal reply 18 -> event on the host window,
//               one host thread per terminal, each woken only by its own
//               terminal's reply: trips/s, p50 and p99;
//   keys        key -> host event -> mt_getkey -> acknowledgement, per second
//               through the one host window;
//   display     one-way command frames (mt_dispstr) per second;
//   idle CPU    CPU used by the library's threads and the host window while
//               the terminals stay connected and silent (keep-alive probes
//               only), in % of one core; the fake terminals' threads and the
//               main thread are not counted.
// The last line holds the figures of the largest count:
//   termlink key_events_per_s=... rtt_p99_ms=... idle_cpu_pct=...
// Usage: termlink_bench [counts=8,254] [round trips per terminal=2000]
//                       [keys per terminal=5000] [idle seconds=30]
#include "termlink/hostwin/hostwin.h"
#include "termlink/termlink.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using clk = std::chrono::steady_clock;
constexpr uint32_t kConnMsg = 0x9001, kDataMsg = 0x9002;
constexpr int kMaxTerminals = 254;

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "termlink_bench: %s\n", what.c_str());
    std::fflush(stdout);
    std::_Exit(1); // threads may still be blocked on sockets; the OS closes everything
}

double seconds_since(clk::time_point t0) {
    return std::chrono::duration<double>(clk::now() - t0).count();
}

double cpu_seconds(clockid_t c) {
    timespec ts{};
    clock_gettime(c, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double thread_cpu_seconds(std::thread& t) {
    clockid_t c;
    return pthread_getcpuclockid(t.native_handle(), &c) == 0 ? cpu_seconds(c) : 0.0;
}

// Every terminal holds one descriptor here and one in the library.
void ensure_descriptors(int terminals) {
    const rlim_t need = rlim_t(terminals) * 2 + 64;
    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur >= need) return;
    rl.rlim_cur = std::min(rl.rlim_max, std::max(need, rlim_t(4096)));
    if (setrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur < need)
        die("needs " + std::to_string(need) + " file descriptors; raise ulimit -n");
}

// Reads n bytes; timeout_ms < 0 waits as long as it takes.
bool read_exact(int fd, uint8_t* p, size_t n, int timeout_ms) {
    size_t got = 0;
    while (got < n) {
        pollfd pfd{fd, POLLIN, 0};
        const int pr = poll(&pfd, 1, timeout_ms);
        if (pr < 0 && errno == EINTR) continue;
        if (pr <= 0) return false;
        const ssize_t r = recv(fd, p + got, n - got, 0);
        if (r < 0 && errno == EINTR) continue;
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
    std::copy(payload, payload + n, buf + 4);
    size_t off = 0;
    while (off < 4u + n) {
        const ssize_t r = send(fd, buf + off, 4u + n - off, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return;
        off += size_t(r);
    }
}

// A terminal: answers 17 with 18 and the probe 1 with 2; counts the
// acknowledgements 30 and the display frames 51.
struct Terminal {
    int fd = -1;
    int id = 0;
    std::thread reader;
    std::atomic<long> acks{0}, displays{0}, probes{0};

    // Connects, checks that the first frame is the identification request and
    // answers it.
    bool open() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(6550);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        uint8_t h[4];
        if (!read_exact(fd, h, 4, 5000) || h[0] != 3 || h[1] != 0 || h[2] != 0 || h[3] != 0) return false;
        const uint8_t type[2] = {0, 9};
        send_frame(fd, 4, type, 2);
        reader = std::thread([this] { run(); });
        return true;
    }
    // Blocks on the socket until the server or close_all ends the connection.
    void run() {
        uint8_t h[4], p[512];
        for (;;) {
            if (!read_exact(fd, h, 4, -1)) return;
            const uint16_t code = uint16_t(h[0] | h[1] << 8), n = uint16_t(h[2] | h[3] << 8);
            if (n > sizeof p || (n > 0 && !read_exact(fd, p, n, 5000))) return;
            if (code == 17) {
                const uint8_t v[2] = {1, 0};
                send_frame(fd, 18, v, 2);
            } else if (code == 1) {
                ++probes;
                const uint8_t v[2] = {0, 0};
                send_frame(fd, 2, v, 2);
            } else if (code == 30) {
                ++acks;
            } else if (code == 51) {
                ++displays;
            }
        }
    }
    void close_all() {
        if (fd >= 0) shutdown(fd, SHUT_RDWR);
        if (reader.joinable()) reader.join();
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// The host's side of one terminal's round trips: its own lock and condition,
// so a reply wakes only the thread waiting for it.
struct Waiter {
    std::mutex m;
    std::condition_variable cv;
    long replies = 0;
};

struct Host {
    Waiter waiters[kMaxTerminals + 1];
    std::mutex m; // connected
    std::condition_variable cv;
    std::vector<int> connected;
    std::atomic<long> keys{0};

    void reset() {
        for (auto& w : waiters) {
            std::lock_guard lk(w.m);
            w.replies = 0;
        }
        std::lock_guard lk(m);
        connected.clear();
        keys = 0;
    }

    intptr_t handle(const hostwin::Message& msg) {
        if (msg.msg == kConnMsg && hostwin::loword(msg.lparam) == 1) {
            std::lock_guard lk(m);
            connected.push_back(hostwin::hiword(msg.lparam));
            cv.notify_all(); // only the main thread waits here
        } else if (msg.msg == kDataMsg) {
            const int id = hostwin::loword(msg.lparam);
            if (msg.wparam == 18 && id >= 1 && id <= kMaxTerminals) {
                Waiter& w = waiters[id];
                {
                    std::lock_guard lk(w.m);
                    ++w.replies;
                }
                w.cv.notify_one();
            } else if (msg.wparam == 29) {
                uint8_t k;
                while (mt_getkey(id, &k) == 1)
                    ++keys;
            }
        }
        return 0;
    }
};

struct Figures {
    int terminals = 0;
    double key_events_per_s = 0, rtt_p50_ms = 0, rtt_p99_ms = 0, idle_cpu_pct = 0;
};

double percentile_ms(const std::vector<double>& sorted_us, double q) {
    if (sorted_us.empty()) return 0;
    const size_t i = std::min(sorted_us.size() - 1, size_t(q * double(sorted_us.size())));
    return sorted_us[i] / 1000.0;
}

// Waits (bounded) until sum() reaches want; true when it did.
template <typename F> bool wait_total(long want, F&& sum) {
    for (int i = 0; i < 30000; ++i) {
        if (sum() >= want) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return sum() >= want;
}

Figures run(Host& host, hostwin::Window& window, int terminals, long trips, long keys, int idle_seconds) {
    Figures fig;
    fig.terminals = terminals;
    host.reset();
    bool listening = false;
    for (int i = 0; i < 240 && !listening; ++i) { // another run may hold the fixed port for a while
        listening = mt_startserver(window.handle(), kConnMsg, kDataMsg) == 1;
        if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (!listening) die("cannot listen on port 6550");
    std::printf("== %d terminals\n", terminals);
    std::fflush(stdout);

    // Connect, one after another.
    std::vector<std::unique_ptr<Terminal>> terms;
    const auto tc = clk::now();
    for (int i = 0; i < terminals; ++i) {
        auto t = std::make_unique<Terminal>();
        if (!t->open())
            die("terminal " + std::to_string(i + 1) + " could not connect or did not receive code 3 first");
        std::unique_lock lk(host.m);
        if (!host.cv.wait_for(lk, std::chrono::seconds(5), [&] { return int(host.connected.size()) > i; }))
            die("no connect message for terminal " + std::to_string(i + 1));
        t->id = host.connected[size_t(i)];
        terms.push_back(std::move(t));
    }
    const double connect_s = seconds_since(tc);
    std::printf("connect: %d terminals in %.2f s, %.0f ms each (the accept loop paces connections)\n",
                terminals, connect_s, connect_s * 1e3 / terminals);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // Round trips: one host thread per terminal.
    {
        std::vector<std::vector<double>> lat(static_cast<size_t>(terminals));
        std::atomic<long> failed{0};
        std::vector<std::thread> senders;
        const auto t0 = clk::now();
        for (int i = 0; i < terminals; ++i)
            senders.emplace_back([&, i, id = terms[size_t(i)]->id] {
                Waiter& w = host.waiters[id];
                auto& mine = lat[size_t(i)];
                mine.reserve(size_t(trips));
                for (long n = 0; n < trips; ++n) {
                    const auto s = clk::now();
                    if (mt_getenablekey(id) != 4) {
                        ++failed;
                        return;
                    }
                    std::unique_lock lk(w.m);
                    if (!w.cv.wait_for(lk, std::chrono::seconds(5), [&] { return w.replies > n; })) {
                        ++failed;
                        return;
                    }
                    lk.unlock();
                    mine.push_back(std::chrono::duration<double, std::micro>(clk::now() - s).count());
                }
            });
        for (auto& s : senders)
            s.join();
        const double secs = seconds_since(t0);
        std::vector<double> all;
        for (auto& v : lat)
            all.insert(all.end(), v.begin(), v.end());
        std::sort(all.begin(), all.end());
        fig.rtt_p50_ms = percentile_ms(all, 0.50);
        fig.rtt_p99_ms = percentile_ms(all, 0.99);
        std::printf("round trips (command 17 -> reply 18 -> host event): %.0f/s, p50 %.3f ms, p99 %.3f ms, "
                    "%zu trips%s\n",
                    double(all.size()) / secs, fig.rtt_p50_ms, fig.rtt_p99_ms, all.size(),
                    failed ? " (SOME FAILED)" : "");
        std::fflush(stdout);
    }

    // Key events: every terminal types at once; the host fetches each key.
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
        const bool all = wait_total(keys * terminals, [&] {
            long acked = 0;
            for (auto& t : terms)
                acked += t->acks;
            return acked;
        });
        const double secs = seconds_since(t0);
        fig.key_events_per_s = double(host.keys.load()) / secs;
        std::printf("key events (key -> host event -> mt_getkey -> ack): %.0f/s, %ld keys fetched%s\n",
                    fig.key_events_per_s, host.keys.load(), all ? "" : " (NOT ALL ACKNOWLEDGED)");
        std::fflush(stdout);
    }

    // One-way commands: mt_dispstr from one host thread per terminal.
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
        const bool all = wait_total(n * terminals, [&] {
            long got = 0;
            for (auto& t : terms)
                got += t->displays;
            return got;
        });
        std::printf("display commands (45-byte frames, received by the terminals): %.0f/s%s\n",
                    double(n * terminals) / seconds_since(t0), all ? "" : " (NOT ALL RECEIVED)");
        std::fflush(stdout);
    }

    // Idle: the library's threads and the host window, without the fake
    // terminals' readers and this thread.
    if (idle_seconds > 0) {
        long probes0 = 0;
        for (auto& t : terms)
            probes0 += t->probes;
        auto others = [&] {
            double s = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
            for (auto& t : terms)
                s += thread_cpu_seconds(t->reader);
            return s;
        };
        const double p0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID), o0 = others();
        const auto t0 = clk::now();
        std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
        const double p1 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID), o1 = others();
        const double wall = seconds_since(t0);
        long probes = -probes0;
        for (auto& t : terms)
            probes += t->probes;
        fig.idle_cpu_pct = std::max(0.0, (p1 - p0) - (o1 - o0)) / wall * 100.0;
        std::printf(
            "idle with %d terminals connected: %.3f %% of one core over %.0f s (%ld keep-alive probes "
            "answered)\n",
            terminals, fig.idle_cpu_pct, wall, probes);
        std::fflush(stdout);
    }

    const auto ts = clk::now();
    mt_finishserver();
    std::printf("stop with %d terminals connected: %.1f ms\n", terminals, seconds_since(ts) * 1e3);
    std::fflush(stdout);
    for (auto& t : terms)
        t->close_all();
    return fig;
}

std::vector<int> parse_counts(const char* text) {
    std::vector<int> counts;
    std::string s(text);
    size_t pos = 0;
    while (pos <= s.size()) {
        const size_t comma = s.find(',', pos);
        const std::string part = s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        const int n = std::atoi(part.c_str());
        if (n < 1 || n > kMaxTerminals) die("terminal counts must be 1 to 254: " + part);
        counts.push_back(n);
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return counts;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<int> counts = parse_counts(argc > 1 ? argv[1] : "8,254");
    const long trips = argc > 2 ? std::atol(argv[2]) : 2000;
    const long keys = argc > 3 ? std::atol(argv[3]) : 5000;
    const int idle_seconds = argc > 4 ? std::atoi(argv[4]) : 30;
    ensure_descriptors(*std::max_element(counts.begin(), counts.end()));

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

    Figures headline;
    for (int n : counts) {
        const Figures f = run(host, *window, n, trips, keys, idle_seconds);
        if (f.terminals >= headline.terminals) headline = f;
    }
    window->quit();
    windowThread.join();
    std::printf("termlink key_events_per_s=%.0f rtt_p99_ms=%.3f idle_cpu_pct=%.3f\n",
                headline.key_events_per_s, headline.rtt_p99_ms, headline.idle_cpu_pct);
    return 0;
}
