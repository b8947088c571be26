/*
 * Drives a serial scale that answers an ENQ byte with a frame of STX, payload and ETX. It also
 * maps the settings' model names to the Model enum by their position in a list. activate() opens
 * and configures the port from the model, port name and baud rate set beforehand. read() then
 * clears old input, sends ENQ (skipped in monitor mode), gathers bytes into frames and passes each
 * payload to parseFrame until it gets a final status or the deadline passes. A port name or baud
 * rate changed after activate() takes effect only at the next activate(), because an open port is
 * kept as it is.
 */
#include "kolva/platform/scale/scale.h"
#include "kolva/platform/text/format.h"
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSerialPort>
#include <QThread>
#include <algorithm>

namespace kolva::scale {

namespace {
constexpr char ENQ = 0x05;
constexpr char STX = 0x02;
constexpr char ETX = 0x03;

// True only for a non-empty text made wholly of c, so an empty payload is never taken as a status
// mark.
bool allOf(const QByteArray& text, char c) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [c](char x) { return x == c; });
}
} // namespace

// The order must match the Model enum, because modelByName and modelName convert by position: for
// example, index 12 is balToledo.
const QStringList& modelNames() {
    static const QStringList names = {
        "balNenhum",   "balAFTS",       "balDigitron",   "balFilizola", "balGenerica", "balLider",
        "balLucasTec", "balMagellan",   "balMagna",      "balMuller",   "balRinnert",  "balSaturno",
        "balToledo",   "balToledo2090", "balToledo2180", "balUrano",    "balUranoPOP",
    };
    return names;
}

std::optional<Model> modelByName(const QString& name) {
    const qsizetype i = modelNames().indexOf(name);
    if (i < 0) return std::nullopt;
    return static_cast<Model>(i);
}

// QStringList::value gives an empty string for an index outside the list.
QString modelName(Model model) {
    return modelNames().value(static_cast<int>(model));
}

bool isSupported(Model model) {
    return model == Model::balToledo || model == Model::balFilizola;
}

Scale::Scale() = default;

// Closes the port, if one is open, when the object goes away.
Scale::~Scale() {
    deactivate();
}

bool Scale::setModelByName(const QString& name) {
    const auto model = modelByName(name);
    if (model) model_ = *model;
    return model.has_value();
}

// A trimmed COMn maps to ttyS(n-1): "COM1" gives "/dev/ttyS0" and "com3" gives "/dev/ttyS2".
// "COM0" does not match and becomes "/dev/COM0". Text starting with a slash is used unchanged, and
// anything else is placed under /dev/.
QString Scale::devicePath(const QString& port) {
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(port.trimmed());
    if (m.hasMatch()) return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    if (port.startsWith(u'/')) return port;
    return QStringLiteral("/dev/") + port;
}

// A refused text leaves baudRate_ as it was. Blanks reset it to 9600 without touching the open
// port.
bool Scale::setBaudRateText(const QString& text) {
    if (text.trimmed().isEmpty()) {
        baudRate_ = 9600;
        return true;
    }
    bool ok = false;
    const int baud = text.trimmed().toInt(&ok);
    if (!ok || baud <= 0) {
        deactivate();
        return false;
    }
    baudRate_ = baud;
    return true;
}

// An already open port is kept as it is, so a new port name or baud rate needs deactivate() first.
// The port stays in a local until every line setting succeeds, so a failure leaves serial_ empty
// and isActive() false.
bool Scale::activate() {
    if (isActive()) return true;
    if (!isSupported(model_) || port_.trimmed().isEmpty()) return false;
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(devicePath(port_));
    if (!serial->open(QIODevice::ReadWrite)) return false;
    if (!serial->setBaudRate(baudRate_) || !serial->setDataBits(QSerialPort::Data8) ||
        !serial->setParity(QSerialPort::NoParity) || !serial->setStopBits(QSerialPort::OneStop) ||
        !serial->setFlowControl(QSerialPort::NoFlowControl)) {
        serial->close();
        return false;
    }
    serial_ = std::move(serial);
    return true;
}

void Scale::deactivate() {
    if (serial_) serial_->close();
    serial_.reset();
}

bool Scale::isActive() const {
    return serial_ && serial_->isOpen();
}

