#include "tests/support/link_proxy.h"
#include <QByteArray>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace kolva::test {

namespace {

sockaddr_in address(const QString& host, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    const QByteArray h = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                             ? QByteArray("127.0.0.1")
                             : host.toLatin1();
    if (inet_pton(AF_INET, h.constData(), &a.sin_addr) != 1)
        throw std::runtime_error("LinkProxy: not an IPv4 address: " + h.toStdString());
    return a;
}

bool sendAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

struct Link {
    int client = -1;
    int server = -1;
    QByteArray fromClient; // a client packet not yet whole
    bool dead = false;
};

} // namespace

LinkProxy::LinkProxy(const QString& host, int port) : host_(host), serverPort_(port) {
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("LinkProxy: pipe");
    listen();
    thread_ = std::thread([this] { run(); });
}

LinkProxy::~LinkProxy() {
    stop_ = true;
    const char c = 0;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
    thread_.join();
    if (listener_ >= 0) ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void LinkProxy::listen() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a = address(QStringLiteral("127.0.0.1"), port_);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("LinkProxy: cannot listen");
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listener_ = fd;
}

QString LinkProxy::server() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

void LinkProxy::cutAfterNextCommit(AfterCut after) {
    refuse_ = after == AfterCut::Refuse;
    dropCommit_ = false;
    armed_ = true;
}

void LinkProxy::cutInsteadOfNextCommit() {
    refuse_ = false;
    dropCommit_ = true;
    armed_ = true;
}

void LinkProxy::run() {
    std::vector<Link> links;
    char buffer[16384];
    while (!stop_) {
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Link& l : links) {
            fds.push_back({l.server, POLLIN, 0});
            fds.push_back({l.client, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) {
            [[maybe_unused]] const ssize_t n = ::read(wake_[0], buffer, sizeof buffer);
            if (stop_) break;
            continue;
        }
        if (listener_ >= 0 && (fds[1].revents & POLLIN)) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                const sockaddr_in a = address(host_, serverPort_);
                if (::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
                    const int one = 1;
                    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    links.push_back({client, server, {}, false});
                } else {
                    ::close(server);
                    ::close(client);
                }
            }
        }
        for (size_t i = 0; i < links.size() && 2 + 2 * i + 1 < fds.size(); ++i) {
            Link& l = links[i];
            if (fds[2 + 2 * i].revents) {
                const ssize_t n = ::recv(l.server, buffer, sizeof buffer, 0);
                if (n <= 0 || !sendAll(l.client, buffer, n)) l.dead = true;
            }
            if (l.dead || !fds[2 + 2 * i + 1].revents) continue;
            const ssize_t n = ::recv(l.client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                l.dead = true;
                continue;
            }
            l.fromClient.append(buffer, n);
            // Client packets: 3 bytes of length, 1 of sequence, then the payload.
            while (!l.dead && l.fromClient.size() >= 4) {
                const auto* h = reinterpret_cast<const unsigned char*>(l.fromClient.constData());
                const qsizetype length = h[0] | (h[1] << 8) | (h[2] << 16);
                if (l.fromClient.size() < 4 + length) break;
                const QByteArray packet = l.fromClient.left(4 + length);
                l.fromClient.remove(0, 4 + length);
                // COM_QUERY (3) with the text COMMIT.
                const QByteArray payload = packet.mid(4);
                const bool cut = armed_ && payload.size() == 7 && payload[0] == 3 &&
                                 payload.mid(1).toUpper() == QByteArrayLiteral("COMMIT");
                if (cut && dropCommit_) {
                    armed_ = false;
                    l.dead = true;
                    ++cuts_;
                    break;
                }
                if (!sendAll(l.server, packet.constData(), packet.size())) {
                    l.dead = true;
                    break;
                }
                if (!cut) continue;
                armed_ = false;
                // The server's answer arrives and is dropped with the link.
                pollfd answer{l.server, POLLIN, 0};
                if (::poll(&answer, 1, 10'000) > 0) (void)::recv(l.server, buffer, sizeof buffer, 0);
                l.dead = true;
                ++cuts_;
                if (refuse_ && listener_ >= 0) {
                    ::close(listener_);
                    listener_ = -1;
                }
            }
        }
        for (auto it = links.begin(); it != links.end();) {
            if (!it->dead) {
                ++it;
                continue;
            }
            ::close(it->client);
            ::close(it->server);
            it = links.erase(it);
        }
    }
    for (const Link& l : links) {
        ::close(l.client);
        ::close(l.server);
    }
}

} // namespace kolva::test
