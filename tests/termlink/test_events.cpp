// Received frames: events, acknowledgements, malformed and partial input.
#include "support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace tltest;

namespace {

// Builds an edit-string record: a zero-filled 41-byte text field followed by the 16-bit value, 43
// bytes in all; text of 41 or more characters is cut at 41 with no terminator.
Bytes editString(const char* text, uint16_t value) {
    Bytes field(41, 0);
    for (std::size_t i = 0; text[i] != '\0' && i < 41; ++i)
        field[i] = static_cast<uint8_t>(text[i]);
    return cat({field, le16(value)});
}

// Builds a 258-byte serial record: byte 0 from first, bytes 1 to 256 from fill, and byte 257 from
// length.
Bytes serialInput(uint8_t first, uint8_t fill, uint8_t length) {
    Bytes p(258, fill);
    p[0] = first;
    p[257] = length;
    return p;
}

} // namespace

TEST_F(ServerTest, EventsReachTheHostWithTheCodeTheValueInTheHighWordAndTheIdInTheLowWord) {
    struct Case {
        uint16_t code;
        Bytes payload;
        uint16_t value;
        int ack; // 0: none
    };
    // Two payload bytes report their 16-bit value (0xBEEF), one byte reports that byte, and no
    // payload reports 0; record payloads report 0, except the key, which reports its byte, and the
    // edit string, which reports its trailing value.
    const Case cases[] = {
        {2, le16(0xBEEF), 0xBEEF, 0},
        {98, {0x05}, 0x05, 0}, // one byte of a 16-bit reply
        {10, {}, 0, 0},        // no payload
        {60, cat({le16(0x1234), {9, 9}}), 0x1234, 0},
        {12, {0xAB, 0xCD}, 0xAB, 0}, // one-byte replies report the first byte
        {74, {}, 0, 0},
        {29, {'k'}, 'k', 30},
        {45, editString("name", 777), 777, 46},
        {8, Bytes(16, 1), 0, 0},
        {84, Bytes(24, 2), 0, 0},
        {68, Bytes(12, 0), 0, 0},
        {13, Bytes(132, 3), 0, 14},
        {61, serialInput(0, 'z', 4), 0, 62},
    };
    int first = 0, id = 0;
    auto other = connectTerminal(9, &first);
    auto t = connectTerminal(9, &id);
    ASSERT_EQ(id, 2); // an id whose high and low word placements differ from the connect message
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        // The count before sending lets waitEvent wait for this event, not an earlier one with the
        // same code.
        const int before = eventCount(id, c.code);
        t->send(c.code, c.payload);
        const auto value = waitEvent(id, c.code, before + 1);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.value);
        // For value 0xBEEF and id 2 this is 0xBEEF0002, with the value high and the id low, the
        // reverse of the connect message.
        const intptr_t expected = static_cast<intptr_t>((uint32_t{c.value} << 16) | uint32_t(id));
        const auto log = host.messages();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const Msg& m) {
            return m.msg == kDataMsg && m.wparam == c.code && m.lparam == expected;
        }));
        if (c.ack != 0) {
            const auto ack = t->readSkippingProbes();
            ASSERT_TRUE(ack.has_value());
            EXPECT_EQ(ack->code, c.ack);
            EXPECT_TRUE(ack->payload.empty());
        }
    }
    EXPECT_TRUE(t->silentFor(200)); // no acknowledgement for the other codes
}

TEST_F(ServerTest, UnreportedRepliesAndUnknownCodesGiveNoEventAndTheirPayloadIsSkipped) {
    int id = 0;
    auto t = connectTerminal(1, &id);
    // A payload that would read as a code-2 frame if it were left in the stream.
    const Bytes decoy = cat({le16(2), le16(2), le16(0x9999), Bytes(294, 0)});
    // None of these frames may raise an event; each payload is skipped by its declared length, so
    // the decoy never parses as code 2 and no event carries 0x9999.
    t->send(4, {0, 1});
    t->send(6);
    t->send(20, {1, 2, 3});
    t->send(82, Bytes(6, 0));
    t->send(1000, decoy);
    t->send(3, decoy);
    sync(*t, id);
    int events = 0;
    // Only the two code-2 events from sync may appear.
    for (const auto& m : host.messages())
        if (m.msg == kDataMsg) {
            ++events;
            EXPECT_EQ(m.wparam, 2u);
            EXPECT_NE(m.hi(), 0x9999);
        }
    EXPECT_EQ(events, 2); // the two sync frames
}

