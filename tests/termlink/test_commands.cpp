// Commands: codes, payloads and results; model features; invalid ids; busy connections.
#include "support.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <sys/socket.h>
#include <thread>

using namespace tltest;

namespace {

// One row of the command table: the call under test, the frame code it must send and the exact
// payload the terminal must receive.
struct Command {
    const char* what;
    std::function<int(int)> call;
    uint16_t code;
    Bytes payload;
};

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// 50 characters, longer than the 41-byte text field of dispstr and seteditstring, so those rows
// check truncation.
const std::string k50 = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
// kTable fills the whole 512-byte payload of programkbd.
const Bytes kTable = filled(512, 3);
const Bytes kData = filled(300, 9);
const Bytes kCfg = filled(16, 0x40);
const Bytes kExCfg = filled(24, 0x60);
// A serial configuration block starts with its port byte.
const Bytes kSerCfg = cat({{0}, filled(11, 0x20)}); // port 0

// Rows for the same function mark its edges. dispstr truncates to 41 bytes, pads short text with
// zeros and sends 41 zeros for null. dispch and gotoxy keep only the low byte of wider arguments
// (0x141 becomes 0x41, 0x104 becomes 4). sendbinserial sends 256 data bytes plus the length's low
// byte, so 300 gives 44, while sendbinprn sends 255 bytes plus its length.
std::vector<Command> allCommands() {
    const std::string field41 = k50.substr(0, 41);
    return {
        {"dispstr, 50 characters", [](int id) { return mt_dispstr(id, k50.c_str()); }, 51,
         text(k50.substr(0, 41))},
        {"dispstr, 3 characters", [](int id) { return mt_dispstr(id, "abc"); }, 51,
         cat({text("abc"), Bytes(38, 0)})},
        {"dispstr, null", [](int id) { return mt_dispstr(id, nullptr); }, 51, Bytes(41, 0)},
        {"dispch", [](int id) { return mt_dispch(id, 0x141); }, 53, {0x41}},
        {"dispclrln", [](int id) { return mt_dispclrln(id, 2); }, 55, {2}},
        {"gotoxy", [](int id) { return mt_gotoxy(id, 3, 0x104); }, 41, {3, 4}},
        {"gotoxyref", [](int id) { return mt_gotoxyref(id, 5, 6); }, 43, {5, 6}},
        {"backspace", mt_backspace, 33, {}},
        {"carret", mt_carret, 35, {}},
        {"linefeed", mt_linefeed, 37, {}},
        {"formfeed", mt_formfeed, 39, {}},
        {"seteditstring", [field41](int id) { return mt_seteditstring(id, field41.data(), 0x11223344, -1); },
         47, cat({text(field41), le32(0x11223344), le32(0xFFFFFFFF)})},
        {"seteditstring, null text", [](int id) { return mt_seteditstring(id, nullptr, 1, 2); }, 47,
         cat({Bytes(41, 0), le32(1), le32(2)})},
        {"reqeditstring", mt_reqeditstring, 49, {}},
        {"setenablekey", [](int id) { return mt_setenablekey(id, 0x01020304); }, 15, le32(0x01020304)},
        {"getenablekey", mt_getenablekey, 17, {}},
        {"setcapslock", [](int id) { return mt_setcapslock(id, 1); }, 21, le32(1)},
        {"getcapslock", mt_getcapslock, 23, {}},
        {"setnumlock", [](int id) { return mt_setnumlock(id, 0); }, 25, le32(0)},
        {"getnumlock", mt_getnumlock, 27, {}},
        {"programkbd", [](int id) { return mt_programkbd(id, kTable.data()); }, 31, kTable},
        {"reset", mt_reset, 19, {}},
        {"setbeep", [](int id) { return mt_setbeep(id, 7); }, 93, le32(7)},
        {"setbeepkey", [](int id) { return mt_setbeepkey(id, 300); }, 95, le32(300)},
        {"setenableserial",
         [](int id) { return mt_setenableserial(id, 0, static_cast<int32_t>(0xA0B0C0D0)); }, 57,
         cat({{0}, le32(0xA0B0C0D0)})},
        {"getenableserial", [](int id) { return mt_getenableserial(id, 0); }, 59, {0}},
        {"sendbinserial", [](int id) { return mt_sendbinserial(id, 0, kData.data(), 300); }, 63,
         cat({{0}, Bytes(kData.begin(), kData.begin() + 256), {300 & 0xFF}})},
        {"sendbinserial, null data", [](int id) { return mt_sendbinserial(id, 0, nullptr, 5); }, 63,
         cat({{0}, Bytes(256, 0), {5}})},
        {"reqconfigserial", [](int id) { return mt_reqconfigserial(id, 0); }, 67, {0}},
        {"sendconfigserial",
         [](int id) {
             return mt_sendconfigserial(id, reinterpret_cast<const mt_serialconfig*>(kSerCfg.data()));
         },
         65, kSerCfg},
        {"settermserial", [](int id) { return mt_settermserial(id, 0, 0x1FF, 0x01020304); }, 97,
         cat({{0, 0xFF}, le32(0x01020304)})},
        {"reqconfig", mt_reqconfig, 7, {}},
        {"sendconfig",
         [](int id) { return mt_sendconfig(id, reinterpret_cast<const mt_config*>(kCfg.data())); }, 5, kCfg},
        {"reqexconfig", mt_reqexconfig, 83, {}},
        {"sendexconfig",
         [](int id) { return mt_sendexconfig(id, reinterpret_cast<const mt_exconfig*>(kExCfg.data())); }, 81,
         kExCfg},
        {"sendsetcard", [](int id) { return mt_sendsetcard(id, 9); }, 9, le32(9)},
        {"reqgetcard", mt_reqgetcard, 11, {}},
        {"sendinitprn", mt_sendinitprn, 69, {}},
        {"reqgetstatusprn", mt_reqgetstatusprn, 71, {}},
        {"sendbinprn", [](int id) { return mt_sendbinprn(id, kData.data(), 10); }, 73,
         cat({Bytes(kData.begin(), kData.begin() + 255), {10}})},
        {"sendbinprn, null data", [](int id) { return mt_sendbinprn(id, nullptr, 0); }, 73, Bytes(256, 0)},
        {"restart", mt_restart, 89, {0xD8, 0xB1, 0x27, 0x4E}},
        {"ftpmode", mt_ftpmode, 91, {}},
        {"sendlive", mt_sendlive, 1, {}},
    };
}

} // namespace

