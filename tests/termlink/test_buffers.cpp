// What terminals send and the host fetches: key queue, serial stack, records.
#include "support.h"

#include <cstring>
#include <functional>

using namespace tltest;

// Sends 256 keys with code 29. Each key gets a code 30 acknowledgement and a host event, but
// mt_getkey yields only the first 255, oldest first, and then 0, including for a null output.
TEST_F(ServerTest, KeysComeOutOldestFirstAndTheQueueKeepsTheFirst255) {
    int id = 0;
    auto t = connectTerminal(9, &id);
    for (int i = 0; i < 256; ++i)
        t->send(29, {static_cast<uint8_t>(i)});
    for (int i = 0; i < 256; ++i) {
        const auto ack = t->readSkippingProbes();
        ASSERT_TRUE(ack.has_value()) << "key " << i;
        ASSERT_EQ(ack->code, 30); // the dropped 256th key is still acknowledged
    }
    EXPECT_EQ(eventCount(id, 29), 256);
    for (int i = 0; i < 255; ++i) {
        uint8_t key = 0xEE;
        ASSERT_EQ(mt_getkey(id, &key), 1) << "key " << i;
        EXPECT_EQ(key, i);
    }
    uint8_t key = 0;
    EXPECT_EQ(mt_getkey(id, &key), 0);
    EXPECT_EQ(mt_getkey(id, nullptr), 0);
}

// Sends seventeen 258-byte code 61 payloads: byte 0 is the port, then 256 data bytes, and byte 257
// is the length, 10 + i for block i. The stack keeps blocks 0 to 15, and mt_getserial returns them
// from block 15 down, giving each block's length and copying that many bytes.
TEST_F(ServerTest, SerialBlocksComeOutNewestFirstWithTheirLengthAndTheStackKeepsTheFirst16) {
    int id = 0;
    auto t = connectTerminal(3, &id);
    for (int i = 0; i < 17; ++i) {
        Bytes p(258, static_cast<uint8_t>(0xA0 + i));
        p[0] = 3; // not a port: every block is recorded with port 0
        p[257] = static_cast<uint8_t>(10 + i);
        t->send(61, p);
    }
    for (int i = 0; i < 17; ++i) {
        const auto ack = t->readSkippingProbes();
        ASSERT_TRUE(ack.has_value());
        ASSERT_EQ(ack->code, 62);
    }
    for (int i = 15; i >= 0; --i) {
        uint8_t data[256];
        std::memset(data, 0, sizeof data);
        int32_t port = -1;
        ASSERT_EQ(mt_getserial(id, &port, data), 10 + i) << "block " << i;
        EXPECT_EQ(port, 0);
        for (int k = 0; k < 10 + i; ++k)
            ASSERT_EQ(data[k], 0xA0 + i) << "block " << i << " byte " << k;
    }
    uint8_t data[256];
    int32_t port = -1;
    EXPECT_EQ(mt_getserial(id, &port, data), 0);
}

// Each kind of frame is sent twice. Once the second event is seen, the getter returns 1 once with
// the second payload and then 0. For the edit string, only 41 of the 43 payload bytes are
// compared.
TEST_F(ServerTest, AGetterGivesTheLatestArrivalOnceAndThenNothingNew) {
    struct Case {
        const char* what;
        uint16_t code;
        std::size_t size;   // payload size
        std::size_t copied; // bytes the getter copies
        std::function<int(int, void*)> get;
    };
    const Case cases[] = {
        {"configuration", 8, 16, 16,
         [](int id, void* b) { return mt_getconfig(id, static_cast<mt_config*>(b)); }},
        {"extended configuration", 84, 24, 24,
         [](int id, void* b) { return mt_getexconfig(id, static_cast<mt_exconfig*>(b)); }},
        {"serial configuration", 68, 12, 12,
         [](int id, void* b) { return mt_getconfigserial(id, static_cast<mt_serialconfig*>(b)); }},
        {"card data", 13, 132, 132,
         [](int id, void* b) { return mt_getcardbuf(id, static_cast<mt_carddata*>(b)); }},
        {"edit string", 45, 43, 41,
         [](int id, void* b) { return mt_geteditstring(id, static_cast<char*>(b)); }},
    };
    int id = 0;
    auto t = connectTerminal(1, &id);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t buf[132];
        // Before anything arrives, the getter gives 0. buf holds 132 bytes, the size of the
        // largest payload in the table.
        EXPECT_EQ(c.get(id, buf), 0);
        t->send(c.code, filled(c.size, 1));
        t->send(c.code, filled(c.size, 100));
        // Waiting for the second event of this code ensures the getter cannot be reading the first
        // payload.
        ASSERT_TRUE(waitEvent(id, c.code, 2).has_value());
        std::memset(buf, 0, sizeof buf);
        EXPECT_EQ(c.get(id, buf), 1);
        EXPECT_EQ(Bytes(buf, buf + c.copied), filled(c.copied, 100));
        EXPECT_EQ(c.get(id, buf), 0);
        EXPECT_EQ(c.get(id, nullptr), 0);
    }
}
