// The serial scale against a pseudo-terminal that plays the scale.
#include "kolva/platform/scale/scale.h"
#include "tests/support/pty_scale.h"
#include <QByteArray>
#include <QList>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace kolva::scale;

namespace {

using kolva::test::PtyScale;

// Wraps a payload between the two framing bytes the scale sends around each reading.
QByteArray frame(const QByteArray& payload) {
    return "\x02" + payload + "\x03";
}

// Points a fresh Scale at a pseudo-terminal whose side plays the scale. pty.answers queues one
// answer per enquiry, and each answer is a list of pieces sent one after another.
class ScaleOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(pty.path().isEmpty());
        scale.setModel(Model::balToledo);
        scale.setPort(pty.path());
        // Every reported weight is collected here, so a test can check whether a reading reached
        // the callback or only the returned Reading.
        scale.onWeight = [this](double kg) { weights.push_back(kg); };
    }
    // Members are destroyed in reverse order, so the scale is torn down before the pseudo-terminal
    // it uses.
    PtyScale pty;
    Scale scale;
    std::vector<double> weights;
};

} // namespace

TEST_F(ScaleOnPty, ASteadyWeightIsReadAndReported) {
    // Adjacent literals join, giving the pieces "\x02005" and "00\x03". The payload "00500" is
    // read as thousandths of a kilogram, giving 0.5 kg, or "0500g".
    pty.answers({{"\x02"
                  "005",
                  "00\x03"}}); // arrives in two pieces
    ASSERT_TRUE(scale.activate());
    const Reading r = scale.read(3000);
    EXPECT_EQ(r.status, ReadStatus::Weight);
    EXPECT_DOUBLE_EQ(r.kg, 0.5);
    ASSERT_EQ(weights.size(), 1u);
    EXPECT_EQ(weightLabel(weights[0]), "0500g");
    scale.deactivate();
    EXPECT_FALSE(scale.isActive());
}

TEST_F(ScaleOnPty, FilizolaSpeaksTheSameFrames) {
    scale.setModel(Model::balFilizola);
    // The noise sent before the frame is skipped, and the reading is taken from the framed payload
    // "01234", giving 1.234 kg.
    pty.answers({{"ruido", frame("01234")}});
    ASSERT_TRUE(scale.activate());
    const Reading r = scale.read(3000);
    EXPECT_EQ(r.status, ReadStatus::Weight);
    EXPECT_DOUBLE_EQ(r.kg, 1.234);
}

TEST_F(ScaleOnPty, AnUnstableWeightIsAskedForAgainUntilItSettles) {
    // Each unstable marker makes the scale ask again. The third answer settles it, so three
    // enquiries are counted.
    pty.answers({{frame("IIIII")}, {frame("IIIII")}, {frame("00750")}});
    ASSERT_TRUE(scale.activate());
    const Reading r = scale.read(3000);
    EXPECT_EQ(r.status, ReadStatus::Weight);
    EXPECT_DOUBLE_EQ(r.kg, 0.75);
    EXPECT_EQ(pty.enquiries(), 3);
}

TEST_F(ScaleOnPty, TheReadingIntervalSpacesTheQuestionsToAnUnstableScale) {
    // A pause longer than the time limit leaves no room for a second question.
    pty.answers({{frame("IIIII")}, {frame("00750")}});
    // An interval of 60 s between enquiries cannot fit inside a 500 ms read. Only one enquiry is
    // made, and its unstable answer is what read returns.
    scale.setInterval(60000);
    ASSERT_TRUE(scale.activate());
    EXPECT_EQ(scale.read(500).status, ReadStatus::Unstable);
    EXPECT_EQ(pty.enquiries(), 1);
    EXPECT_TRUE(weights.empty());
}

TEST_F(ScaleOnPty, MarkersGiveNoWeightButAreNoFailure) {
    struct Case {
        QByteArray payload;
        ReadStatus expected;
    } cases[] = {
        {"IIIII", ReadStatus::Unstable}, {"NNNNN", ReadStatus::Negative}, {"SSSSS", ReadStatus::Overload}};
    for (const Case& c : cases) {
        // The answers are queued again on each pass because each activation starts a new exchange.
        // The scale is deactivated at the end of the loop body.
        pty.answers({{frame(c.payload)}});
        ASSERT_TRUE(scale.activate());
        const Reading r = scale.read(500);
        EXPECT_EQ(r.status, c.expected) << c.payload.constData();
        EXPECT_FALSE(r.failed());
        scale.deactivate();
    }
    EXPECT_TRUE(weights.empty());
}

