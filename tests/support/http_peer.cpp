#include "tests/support/http_peer.h"
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kolva::test {

HttpPeer::HttpPeer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listenFd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { loop(); });
}

HttpPeer::~HttpPeer() {
    stop_ = true;
    thread_.join();
    ::close(listenFd_);
}

void HttpPeer::reply(int status, const QByteArray& body, const QByteArray& contentType) {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Reply;
    status_ = status;
    body_ = body;
    contentType_ = contentType;
}
void HttpPeer::closeWithoutAnswer() {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Close;
}
void HttpPeer::stall() {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Stall;
}

QList<QByteArray> HttpPeer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void HttpPeer::loop() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++connections_;
        QByteArray request;
        qsizetype need = -1;
        while (!stop_) {
            pollfd q{fd, POLLIN, 0};
            if (::poll(&q, 1, 50) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            request.append(buf, n);
            const qsizetype end = request.indexOf("\r\n\r\n");
            if (need < 0 && end >= 0) {
                qsizetype length = 0;
                for (const QByteArray& line : request.left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                need = end + 4 + length;
            }
            if (need >= 0 && request.size() >= need) break;
        }
        Mode mode;
        QByteArray answer;
        {
            std::lock_guard lock(mutex_);
            requests_.append(request);
            mode = mode_;
            answer = "HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: " + contentType_ +
                     "\r\nContent-Length: " + QByteArray::number(body_.size()) +
                     "\r\nConnection: close\r\n\r\n" + body_;
        }
        if (mode == Mode::Reply) {
            qsizetype done = 0;
            while (done < answer.size()) {
                const ssize_t n =
                    ::send(fd, answer.constData() + done, size_t(answer.size() - done), MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                done += n;
            }
        } else if (mode == Mode::Stall) {
            while (!stop_)
                ::usleep(20000);
        }
        ::close(fd);
    }
}

} // namespace kolva::test
