// Slot table, straight on the library's internals (no network, no port).
#include "engine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using termlink::TerminalRef;

namespace {

bool isOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

struct Pair {
    int library = -1, peer = -1;
    Pair() {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) == 0) {
            library = sv[0];
            peer = sv[1];
        }
    }
    ~Pair() {
        if (peer >= 0) close(peer);
    }
};

} // namespace

TEST(Slots, ANewTerminalTakesTheLowestFreeIdAndOneBeyond254IsClosed) {
    std::vector<Pair> pairs(255);
    std::vector<TerminalRef> refs(255);
    for (int i = 0; i < 254; ++i) {
        ASSERT_EQ(termlink::mt_placeterminal(pairs[i].library, "127.0.0.1", &refs[i]), i + 1);
    }
    EXPECT_NE(mt_ipfromid(254), nullptr);

    const int extra = pairs[254].library;
    TerminalRef none;
    EXPECT_EQ(termlink::mt_placeterminal(extra, "127.0.0.1", &none), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(isOpen(extra)); // closed, not leaked

    // A terminal that ends empties its slot; the next one gets that lowest id.
    // Its receive loop ends at once: the peer closed before identifying.
    close(pairs[4].peer);
    pairs[4].peer = -1;
    termlink::mt_termthread(5, refs[4]);
    EXPECT_EQ(mt_ipfromid(5), nullptr);
    Pair next;
    TerminalRef again;
    EXPECT_EQ(termlink::mt_placeterminal(next.library, "127.0.0.1", &again), 5);

    // The record outlives its slot while someone still holds it; its
    // connection is closed when the last holder lets go.
    const int fd = refs[4]->sock;
    EXPECT_TRUE(isOpen(fd));
    refs[4].reset();
    EXPECT_FALSE(isOpen(fd));

    // Clean up the table for any later test in this binary.
    for (int id = 1; id <= 254; ++id) {
        TerminalRef t = termlink::mt_lookup(id);
        if (!t) continue;
        shutdown(t->sock, SHUT_RDWR);
        termlink::mt_termthread(id, t);
    }
}
