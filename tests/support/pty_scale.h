#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

namespace kolva::test {

// The scale's side of a pseudo-terminal: every ENQ gets the next scripted answer (the last
// one repeats); an empty script is silence. An answer may come in pieces.
class PtyScale {
public:
    PtyScale();
    // A scale that always answers with `answer` (empty: silence).
    explicit PtyScale(const QByteArray& answer);
    ~PtyScale();
    PtyScale(const PtyScale&) = delete;
    PtyScale& operator=(const PtyScale&) = delete;

    // The device path the program opens.
    const QString& path() const { return path_; }
    void answers(QList<QList<QByteArray>> script);
    int enquiries() const { return enquiries_; }

private:
    void play();
    int master_ = -1;
    QString path_;
    std::atomic<bool> stop_{false};
    std::atomic<int> enquiries_{0};
    std::mutex mutex_;
    QList<QList<QByteArray>> script_;
    std::thread thread_;
};

} // namespace kolva::test
