// Test support: a fake terminal speaking the wire protocol over loopback, a
// host window running on its own thread, and a fixture with a running server.
#pragma once

#include "termlink/hostwin/hostwin.h"
#include "termlink/termlink.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tltest {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kConnMsg = 0x8001;
constexpr uint32_t kDataMsg = 0x8002;

struct Frame {
    uint16_t code = 0;
    Bytes payload;
};

Bytes le16(uint16_t v);
Bytes le32(uint32_t v);
Bytes cat(std::initializer_list<Bytes> parts);
Bytes filled(std::size_t n, uint8_t first); // first, first+1, ...

// A terminal: one TCP connection to 127.0.0.1:6550.
class FakeTerminal {
public:
    // rcvbuf > 0 sets a small receive buffer before connecting.
    explicit FakeTerminal(int rcvbuf = 0);
    ~FakeTerminal();
    FakeTerminal(const FakeTerminal&) = delete;
    FakeTerminal& operator=(const FakeTerminal&) = delete;

    bool connected() const { return fd_ >= 0; }
    // Waits for the identification request and answers with the type word.
    bool identify(uint8_t model, uint8_t low = 0);
    void send(uint16_t code, const Bytes& payload = {});
    void sendRaw(const Bytes& bytes);
    // The next whole frame; nullopt when none arrives in time or the stream ends.
    std::optional<Frame> read(int timeout_ms = 5000);
    // The next frame that is not a keep-alive probe.
    std::optional<Frame> readSkippingProbes(int timeout_ms = 5000);
    // True when the server closes the connection in time (frames are discarded).
    bool closedByServer(int timeout_ms = 5000);
    // True when no byte arrives within ms.
    bool silentFor(int ms);
    void close();
    int fd() const { return fd_; }

private:
    bool readExact(uint8_t* p, std::size_t n, int timeout_ms);
    int fd_ = -1;
};

struct Msg {
    uint32_t msg = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
    uint16_t hi() const { return hostwin::hiword(lparam); }
    uint16_t lo() const { return hostwin::loword(lparam); }
};

// A host window on its own thread that records every message it handles.
class TestHost {
public:
    TestHost();
    ~TestHost();

    mt_hwnd handle() { return window_->handle(); }
    hostwin::Window& window() { return *window_; }
    // Called on the window thread for each datamsg, before it is recorded.
    void onData(std::function<void(const Msg&)> f);
    // Called on the window thread for each connmsg, before it is recorded.
    void onConn(std::function<void(const Msg&)> f);
    // Runs f on the window thread (posted) and waits for it.
    void runOnWindow(std::function<void()> f);
    std::vector<Msg> messages();
    // Waits (bounded) until pred holds for the recorded messages.
    bool waitFor(const std::function<bool(const std::vector<Msg>&)>& pred, int timeout_ms = 5000);

private:
    intptr_t handle(const hostwin::Message& m);
    std::thread thread_;
    hostwin::Window* window_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Msg> log_;
    std::function<void(const Msg&)> onData_;
    std::function<void(const Msg&)> onConn_;
};

// mt_startserver, waiting (bounded) while another process holds port 6550.
int startServer(mt_hwnd hwnd, uint32_t connmsg, uint32_t datamsg);

// A running server with a host window.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Connects a terminal of the given model and waits until the server
    // knows it; id receives the terminal's id.
    std::unique_ptr<FakeTerminal> connectTerminal(uint8_t model, int* id);
    // The id of the next connect message not seen before; 0 when none comes.
    int nextConnectId();
    // Waits for the n-th (1-based) event with this id and code; its value.
    std::optional<uint16_t> waitEvent(int id, uint16_t code, int nth = 1, int timeout_ms = 5000);
    // Count of events with this id and code so far.
    int eventCount(int id, uint16_t code);
    // Returns once the server has handled everything the terminal sent before.
    void sync(FakeTerminal& t, int id);
    // Count of disconnect messages for this id so far.
    int disconnectCount(int id);
    // Waits until at least n disconnect messages for this id arrived.
    bool waitDisconnect(int id, int n = 1, int timeout_ms = 5000);

    TestHost host;
    bool serverStarted = false;

private:
    std::size_t seenConnects_ = 0;
    uint16_t syncValue_ = 0x7000;
};

} // namespace tltest
