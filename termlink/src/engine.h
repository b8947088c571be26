// The server engine: terminal records, slots, threads and the guarded send.
#pragma once

#include "termlink/termlink.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace termlink {

// Lock of one terminal buffer: taken with a single atomic test-and-set.
class AtomicLock {
public:
    void lock() noexcept {
        while (flag_.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    void unlock() noexcept { flag_.clear(std::memory_order_release); }

private:
    std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

constexpr int kMaxKeys = 255;
constexpr int kMaxSerialBlocks = 16;
constexpr int kSerialBlockSize = 256;
constexpr int kTextSize = 41;
constexpr int kSlotCount = 255; // ids 1 to 254; slot 0 is never used
constexpr int kMaxId = 254;

// One connected terminal. Made by the accept thread, placed in its slot and
// shared (by reference count) with the terminal's receive thread and every
// export that is using it at the moment; freed when the last of them lets go,
// so an export never touches freed memory, even while the terminal drops.
// The receive thread is the only writer of the incoming buffers; exports are
// their readers. Each buffer is read and written only under its own lock.
struct mt_terminal {
    mt_terminal() = default;
    mt_terminal(const mt_terminal&) = delete;
    mt_terminal& operator=(const mt_terminal&) = delete;
    ~mt_terminal(); // closes sock

    // The connection. Set before the record is shared and never changed; ends
    // are signalled with shutdown(), the descriptor is closed only by the
    // destructor, so no thread can ever write to a reused descriptor.
    int sock = -1;
    // Peer IPv4 address, dotted, zero-terminated. Set before sharing; read-only.
    char iptext[16] = {};
    // Type word from the identification; high byte is the model. Written once
    // by the receive thread, read by the feature checks of the exports.
    std::atomic<uint16_t> type{0};

    // 1 while a frame is being sent; taken by test-and-set (exchange). Every
    // frame on the connection (commands, probes, acknowledgements) holds it.
    std::atomic<bool> sendbusy{false};

    // Key queue, oldest first; keylock guards keycount and keys.
    int32_t keycount = 0;
    uint8_t keys[kMaxKeys] = {};
    AtomicLock keylock;

    // Serial-input stack, newest on top; serlock guards the four fields.
    int32_t sercount = 0;
    uint8_t serdata[kMaxSerialBlocks][kSerialBlockSize] = {};
    int32_t serlen[kMaxSerialBlocks] = {};
    int8_t serport[kMaxSerialBlocks] = {};
    AtomicLock serlock;

    // Last card data and its "not fetched" flag; under cardlock.
    uint8_t card[sizeof(mt_carddata)] = {};
    AtomicLock cardlock;
    int32_t cardnew = 0;

    // Last configuration and its flag; under termcfglock.
    uint8_t termcfg[sizeof(mt_config)] = {};
    AtomicLock termcfglock;
    int32_t termcfgnew = 0;

    // Last serial configuration and its flag; under serconfiglock.
    uint8_t serconfig[sizeof(mt_serialconfig)] = {};
    AtomicLock serconfiglock;
    int32_t serconfignew = 0;

    // Last extended configuration and its flag; under exconfiglock.
    uint8_t exconfig[sizeof(mt_exconfig)] = {};
    AtomicLock exconfiglock;
    int32_t exconfignew = 0;

    // Last edit string and its flag; under editlock.
    uint8_t edittext[kTextSize] = {};
    int32_t editnew = 0;
    AtomicLock editlock;
};

using TerminalRef = std::shared_ptr<mt_terminal>;

// The record in slot id, or null for an id outside 1..254 or an empty slot.
TerminalRef mt_lookup(int id) noexcept;

// Sends one frame while holding the terminal's sendbusy. Waits at most
// 10,000 ms for another sender: -2. Otherwise the frame's result.
int mt_guardedsend(mt_terminal& t, uint16_t code, const void* payload, uint16_t length) noexcept;

// Host window and message numbers used by the receive threads.
void mt_sethost(mt_hwnd hwnd, uint32_t connmsg, uint32_t datamsg) noexcept;

// Takes the lowest empty slot for a new connection and places a new record
// there. Gives the id, or 0 (sock closed) when every slot is taken or no memory.
int mt_placeterminal(int sock, const char* iptext, TerminalRef* out) noexcept;

// One terminal's receive loop: the identification reply (the accept thread
// sent the request, code 3, before placing the terminal), then frames until
// the connection ends or the slot no longer holds t. Posts the disconnect
// message, empties the slot if it still holds t and shuts the connection.
void mt_termthread(int id, const TerminalRef& t) noexcept;

// Handles one received frame (payload read whole, length <= kMaxPayload).
void mt_handleframe(int id, mt_terminal& t, uint16_t code, const uint8_t* payload, uint16_t length) noexcept;

} // namespace termlink