// Status marks are checked before the number patterns. For example, "01234" is five digits, so
// 1234 / 1000 = 1.234 kg. "1,5" matches the kilogram form and becomes 1.5. "1234" (four digits, no
// separator) and an empty payload fall through to NoAnswer.
Reading parseFrame(const QByteArray& raw) {
    const QByteArray payload = raw.trimmed();
    if (allOf(payload, 'I')) return {ReadStatus::Unstable, 0};
    if (allOf(payload, 'N')) return {ReadStatus::Negative, 0};
    if (allOf(payload, 'S')) return {ReadStatus::Overload, 0};
    static const QRegularExpression grams(QStringLiteral("^[0-9]{5,6}$"));
    static const QRegularExpression kilos(QStringLiteral("^[0-9]{1,3}[.,][0-9]{1,3}$"));
    const QString text = QString::fromLatin1(payload);
    if (grams.match(text).hasMatch()) return {ReadStatus::Weight, text.toInt() / 1000.0};
    if (kilos.match(text).hasMatch())
        return {ReadStatus::Weight, QString(text).replace(u',', u'.').toDouble()};
    return {ReadStatus::NoAnswer, 0};
}

// One deadline covers the asking, every wait and the pauses. A timeout of zero or less expires at
// once, so no frame is read and the result is NoAnswer.
Reading Scale::read(int timeoutMs) {
    if (!isActive()) return {ReadStatus::NotActive, 0};
    const QDeadlineTimer deadline(qMax(timeoutMs, 0));
    // Sends ENQ and waits for it to leave, allowing at least 1 ms even when the deadline is used
    // up. In monitor mode nothing is sent and asking always succeeds.
    auto ask = [&] {
        if (monitor_) return true;
        serial_->write(&ENQ, 1);
        return serial_->waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 1)));
    };
    // Drops bytes received before this request, so an old frame is not taken as the answer.
    serial_->clear(QSerialPort::Input);
    if (!ask()) return {ReadStatus::NoAnswer, 0};

    Reading last{ReadStatus::NoAnswer, 0};
    QByteArray buffer;
    while (!deadline.hasExpired()) {
        // A plain timeout loops back to the deadline check. Any other port error ends the read.
        if (!serial_->waitForReadyRead(int(deadline.remainingTime()))) {
            if (serial_->error() != QSerialPort::TimeoutError && serial_->error() != QSerialPort::NoError)
                return {ReadStatus::NoAnswer, 0};
            continue;
        }
        buffer += serial_->readAll();
        bool askAgain = false;
        // Takes each complete frame in the buffer in turn. Bytes before an STX are dropped. A
        // frame still waiting for its ETX is kept from its STX onward, to be joined with the next
        // chunk.
        for (;;) {
            const qsizetype stx = buffer.indexOf(STX);
            if (stx < 0) {
                buffer.clear();
                break;
            }
            const qsizetype etx = buffer.indexOf(ETX, stx + 1);
            if (etx < 0) {
                buffer.remove(0, stx);
                break;
            }
            const Reading r = parseFrame(buffer.mid(stx + 1, etx - stx - 1));
            buffer.remove(0, etx + 1);
            // Weight, Negative and Overload end the read at once. Frames that parse to NoAnswer
            // are skipped.
            switch (r.status) {
            case ReadStatus::Weight:
                if (onWeight) onWeight(r.kg);
                return r;
            case ReadStatus::Negative:
            case ReadStatus::Overload:
                return r;
            case ReadStatus::Unstable: // ask again until it settles or time runs out
                last = r;
                askAgain = true;
                break;
            default:
                break;
            }
        }
        // After an unstable answer, waits interval_ ms, cut to what is left of the deadline, then
        // asks again. In monitor mode the scale sends on its own, so the loop only keeps
        // listening.
        if (askAgain && !monitor_ && !deadline.hasExpired()) {
            QThread::msleep(static_cast<unsigned long>(qMin<qint64>(interval_, deadline.remainingTime())));
            if (deadline.hasExpired()) break;
            if (!ask()) return {ReadStatus::NoAnswer, 0};
        }
    }
    // Unstable when an unstable frame was seen, otherwise NoAnswer.
    return last;
}

// Turns the three-decimal text into grams by dropping the decimal comma: 0.5 kg gives "0,500" and
// then "0500g". When the formatted text has no comma, the grams are computed from its number times
// 1000 instead.
QString weightLabel(double kg) {
    const QString text = text::formatFloat(QStringLiteral("##0.000"), kg);
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0) return text.left(comma) + text.mid(comma + 1) + u'g';
    return text::floatToStr(text.toDouble() * 1000) + u'g';
}

} // namespace kolva::scale
