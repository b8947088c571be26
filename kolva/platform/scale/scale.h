#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QSerialPort;

namespace kolva::scale {

// The scale models by the names the settings keep, in the order of the settings list.
enum class Model {
    balNenhum,
    balAFTS,
    balDigitron,
    balFilizola,
    balGenerica,
    balLider,
    balLucasTec,
    balMagellan,
    balMagna,
    balMuller,
    balRinnert,
    balSaturno,
    balToledo,
    balToledo2090,
    balToledo2180,
    balUrano,
    balUranoPOP,
};

const QStringList& modelNames();
// Exact match only ("baltoledo" is no model).
std::optional<Model> modelByName(const QString& name);
QString modelName(Model model);
// Models whose protocol is implemented: ENQ from the host, STX + weight + ETX from the scale.
bool isSupported(Model model);

enum class ReadStatus {
    Weight,    // a steady weight
    Unstable,  // the scale kept saying its weight is not steady until the time limit
    Negative,  // below zero
    Overload,  // above capacity
    NoAnswer,  // nothing readable within the time limit, or the port failed
    NotActive, // read without activating
};

struct Reading {
    ReadStatus status = ReadStatus::NoAnswer;
    double kg = 0; // only for Weight
    // The scale is unreachable or silent (as opposed to a weight that is not usable).
    bool failed() const { return status == ReadStatus::NoAnswer || status == ReadStatus::NotActive; }
};

// A serial scale, 8 data bits, no parity, 1 stop bit. Configured while off; activate() opens
// the port, read() asks for one weight, deactivate() closes it.
class Scale {
public:
    Scale();
    ~Scale();
    Scale(const Scale&) = delete;
    Scale& operator=(const Scale&) = delete;

    Model model() const { return model_; }
    void setModel(Model model) { model_ = model; }
    // Sets the model when the name is one of modelNames() exactly; otherwise keeps it.
    bool setModelByName(const QString& name);

    // "COM1".."COMn" name the serial ports ttyS0..; any other text is a device name or path.
    void setPort(const QString& port) { port_ = port; }
    const QString& port() const { return port_; }
    static QString devicePath(const QString& port);

    int baudRate() const { return baudRate_; }
    void setBaudRate(int baud) { baudRate_ = baud; }
    // The text of a setting: empty (or blanks) means 9600; a text that is not a whole number is refused
    // (answers false) and switches the scale off.
    bool setBaudRateText(const QString& text);

    // The pause (ms) before asking again after an unstable answer; negative counts as 0.
    int interval() const { return interval_; }
    void setInterval(int ms) { interval_ = ms < 0 ? 0 : ms; }

    // Monitor mode: the scale sends its weight on its own; read() only listens.
    void setMonitor(bool on) { monitor_ = on; }
    bool monitor() const { return monitor_; }

    // False when the model has no implemented protocol or the port cannot be opened.
    bool activate();
    void deactivate();
    bool isActive() const;

    // One weight within the time limit. A steady weight is also passed to onWeight.
    Reading read(int timeoutMs);
    std::function<void(double kg)> onWeight;

private:
    Model model_ = Model::balToledo;
    QString port_ = QStringLiteral("COM1");
    int baudRate_ = 9600;
    int interval_ = 100;
    bool monitor_ = false;
    std::unique_ptr<QSerialPort> serial_;
};

// Parses one answer "STX payload ETX" (the bytes between them). Five or six digits are grams;
// a payload with a decimal point or comma is kilograms. "IIIII", "NNNNN" and "SSSSS" (any
// length) mark unstable, negative and overload.
Reading parseFrame(const QByteArray& payload);

// The weight as the settings window shows it: 0.5 kg gives "0500g", 1.234 kg "1234g".
QString weightLabel(double kg);

} // namespace kolva::scale
