// Connections: ids, identification, addresses, start and stop.
#include "support.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace tltest;

namespace {
const uint32_t kLoopback = inet_addr("127.0.0.1"); // network byte order
}

// Ids come back through connectTerminal's out-parameter; t1 leaving while t2 still holds 2 must
// free id 1 for t3, so a new terminal takes the lowest free id rather than the next number.
TEST_F(ServerTest, TheFirstTerminalGetsIdOneAndAnIdIsGivenOutAgainAfterItsTerminalLeft) {
    int id1 = 0, id2 = 0, id3 = 0;
    auto t1 = connectTerminal(2, &id1);
    auto t2 = connectTerminal(2, &id2);
    EXPECT_EQ(id1, 1);
    EXPECT_EQ(id2, 2);

    // The first connect message in the host's log must be t1's, since it connected first; its
    // address word is the loopback address in network byte order.
    const auto conns = host.messages();
    const auto first =
        std::find_if(conns.begin(), conns.end(), [](const Msg& m) { return m.msg == kConnMsg; });
    ASSERT_NE(first, conns.end());
    EXPECT_EQ(first->wparam, kLoopback);
    EXPECT_EQ(first->lparam, 0x00010001); // id in the high word, 1 in the low word

    t1->close();
    ASSERT_TRUE(waitDisconnect(1));
    // Only t1 has left, so every message with low word 0 belongs to id 1: (1 << 16) | 0 gives
    // 0x00010000.
    for (const auto& m : host.messages())
        if (m.msg == kConnMsg && m.lo() == 0) {
            EXPECT_EQ(m.wparam, kLoopback);
            EXPECT_EQ(m.lparam, 0x00010000);
        }
    // An empty slot gives null, and once t3 takes id 1 the same call returns its dotted address
    // again.
    EXPECT_EQ(mt_ipfromid(1), nullptr);

    auto t3 = connectTerminal(2, &id3);
    EXPECT_EQ(id3, 1);
    ASSERT_NE(mt_ipfromid(1), nullptr);
    EXPECT_STREQ(mt_ipfromid(1), "127.0.0.1");
}

// Each case uses a bare FakeTerminal so the answer to the server's identification request (code 3,
// no payload) can be broken on purpose; the answer accepted in the next test is code 4 with two
// payload bytes.
TEST_F(ServerTest, ATerminalThatDoesNotIdentifyProperlyIsDisconnectedAndOthersAreStillServed) {
    struct Case {
        const char* what;
        Bytes answer; // empty: the terminal closes instead
    };
    const Case cases[] = {
        {"code 4 with length 3", cat({le16(4), le16(3), {0, 2, 0}})},
        {"code 4 with length 1", cat({le16(4), le16(1), {2}})},
        {"code 2 with length 2", cat({le16(2), le16(2), {0, 2}})},
        {"closes before answering", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTerminal t;
        ASSERT_TRUE(t.connected());
        auto ask = t.read();
        ASSERT_TRUE(ask.has_value());
        EXPECT_EQ(ask->code, 3);
        EXPECT_TRUE(ask->payload.empty());
        // Each failed terminal frees its slot, so every case gets id 1 again.
        const int id = nextConnectId();
        ASSERT_EQ(id, 1);
        // The count is read first so waitDisconnect waits for this case's disconnect of the reused
        // id, not an earlier case's.
        const int before = disconnectCount(id);
        if (c.answer.empty()) {
            t.close();
        } else {
            t.sendRaw(c.answer);
            EXPECT_TRUE(t.closedByServer());
        }
        EXPECT_TRUE(waitDisconnect(id, before + 1));
        EXPECT_EQ(mt_ipfromid(id), nullptr);
    }
    // Even a terminal that drops at once is announced before it is gone.
    bool connected = false;
    // Connect (low word 1) and disconnect messages must alternate, starting with a connect, across
    // every terminal that came and went above.
    for (const auto& m : host.messages()) {
        if (m.msg != kConnMsg) continue;
        EXPECT_NE(m.lo() == 1, connected) << "connect and disconnect messages out of order";
        connected = m.lo() == 1;
    }
    int id = 0;
    // After the broken terminals, one that identifies properly still gets id 1 and is served:
    // mt_sersupport(id, 2) gives 1 for it.
    auto good = connectTerminal(4, &id);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(mt_sersupport(id, 2), 1);
}

TEST_F(ServerTest, TheIdentificationRequestComesFirstEvenWhenTheConnectHandlerDrivesTheTerminalAtOnce) {
    // A host that writes to the display and sets the beeper as soon as it
    // hears of a terminal, as hosts commonly do.
    std::vector<int> dispResults, beepResults; // written on the window thread
    // The handler runs on the window thread when the connect message arrives, before the terminal
    // has answered the identification request; its results are read only after the final
    // runOnWindow.
    host.onConn([&](const Msg& m) {
        if (m.lo() != 1) return;
        dispResults.push_back(mt_dispstr(m.hi(), "bem-vindo"));
        beepResults.push_back(mt_setbeep(m.hi(), 3));
    });
    // Each of the 20 rounds repeats the connect-and-drive sequence, so the ordering is checked
    // many times.
    constexpr int kConnections = 20;
    for (int i = 0; i < kConnections; ++i) {
        SCOPED_TRACE("connection " + std::to_string(i + 1));
        FakeTerminal t;
        ASSERT_TRUE(t.connected());
        const auto first = t.read();
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->code, 3);
        EXPECT_TRUE(first->payload.empty());
        const int id = nextConnectId(); // the connect handler has run
        ASSERT_EQ(id, 1);
        // Both commands went out before the terminal told its model: the
        // beeper command reaches even a model-1 terminal.
        const auto disp = t.readSkippingProbes();
        ASSERT_TRUE(disp.has_value());
        EXPECT_EQ(disp->code, 51);
        ASSERT_EQ(disp->payload.size(), 41u);
        // The display text is compared with its terminating zero: nine letters plus a NUL are the
        // first 10 of the 41 payload bytes.
        EXPECT_EQ(std::string(disp->payload.begin(), disp->payload.begin() + 10),
                  std::string("bem-vindo\0", 10));
        const auto beep = t.readSkippingProbes();
        ASSERT_TRUE(beep.has_value());
        EXPECT_EQ(beep->code, 93);
        // Only now does the terminal report model 1; after sync the server knows it, so mt_setbeep
        // refuses with -1, while the connect handler's earlier call got 8.
        t.send(4, {0, 1});
        sync(t, id);
        EXPECT_EQ(mt_setbeep(id, 3), -1); // model 1 known now
        t.close();
        // Id 1 is reused on every pass, so its disconnect count is i + 1 after round i.
        ASSERT_TRUE(waitDisconnect(id, i + 1));
    }
    host.runOnWindow([] {}); // every handler has returned
    // Every handler call must have got the same results, 45 and 8, while the terminal's model was
    // still unknown.
    EXPECT_EQ(dispResults, std::vector<int>(kConnections, 45));
    EXPECT_EQ(beepResults, std::vector<int>(kConnections, 8));
}

