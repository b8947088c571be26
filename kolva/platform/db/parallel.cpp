#include "kolva/platform/db/parallel.h"
#include <QThread>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace kolva::db {

int readersAtOnce() {
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

void readAtOnce(Connection& main, const std::vector<std::function<void(Connection&)>>& reads) {
    if (reads.size() < 2 || main.transactionDepth() > 0 || !main.isOpen()) {
        for (const auto& read : reads)
            read(main);
        return;
    }
    static std::atomic<unsigned> serial{0};
    static std::mutex driverMutex;
    const ConnectionParams params = main.params();
    std::vector<char> done(reads.size(), 0); // each thread writes only its own element
    std::vector<std::thread> threads;
    threads.reserve(reads.size());
    for (std::size_t i = 0; i < reads.size(); ++i) {
        threads.emplace_back([&, i] {
            // A connection belongs to the thread that opens it: opened, used and closed here. The
            // driver keeps a count of its connections that is not safe to change from two threads
            // at once, so opening and closing take turns.
            std::optional<Connection> own;
            try {
                {
                    const std::lock_guard<std::mutex> lock(driverMutex);
                    own.emplace(QStringLiteral("kolva_leitura_%1").arg(serial.fetch_add(1)));
                    own->open(params);
                }
                reads[i](*own);
                done[i] = 1;
            } catch (...) {
                // Run again on the main connection below.
            }
            const std::lock_guard<std::mutex> lock(driverMutex);
            own.reset();
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (std::size_t i = 0; i < reads.size(); ++i)
        if (!done[i]) reads[i](main);
}

} // namespace kolva::db