// Each call must return the payload size plus the 4-byte header. The next frame the terminal reads
// must carry exactly that code and payload, in table order.
TEST_F(ServerTest, EveryCommandSendsItsCodeAndPayloadAndGivesTheBytesSent) {
    int id = 0;
    auto t = connectTerminal(9, &id); // a model with beeper, card reader and printer
    for (const auto& c : allCommands()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(id), static_cast<int>(c.payload.size() + 4));
        const auto f = t->read();
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->code, c.code);
        EXPECT_EQ(f->payload, c.payload);
    }
}

// After each call a keep-alive is sent. When the call was refused, the first frame read must be
// that probe. When it was allowed, the command frame comes first and the probe second. The
// expected sizes are payload plus 4: 262 for sendbinserial (1 + 256 + 1 + 4), 8 for setbeep and 10
// for settermserial (2 + 4 + 4).
TEST_F(ServerTest, ACommandForAFeatureTheModelLacksGivesMinusOneAndSendsNothing) {
    const Bytes port1Cfg = cat({{1}, Bytes(11, 0)});
    const Bytes buf(512, 0);
    struct Case {
        uint8_t model;
        const char* what;
        std::function<int(int)> call;
        int expected; // -1, or the bytes of a command the model does have
    };
    const Case cases[] = {
        {1, "setbeep", [](int id) { return mt_setbeep(id, 1); }, -1},
        {1, "setbeepkey", [](int id) { return mt_setbeepkey(id, 1); }, -1},
        {1, "sendbinserial on port 2", [&](int id) { return mt_sendbinserial(id, 2, buf.data(), 1); }, -1},
        {1, "setenableserial on port 0x102", [](int id) { return mt_setenableserial(id, 0x102, 1); }, -1},
        {1, "sendbinserial on port 1", [&](int id) { return mt_sendbinserial(id, 1, buf.data(), 1); }, 262},
        {2, "setbeep", [](int id) { return mt_setbeep(id, 1); }, 8},
        {2, "sendsetcard", [](int id) { return mt_sendsetcard(id, 1); }, -1},
        {2, "reqgetcard", mt_reqgetcard, -1},
        {2, "getcardbuf", [&](int id) { return mt_getcardbuf(id, (mt_carddata*)buf.data()); }, -1},
        {2, "sendinitprn", mt_sendinitprn, -1},
        {2, "reqgetstatusprn", mt_reqgetstatusprn, -1},
        {2, "sendbinprn", [&](int id) { return mt_sendbinprn(id, buf.data(), 1); }, -1},
        {2, "getenableserial on port 1", [](int id) { return mt_getenableserial(id, 1); }, -1},
        {2, "sendconfigserial for port 1",
         [&](int id) { return mt_sendconfigserial(id, (const mt_serialconfig*)port1Cfg.data()); }, -1},
        {3, "sendinitprn", mt_sendinitprn, -1},
        {3, "sendbinprn", [&](int id) { return mt_sendbinprn(id, buf.data(), 1); }, -1},
        {3, "sendbinserial on port 3", [&](int id) { return mt_sendbinserial(id, 3, buf.data(), 1); }, 262},
        {4, "reqconfigserial on port 3", [](int id) { return mt_reqconfigserial(id, 3); }, -1},
        {4, "settermserial on port 3", [](int id) { return mt_settermserial(id, 3, 0, 0); }, -1},
        {4, "reqgetcard", mt_reqgetcard, -1},
        {4, "settermserial on port 2", [](int id) { return mt_settermserial(id, 2, 0, 0); }, 10},
    };
    // One terminal per model, all connected before any case runs, so each model's id stays the
    // same across the whole table.
    std::map<uint8_t, std::pair<int, std::unique_ptr<FakeTerminal>>> terms;
    for (uint8_t model : {1, 2, 3, 4}) {
        int id = 0;
        auto t = connectTerminal(model, &id);
        ASSERT_NE(id, 0);
        terms[model] = {id, std::move(t)};
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << int(c.model) << ", " << c.what);
        auto& [id, t] = terms[c.model];
        // -1 means nothing was sent. A positive expectation marks a row where the model does have
        // the feature, such as port 1 on model 1.
        EXPECT_EQ(c.call(id), c.expected);
        // A code 1 frame with no payload, so 4 bytes. It marks the end of whatever the case sent.
        ASSERT_EQ(mt_sendlive(id), 4);
        auto f = t->read();
        ASSERT_TRUE(f.has_value());
        if (c.expected > 0) {
            EXPECT_NE(f->code, 1);
            f = t->read();
            ASSERT_TRUE(f.has_value());
        }
        EXPECT_EQ(f->code, 1) << "something was sent before the probe";
    }
}