TEST_F(ServerTest, AnAcknowledgementLeavesOnlyAfterTheHostHasHandledTheEvent) {
    struct Case {
        uint16_t code;
        Bytes payload;
        uint16_t ack;
    };
    const Case cases[] = {
        {13, Bytes(132, 7), 14},
        {29, {'a'}, 30},
        {45, editString("x", 1), 46},
        {61, serialInput(0, 1, 1), 62},
    };
    int id = 0;
    auto t = connectTerminal(9, &id);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        std::atomic<bool> entered{false}, release{false};
        // The handler blocks the window thread for up to about 10 seconds (2000 × 5 ms) until
        // release, so the test can check that no acknowledgement leaves meanwhile.
        host.onData([&](const Msg& m) {
            if (m.wparam != c.code) return;
            entered = true;
            for (int i = 0; i < 2000 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        t->send(c.code, c.payload);
        // Waits up to about 5 seconds for the handler to start.
        for (int i = 0; i < 1000 && !entered; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(entered.load());
        EXPECT_TRUE(t->silentFor(300)) << "acknowledged while the host was still handling the event";
        release = true;
        const auto ack = t->readSkippingProbes();
        ASSERT_TRUE(ack.has_value());
        EXPECT_EQ(ack->code, c.ack);
        // Clearing the handler keeps later events from blocking the window thread.
        host.onData(nullptr);
    }
}

TEST_F(ServerTest, AFrameArrivingInPiecesIsReadWhole) {
    int id = 0;
    auto t = connectTerminal(9, &id);
    const Bytes frame = cat({le16(45), le16(43), editString("pieces", 4242)});
    // Sending one byte at a time with 2 ms pauses spreads the header and the 43-byte payload over
    // many reads.
    for (uint8_t b : frame) {
        t->sendRaw({b});
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto value = waitEvent(id, 45);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, 4242);
    char text[41];
    // The stored record's text comes back through mt_geteditstring, which gives 1.
    ASSERT_EQ(mt_geteditstring(id, text), 1);
    EXPECT_STREQ(text, "pieces");
}

TEST_F(ServerTest, ATooLongOrCutOffFrameEndsOnlyThatConnectionWithoutAnEvent) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool terminalCloses; // after sending; otherwise the server must close
    };
    // The first case sends all 513 bytes it declares, one over the limit, and the server must
    // close; the other two stop short, so the terminal closes to end the server's read.
    const Case cases[] = {
        {"payload of 513 bytes", cat({le16(2), le16(513), le16(0x0BAD), Bytes(511, 0)}), false},
        {"payload cut off", cat({le16(2), le16(10), le16(0x0BAD), {1, 2}}), true},
        {"header cut off", {2, 0, 2}, true},
    };
    int good = 0;
    auto other = connectTerminal(9, &good);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int bad = 0;
        auto t = connectTerminal(9, &bad);
        ASSERT_NE(bad, 0);
        const int before = disconnectCount(bad);
        t->sendRaw(c.bytes);
        if (c.terminalCloses)
            t->close();
        else
            EXPECT_TRUE(t->closedByServer());
        EXPECT_TRUE(waitDisconnect(bad, before + 1));
        // 0x0BAD is the value in each broken frame, so no logged message may carry it in its high
        // word.
        for (const auto& m : host.messages())
            EXPECT_NE(m.hi(), 0x0BAD) << "event from a broken frame";
        // The other terminal must still be served: its sync events arrive, and mt_dispch gives 5
        // and reaches it as code 53.
        sync(*other, good);
        EXPECT_EQ(mt_dispch(good, 'k'), 5);
        const auto f = other->readSkippingProbes();
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->code, 53);
    }
    // 512 bytes are still fine.
    const int before = eventCount(good, 2);
    // 2 + 510 bytes make a payload of exactly 512.
    other->send(2, cat({le16(0x0512), Bytes(510, 0)}));
    EXPECT_EQ(waitEvent(good, 2, before + 1), 0x0512);
}

TEST_F(ServerTest, ARecordShorterThanItsSizeIsSkippedWithoutEventOrAcknowledgement) {
    int id = 0;
    auto t = connectTerminal(9, &id);
    // Each size is one byte short of the record that code carries in the first test: 16, 132, 1,
    // 43, 258, 12 and 24.
    const std::pair<uint16_t, std::size_t> shortRecords[] = {{8, 15},   {13, 131}, {29, 0}, {45, 42},
                                                             {61, 257}, {68, 11},  {84, 23}};
    for (const auto& [code, size] : shortRecords)
        t->send(code, Bytes(size, 1));
    sync(*t, id);
    for (const auto& [code, size] : shortRecords)
        EXPECT_EQ(eventCount(id, code), 0) << "code " << code;
    EXPECT_TRUE(t->silentFor(200));
    uint8_t buf[256];
    int32_t port = -1;
    // Nothing was stored, so every getter gives 0.
    EXPECT_EQ(mt_getconfig(id, reinterpret_cast<mt_config*>(buf)), 0);
    EXPECT_EQ(mt_getcardbuf(id, reinterpret_cast<mt_carddata*>(buf)), 0);
    EXPECT_EQ(mt_getkey(id, buf), 0);
    EXPECT_EQ(mt_geteditstring(id, reinterpret_cast<char*>(buf)), 0);
    EXPECT_EQ(mt_getserial(id, &port, buf), 0);
    EXPECT_EQ(mt_getconfigserial(id, reinterpret_cast<mt_serialconfig*>(buf)), 0);
    EXPECT_EQ(mt_getexconfig(id, reinterpret_cast<mt_exconfig*>(buf)), 0);
}

TEST_F(ServerTest, ASilentTerminalIsProbedAndItsReplyReachesTheHostAsEvent2) {
    int id = 0;
    auto t = connectTerminal(9, &id);
    // The terminal stays silent after connecting; within 25 seconds the server must send a probe,
    // code 1 with no payload.
    const auto probe = t->read(25000);
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->code, 1);
    EXPECT_TRUE(probe->payload.empty());
    t->send(2, le16(0x0102));
    EXPECT_EQ(waitEvent(id, 2, 2), 0x0102);
    EXPECT_NE(mt_ipfromid(id), nullptr); // still connected
}