TEST_F(ServerTest, StoppingWithTerminalsConnectedPostsEveryDisconnectAndEmptiesEverySlot) {
    std::unique_ptr<FakeTerminal> terms[3];
    for (int i = 0; i < 3; ++i) {
        int id = 0;
        terms[i] = connectTerminal(3, &id);
        ASSERT_EQ(id, i + 1);
    }
    // Stopping a running server gives 0, and each terminal must see the server close its
    // connection.
    EXPECT_EQ(mt_finishserver(), 0);
    // serverStarted is kept in step with each stop and restart in this test.
    serverStarted = false;
    for (auto& t : terms)
        EXPECT_TRUE(t->closedByServer());
    for (int id = 1; id <= 3; ++id)
        EXPECT_TRUE(waitDisconnect(id)) << "id " << id;
    // Filling the list with 0xAA first shows any element mt_connectlist leaves unwritten; all 255
    // must be zero once every slot is empty.
    uint32_t list[255];
    std::memset(list, 0xAA, sizeof list);
    mt_connectlist(list);
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(list[i], 0u) << "element " << i;
    // With the slot empty, mt_dispch to id 1 gives 0.
    EXPECT_EQ(mt_dispch(1, 'x'), 0);
    EXPECT_EQ(mt_finishserver(), -1); // nothing left to stop

    // The port is free again at once.
    ASSERT_EQ(startServer(host.handle(), kConnMsg, kDataMsg), 1);
    serverStarted = true;
    int id = 0;
    // After the restart ids begin at 1 again.
    auto again = connectTerminal(3, &id);
    EXPECT_EQ(id, 1);
}

TEST_F(ServerTest, StoppingOnTheWindowThreadWhileATerminalEventWaitsForTheWindowCompletes) {
    int id = 0;
    auto t = connectTerminal(2, &id);
    ASSERT_EQ(id, 1);
    // Starting at 1 keeps a stop that never ran from passing as 0.
    int stopResult = 1;
    // Until this lambda returns the window thread cannot handle the key event, so mt_finishserver
    // here must return while the receive thread is still blocked on that event.
    host.runOnWindow([&] {
        t->send(29, {'q'});
        // The receive thread now waits for this thread to handle the key event.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stopResult = mt_finishserver();
    });
    serverStarted = false;
    EXPECT_EQ(stopResult, 0);
    EXPECT_TRUE(waitDisconnect(id));
    EXPECT_EQ(mt_ipfromid(id), nullptr);
}