TEST_F(ServerTest, FeatureQueriesFollowTheModel) {
    struct Case {
        uint8_t model;
        int beep, card;
        int ports[5]; // ports 0 to 4
    };
    // Models 0 and 200 give the same answers: beeper, card reader and port 0 only.
    const Case cases[] = {
        {1, 0, 1, {1, 1, 0, 0, 0}}, {2, 1, 0, {1, 0, 0, 0, 0}}, {3, 1, 1, {1, 1, 1, 1, 0}},
        {4, 1, 0, {1, 1, 1, 0, 0}}, {0, 1, 1, {1, 0, 0, 0, 0}}, {200, 1, 1, {1, 0, 0, 0, 0}},
    };
    // keep holds the terminals so earlier connections stay open while later models connect.
    std::vector<std::unique_ptr<FakeTerminal>> keep;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << int(c.model));
        int id = 0;
        keep.push_back(connectTerminal(c.model, &id));
        ASSERT_NE(id, 0);
        EXPECT_EQ(mt_beepsupport(id), c.beep);
        EXPECT_EQ(mt_cardsupport(id), c.card);
        for (int port = 0; port < 5; ++port)
            EXPECT_EQ(mt_sersupport(id, port), c.ports[port]) << "port " << port;
        // The out-of-range ports -1 and 256 give 0 on every model; -1 is kept for invalid ids.
        EXPECT_EQ(mt_sersupport(id, -1), 0);
        EXPECT_EQ(mt_sersupport(id, 256), 0);
    }
}

