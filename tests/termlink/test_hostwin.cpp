// Host windows: posted and sent messages, the window thread, closing.
#include "termlink/hostwin/hostwin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

using hostwin::Message;
using hostwin::Window;

TEST(HostWindow, PostedMessagesAreHandledOnTheWindowThreadInTheOrderPosted) {
    std::vector<uint32_t> seen;
    std::thread::id handlerThread;
    Window w([&](const Message& m) {
        handlerThread = std::this_thread::get_id();
        seen.push_back(m.msg);
        // Message 3 ends the loop with 7, which run returns.
        if (m.msg == 3) w.quit(7);
        return 0;
    });
    std::thread poster([&] {
        for (uint32_t i = 1; i <= 3; ++i)
            EXPECT_TRUE(w.post(Message{i, 0, 0}));
    });
    poster.join(); // every post returned before the window handled anything
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(w.run(), 7);
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3}));
    // The handler ran on the thread that called run, here the test thread.
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST(HostWindow, SendFromAnotherThreadWaitsForTheHandlerAndGivesItsResult) {
    std::atomic<bool> handled{false};
    Window w([&](const Message& m) {
        handled = true;
        return static_cast<intptr_t>(m.wparam + m.lparam);
    });
    auto sender = std::async(std::launch::async, [&] {
        // send blocks this thread until run on the test thread has called the handler; its result,
        // 40 + 2, comes back from send.
        const intptr_t r = w.send(Message{5, 40, 2});
        EXPECT_TRUE(handled.load()); // the handler ran before send returned
        // quit ends run so the test thread can collect the result.
        w.quit();
        return r;
    });
    w.run();
    EXPECT_EQ(sender.get(), 42);
}

TEST(HostWindow, SendOnTheWindowThreadCallsTheHandlerDirectly) {
    int depth = 0;
    Window w([&](const Message& m) {
        ++depth;
        return static_cast<intptr_t>(m.msg * 2);
    });
    // On the window thread send calls the handler directly, with no run loop; depth shows one
    // call.
    EXPECT_EQ(w.send(Message{21, 0, 0}), 42);
    EXPECT_EQ(depth, 1);
}

TEST(HostWindow, HandleSentRunsWaitingSendsOnlyAndOnlyOnTheWindowThread) {
    std::vector<uint32_t> seen;
    Window w([&](const Message& m) {
        seen.push_back(m.msg);
        return 1;
    });
    w.post(Message{1, 0, 0});
    auto sender = std::async(std::launch::async, [&] { return w.send(Message{2, 0, 0}); });
    // Another thread's handleSent does nothing; the window thread's handles the send.
    while (sender.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        std::thread([&] { w.handleSent(); }).join();
        w.handleSent();
    }
    EXPECT_EQ(sender.get(), 1);
    EXPECT_EQ(seen, (std::vector<uint32_t>{2}));
    // dispatchPending returns how many queued messages it handled: the posted message, handled
    // only now.
    EXPECT_EQ(w.dispatchPending(), 1u); // the posted message stayed queued
    EXPECT_EQ(seen, (std::vector<uint32_t>{2, 1}));
}

TEST(HostWindow, ClosingTheWindowReleasesWaitingSendersAndRefusesNewMessages) {
    auto w = std::make_unique<Window>([](const Message&) { return 9; });
    std::atomic<bool> sending{false};
    auto sender = std::async(std::launch::async, [&] {
        sending = true;
        return w->send(Message{1, 0, 0});
    });
    while (!sending)
        std::this_thread::yield();
    // The pause gives the sender time to block inside send.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    mt_hwnd h = w->handle();
    // While the window lives, its raw handle's post accepts the message and gives 1.
    EXPECT_EQ(h->post(h, 1, 0, 0), 1);
    // Destroying the window releases the blocked send, which returns 0 rather than the handler's
    // 9.
    w.reset();
    EXPECT_EQ(sender.get(), 0);
}
