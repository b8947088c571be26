#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Raw print jobs on the print system. A sink knows the printers and sends documents; it
// knows nothing of what is printed.
namespace kolva::print {

struct RawDocument {
    QString queue;        // the printer's name as the printer list gives it
    QString documentName; // the job's title
    QByteArray data;      // sent as it stands
};

// What a printing request says when the print server does not answer.
QString noPrintServerText();
// What sending to a queue the print server does not have says.
QString noSuchPrinterText(const QString& queue);

class PrintSink {
public:
    virtual ~PrintSink() = default;
    // Whether the print server answers (an empty printer list means nothing without it).
    virtual bool reachable() = 0;
    // The printers in one fixed order (by name); settings store positions in this list.
    virtual QStringList printers() = 0;
    // The default printer's name; empty when there is none.
    virtual QString defaultPrinter() = 0;
    // Sends one raw document as one job. Answers an empty text when it was sent, or the error.
    virtual QString send(const RawDocument& document) = 0;
};

// The program's sink (the CUPS sink unless a test installed another).
PrintSink& sink();
void setSink(PrintSink* sink);

// Raw jobs through the CUPS scheduler that libcups finds (CUPS_SERVER, client.conf) or the
// one given to useServer. The document format is raw: the printer gets the bytes unchanged.
class CupsSink : public PrintSink {
public:
    bool reachable() override;
    QStringList printers() override;
    QString defaultPrinter() override;
    QString send(const RawDocument& document) override;

    // Points libcups at a scheduler ("/path/to/socket" or "host:port").
    static void useServer(const QString& server);
};

// Records every document instead of printing it; installs itself for its lifetime.
class CaptureSink : public PrintSink {
public:
    explicit CaptureSink(QStringList printers = {QStringLiteral("BALCAO")}, QString defaultPrinter = {});
    ~CaptureSink() override;
    CaptureSink(const CaptureSink&) = delete;
    CaptureSink& operator=(const CaptureSink&) = delete;

    bool reachable() override { return reachable_; }
    QStringList printers() override { return reachable_ ? printers_ : QStringList(); }
    QString defaultPrinter() override { return reachable_ ? default_ : QString(); }
    QString send(const RawDocument& document) override;

    // The next send fails with this error (nothing is recorded).
    void failNext(const QString& error) { failures_.append(error); }
    // Plays a print server that does not answer: no printers, every send fails.
    void setReachable(bool reachable) { reachable_ = reachable; }

    const QList<RawDocument>& jobs() const { return jobs_; }
    void clear() { jobs_.clear(); }

private:
    QStringList printers_;
    QString default_;
    QList<RawDocument> jobs_;
    QStringList failures_;
    bool reachable_ = true;
    PrintSink* previous_;
};

} // namespace kolva::print
