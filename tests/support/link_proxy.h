#pragma once
#include <QString>
#include <atomic>
#include <thread>

namespace kolva::test {

// A TCP relay on 127.0.0.1 between the program and a MariaDB server (plain protocol, no TLS), that
// can lose the link at the one moment a test cannot reach otherwise: the server has received a
// COMMIT and answered it, and the answer never reaches the program.
class LinkProxy {
public:
    LinkProxy(const QString& host, int port);
    ~LinkProxy();
    LinkProxy(const LinkProxy&) = delete;
    LinkProxy& operator=(const LinkProxy&) = delete;

    // "127.0.0.1:port", as "IPSERVER=" would give it.
    QString server() const;

    enum class AfterCut {
        Accept, // new connections go through again (the server is back at once)
        Refuse  // new connections are refused from then on (the server stays away)
    };
    // The next COMMIT is passed to the server; once its answer comes, the link is closed on both
    // sides and the answer dropped.
    void cutAfterNextCommit(AfterCut after = AfterCut::Accept);
    // The next COMMIT never reaches the server: the link is closed in its place, and the server
    // drops the transaction with it. The program cannot tell this from a lost answer.
    void cutInsteadOfNextCommit();
    // Links cut so far.
    int cuts() const { return cuts_; }

private:
    void run();
    void listen();

    QString host_;
    int serverPort_;
    int port_ = 0;
    std::atomic<int> listener_{-1};
    int wake_[2] = {-1, -1};
    std::atomic<bool> armed_{false};
    std::atomic<bool> dropCommit_{false};
    std::atomic<bool> refuse_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> cuts_{0};
    std::thread thread_;
};

} // namespace kolva::test