TEST_F(ServerTest, AnInvalidOrEmptyIdGivesZeroAndFeatureQueriesGiveMinusOne) {
    int id = 0;
    auto t = connectTerminal(9, &id);
    ASSERT_EQ(id, 1); // slot 2 stays empty
    uint8_t buf[512] = {};
    int32_t port = 0;
    // Negative ids, 0, the empty slot 2 and large values are all treated alike. Every command and
    // getter gives 0, feature queries give -1 and mt_ipfromid gives null.
    for (int bad : {-1, 0, 2, 254, 255, 100000, -65535}) {
        SCOPED_TRACE(testing::Message() << "id " << bad);
        for (const auto& c : allCommands())
            EXPECT_EQ(c.call(bad), 0) << c.what;
        EXPECT_EQ(mt_getkey(bad, buf), 0);
        EXPECT_EQ(mt_getserial(bad, &port, buf), 0);
        EXPECT_EQ(mt_getconfig(bad, (mt_config*)buf), 0);
        EXPECT_EQ(mt_getexconfig(bad, (mt_exconfig*)buf), 0);
        EXPECT_EQ(mt_getconfigserial(bad, (mt_serialconfig*)buf), 0);
        EXPECT_EQ(mt_getcardbuf(bad, (mt_carddata*)buf), 0);
        EXPECT_EQ(mt_geteditstring(bad, (char*)buf), 0);
        EXPECT_EQ(mt_beepsupport(bad), -1);
        EXPECT_EQ(mt_cardsupport(bad), -1);
        EXPECT_EQ(mt_sersupport(bad, 0), -1);
        EXPECT_EQ(mt_ipfromid(bad), nullptr);
    }
    // A null configuration for the valid id also gives 0. silentFor then checks that none of these
    // calls put a frame on the wire.
    EXPECT_EQ(mt_sendconfig(id, nullptr), 0);
    EXPECT_EQ(mt_sendexconfig(id, nullptr), 0);
    EXPECT_EQ(mt_sendconfigserial(id, nullptr), 0);
    EXPECT_TRUE(t->silentFor(200)) << "a frame reached the only terminal";
}

// The terminal never reads, so once its 4096-byte receive buffer and the socket buffers fill, the
// flooding thread blocks inside mt_programkbd. A command from this thread on the same id must then
// give up and return -2.
TEST_F(ServerTest, ACommandWaitingMoreThan10SecondsForAConnectionBusyWithAnotherSenderGivesMinusTwo) {
    auto t = std::make_unique<FakeTerminal>(4096); // a small window, and it stops reading
    ASSERT_TRUE(t->identify(2));
    const int id = nextConnectId();
    ASSERT_EQ(id, 1);
    sync(*t, id);

    std::atomic<int> sent{0};
    std::atomic<bool> stop{false};
    std::thread flooder([&] {
        const Bytes table(512, 0x55);
        for (int i = 0; i < 200000 && !stop; ++i) {
            // Stops on the first non-positive result, so a refused or failed send also ends the
            // flood.
            if (mt_programkbd(id, table.data()) <= 0) break;
            ++sent;
        }
    });
    // Wait (bounded) until the flooding thread stays inside one send.
    int last = -1, still = 0;
    // Ten samples in a row without progress (500 ms) count as blocked. The loop gives up after 600
    // samples, 30 s.
    for (int i = 0; i < 600 && still < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int now = sent.load();
        still = now == last ? still + 1 : 0;
        last = now;
    }
    ASSERT_GE(still, 10) << "the connection never became busy";

    // The flooder is held inside one send on this connection, so this call has to wait for it and
    // times out.
    EXPECT_EQ(mt_setbeep(id, 1), -2);

    stop = true;
    // Drain until the flooder's send completes.
    uint8_t sink[65536];
    // Reads without blocking to drain the socket, so the blocked send can finish and the thread
    // can see stop. A change in sent means that send has returned.
    for (int i = 0; i < 100000 && sent.load() == last; ++i) {
        if (recv(t->fd(), sink, sizeof sink, MSG_DONTWAIT) <= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    flooder.join();
}
