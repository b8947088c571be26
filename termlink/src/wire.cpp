/*
 * Moves frames over a terminal's TCP socket. mt_sendframe builds the header and payload in one
 * stack buffer and loops on send until every byte is out. mt_readexact loops on poll and recv
 * until the requested count has arrived, and mt_recvheader uses it to split a 4-byte header into
 * code and length. Each loop retries calls interrupted by EINTR.
 */
#include "wire.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace termlink {

int mt_sendframe(int sock, const void* payload, uint16_t length, uint16_t code) noexcept {
    // Checking length first keeps the copy inside the 516-byte buffer; a null payload with a
    // nonzero length sends that many zero bytes.
    if (length > kMaxPayload) return -1;
    std::array<uint8_t, kHeaderSize + kMaxPayload> buf{};
    put_u16(buf.data(), code);
    put_u16(buf.data() + 2, length);
    if (length > 0 && payload != nullptr) std::memcpy(buf.data() + kHeaderSize, payload, length);
    const std::size_t total = kHeaderSize + length;
    std::size_t sent = 0;
    while (sent < total) {
        // MSG_NOSIGNAL makes a write to a closed peer fail instead of raising SIGPIPE; a return of
        // 0 is also treated as failure, so the loop cannot spin.
        const ssize_t r = ::send(sock, buf.data() + sent, total - sent, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;
        sent += static_cast<std::size_t>(r);
    }
    return static_cast<int>(total);
}

namespace {

// 1 readable (or hung up / failed: the next recv tells), 0 timeout, -1 error.
int wait_readable(int sock, int wait_ms) noexcept {
    using clock = std::chrono::steady_clock;
    // A fixed deadline keeps retries after EINTR from restarting the full wait.
    const auto deadline = clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        pollfd pfd{sock, POLLIN, 0};
        const int r = ::poll(&pfd, 1, left > 0 ? static_cast<int>(left) : 0);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        return r == 0 ? 0 : 1;
    }
}

} // namespace

ReadResult mt_readexact(int sock, void* buf, std::size_t n, int wait_ms) noexcept {
    auto* p = static_cast<uint8_t*>(buf);
    std::size_t got = 0;
    while (got < n) {
        const int w = wait_readable(sock, wait_ms);
        // Silence before the first byte is a plain timeout; silence after part of the bytes counts
        // as closed.
        if (w == 0) return got == 0 ? ReadResult::timeout : ReadResult::closed;
        if (w < 0) return ReadResult::closed;
        const ssize_t r = ::recv(sock, p + got, n - got, 0);
        if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (r <= 0) return ReadResult::closed;
        got += static_cast<std::size_t>(r);
    }
    return ReadResult::ok;
}

int mt_recvheader(int sock, uint16_t* length) noexcept {
    uint8_t h[kHeaderSize];
    switch (mt_readexact(sock, h, sizeof h, kReceiveWaitMs)) {
    case ReadResult::timeout:
        return -1;
    case ReadResult::closed:
        return -2;
    case ReadResult::ok:
        break;
    }
    *length = get_u16(h + 2);
    return get_u16(h);
}

} // namespace termlink