TEST_F(ServerTest, TheConnectListHoldsTheAddressOfEachConnectedTerminalAtItsId) {
    std::unique_ptr<FakeTerminal> terms[3];
    for (int i = 0; i < 3; ++i) {
        int id = 0;
        terms[i] = connectTerminal(2, &id);
        ASSERT_EQ(id, i + 1);
    }
    terms[1]->close();
    ASSERT_TRUE(waitDisconnect(2));
    uint32_t list[255];
    std::memset(list, 0xAA, sizeof list);
    // mt_connectlist returns its argument; element i holds the address for id i, so with id 2 gone
    // only elements 1 and 3 hold kLoopback, in network byte order, and element 0 stays 0.
    EXPECT_EQ(mt_connectlist(list), list);
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(list[i], (i == 1 || i == 3) ? kLoopback : 0u) << "element " << i;
    EXPECT_EQ(mt_ipfromid(2), nullptr);
    EXPECT_STREQ(mt_ipfromid(3), "127.0.0.1");
}

TEST(Server, StartingWhileRunningOrWithThePortTakenGivesZeroAndStoppingWhenStoppedGivesMinusOne) {
    // No server runs at the start, so a stop gives -1.
    EXPECT_EQ(mt_finishserver(), -1);
    ASSERT_EQ(startServer(nullptr, 1, 2), 1);
    // A second start while running gives 0, and the stop that follows gives 0 because the first
    // server is still running.
    EXPECT_EQ(mt_startserver(nullptr, 1, 2), 0);
    EXPECT_EQ(mt_finishserver(), 0);

    // A listening socket bound to port 6550 on every interface keeps the port busy for the next
    // start.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(6550);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    const int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // If this bind fails, another process holds the port: taken either way.
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        ASSERT_EQ(listen(s, 1), 0);
    }
    // The start fails with 0 and leaves nothing running, so the stop after the socket closes gives
    // -1.
    EXPECT_EQ(mt_startserver(nullptr, 1, 2), 0);
    close(s);
    EXPECT_EQ(mt_finishserver(), -1);
}

TEST(Addresses, ConversionsKeepTheirByteOrderAndRefuseWhatIsNoAddress) {
    EXPECT_EQ(mt_version(), 20);
    // mt_inet_addr gives network byte order, so the bytes in memory read 10, 1, 2, 3 on any host,
    // while mt_inet_addr_inv gives the host-order value 0x0A010203.
    const uint32_t net = mt_inet_addr("10.1.2.3");
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&net);
    EXPECT_EQ((std::vector<uint8_t>(b, b + 4)), (std::vector<uint8_t>{10, 1, 2, 3}));
    EXPECT_EQ(mt_inet_addr_inv("10.1.2.3"), 0x0A010203u);
    EXPECT_STREQ(mt_inet_ntoa(net), "10.1.2.3");
    EXPECT_STREQ(mt_inet_ntoa_inv(0x0A010203u), "10.1.2.3");
    // Out-of-range octets, non-digits, the empty string and null all give 0xFFFFFFFF.
    for (const char* bad : {"300.1.1.1", "a.b.c.d", ""}) {
        EXPECT_EQ(mt_inet_addr(bad), 0xFFFFFFFFu) << bad;
        EXPECT_EQ(mt_inet_addr_inv(bad), 0xFFFFFFFFu) << bad;
    }
    EXPECT_EQ(mt_inet_addr(nullptr), 0xFFFFFFFFu);
}

TEST(Addresses, TheHostIpIsTheFirstAddressOfTheHostName) {
    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    char buf[16];
    // Filling buf with 'x' shows whether mt_gethostip wrote a terminated string into it.
    std::memset(buf, 'x', sizeof buf);
    const char* got = mt_gethostip(buf);
    // If the host name has no IPv4 address, mt_gethostip must give null and leave buf empty.
    if (getaddrinfo(name, nullptr, &hints, &res) != 0 || res == nullptr) {
        EXPECT_EQ(got, nullptr);
        EXPECT_STREQ(buf, "");
        return;
    }
    // The first IPv4 result's address, already in network byte order, must be what mt_gethostip
    // prints into buf, and it must return buf itself.
    const uint32_t first = reinterpret_cast<const sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(res);
    ASSERT_EQ(got, buf);
    EXPECT_STREQ(buf, mt_inet_ntoa(first));
}
