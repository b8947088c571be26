// Frames on a terminal connection: a 16-bit code, a 16-bit payload length and
// the payload, all little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace termlink {

constexpr uint16_t kPort = 6550;
constexpr int kBacklog = 10;
constexpr std::size_t kHeaderSize = 4;
// Largest payload the library accepts from a terminal and largest it sends.
constexpr std::size_t kMaxPayload = 512;
// Wait for data before probing a silent terminal; also the limit for the
// identification and for each further piece of a frame once it has started
// (a gap, not the whole frame).
constexpr int kReceiveWaitMs = 15000;

// Codes the library sends or acts on.
enum Code : uint16_t {
    kLive = 1,
    kLiveReply = 2,
    kIdentify = 3,
    kIdentity = 4,
    kSendConfig = 5,
    kReqConfig = 7,
    kConfig = 8,
    kSetCard = 9,
    kReqCard = 11,
    kCardData = 13,
    kCardAck = 14,
    kSetEnableKey = 15,
    kGetEnableKey = 17,
    kReset = 19,
    kSetCapsLock = 21,
    kGetCapsLock = 23,
    kSetNumLock = 25,
    kGetNumLock = 27,
    kKey = 29,
    kKeyAck = 30,
    kProgramKbd = 31,
    kBackspace = 33,
    kCarret = 35,
    kLinefeed = 37,
    kFormfeed = 39,
    kGotoXY = 41,
    kGotoXYRef = 43,
    kEditString = 45,
    kEditAck = 46,
    kSetEditString = 47,
    kReqEditString = 49,
    kDispStr = 51,
    kDispCh = 53,
    kDispClrLn = 55,
    kSetEnableSerial = 57,
    kGetEnableSerial = 59,
    kEnableSerial = 60,
    kSerialInput = 61,
    kSerialAck = 62,
    kSendBinSerial = 63,
    kSendConfigSerial = 65,
    kReqConfigSerial = 67,
    kConfigSerial = 68,
    kInitPrn = 69,
    kReqStatusPrn = 71,
    kSendBinPrn = 73,
    kSendExConfig = 81,
    kReqExConfig = 83,
    kExConfig = 84,
    kRestart = 89,
    kFtpMode = 91,
    kSetBeep = 93,
    kSetBeepKey = 95,
    kSetTermSerial = 97,
};

// The guard word of the restart command; on the wire D8 B1 27 4E.
constexpr uint32_t kRestartGuard = 0x4E27B1D8u;

inline void put_u16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_u32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t get_u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Writes header and payload as one buffer until every byte is out. Gives
// length + 4, or -1 when a write fails (possibly after part of the frame).
// length must not exceed kMaxPayload.
int mt_sendframe(int sock, const void* payload, uint16_t length, uint16_t code) noexcept;

enum class ReadResult { ok, timeout, closed };

// Reads exactly n bytes. Each wait for more data is limited to wait_ms;
// timeout only when nothing at all arrived, closed on end of stream, error or
// a stall after part of the bytes arrived.
ReadResult mt_readexact(int sock, void* buf, std::size_t n, int wait_ms) noexcept;

// Waits up to 15 s for data, then reads the 4-byte header whole. Gives the
// code, -1 when nothing arrived in time, -2 when the connection was closed or
// failed.
int mt_recvheader(int sock, uint16_t* length) noexcept;

} // namespace termlink