TEST_F(ScaleOnPty, SilenceUntilTheTimeLimitIsAFailedReading) {
    // One answer with no pieces: the pseudo-terminal replies with nothing. A 300 ms limit may
    // allow more than one enquiry, hence the at-least check.
    pty.answers({{}});
    ASSERT_TRUE(scale.activate());
    const Reading r = scale.read(300);
    EXPECT_EQ(r.status, ReadStatus::NoAnswer);
    EXPECT_TRUE(r.failed());
    EXPECT_GE(pty.enquiries(), 1);
    EXPECT_TRUE(weights.empty());
}

TEST_F(ScaleOnPty, ActivationFailsForAMissingDeviceOrAModelWithoutProtocol) {
    scale.setPort("/dev/kolva-no-such-scale");
    EXPECT_FALSE(scale.activate());
    EXPECT_EQ(scale.read(100).status, ReadStatus::NotActive);

    scale.setPort(pty.path());
    // These models have no protocol, so activation fails even on a port that works.
    for (Model m : {Model::balNenhum, Model::balUrano, Model::balToledo2090}) {
        scale.setModel(m);
        EXPECT_FALSE(scale.activate()) << modelName(m).toStdString();
    }
}

TEST_F(ScaleOnPty, ABaudRateThatIsNoWholeNumberIsRefusedAndSwitchesTheScaleOff) {
    ASSERT_TRUE(scale.activate());
    // "96OO" holds letters, so it is refused. Refusing also deactivates the scale and keeps the
    // previous rate of 9600.
    EXPECT_FALSE(scale.setBaudRateText("96OO"));
    EXPECT_FALSE(scale.isActive());
    EXPECT_EQ(scale.baudRate(), 9600);
    EXPECT_TRUE(scale.setBaudRateText("19200"));
    EXPECT_EQ(scale.baudRate(), 19200);
    // An empty text is accepted and puts the rate back to 9600.
    EXPECT_TRUE(scale.setBaudRateText(""));
    EXPECT_EQ(scale.baudRate(), 9600);
    // Blanks pass the settings page's check as empty; the scale takes them the same way.
    scale.setBaudRate(19200);
    EXPECT_TRUE(scale.setBaudRateText("  "));
    EXPECT_EQ(scale.baudRate(), 9600);
}

TEST(Scale, ModelsAreChosenByExactName) {
    // The model list has 17 names, and the default model is balToledo.
    EXPECT_EQ(modelNames().size(), 17);
    Scale scale;
    EXPECT_EQ(scale.model(), Model::balToledo);
    EXPECT_TRUE(scale.setModelByName("balFilizola"));
    // Names must match exactly, including case and trailing blanks. A refused name leaves the
    // model unchanged, which is why it is still balFilizola afterwards.
    EXPECT_FALSE(scale.setModelByName("baltoledo"));
    EXPECT_FALSE(scale.setModelByName("balToledo "));
    EXPECT_EQ(scale.model(), Model::balFilizola);
    EXPECT_EQ(modelName(Model::balUranoPOP), "balUranoPOP");
}

TEST(Scale, PortNames) {
    // COMn maps to /dev/ttyS(n-1) whatever the letter case. Bare device names gain the /dev/
    // prefix, and absolute paths pass through unchanged.
    EXPECT_EQ(Scale::devicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(Scale::devicePath("com3"), "/dev/ttyS2");
    EXPECT_EQ(Scale::devicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(Scale::devicePath("/dev/pts/4"), "/dev/pts/4");
}

TEST(Scale, FramesAndLabels) {
    // Six digits are read the same way as five, and a comma marks the decimals. Any other
    // non-digit, or an empty payload, gives NoAnswer.
    EXPECT_DOUBLE_EQ(parseFrame("012345").kg, 12.345);
    EXPECT_DOUBLE_EQ(parseFrame("1,250").kg, 1.25);
    EXPECT_EQ(parseFrame("0A500").status, ReadStatus::NoAnswer);
    EXPECT_EQ(parseFrame("").status, ReadStatus::NoAnswer);

    struct Case {
        double kg;
        const char* label;
    } cases[] = {{0.5, "0500g"}, {1.234, "1234g"}, {0, "0000g"}, {12.5, "12500g"}, {0.0125, "0013g"}};
    for (const Case& c : cases)
        EXPECT_EQ(weightLabel(c.kg), QString(c.label)) << c.kg;
}
