// A window's show and hide routines run when the program shows or hides it (modeless, or run
// modally), never when the window manager minimises or restores it: a window restored is the window
// as it was left. Offscreen, a change of the window state delivers the same spontaneous show and
// hide events that a window manager's minimise and restore do.
#include "kolva/platform/ui/form.h"
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kolva;

namespace {

// Its show routine empties what was typed, as the program's registers and look-ups do.
class Window : public ui::Form {
public:
    Window() { (new QVBoxLayout(this))->addWidget(edit); }
    QLineEdit* edit = new QLineEdit(this);
    QStringList routines;
    std::string ran() const { return routines.join(QLatin1Char(' ')).toStdString(); }

protected:
    void FormShow() override {
        routines << QStringLiteral("FormShow");
        edit->clear();
    }
    void FormHide() override { routines << QStringLiteral("FormHide"); }
};

void minimiseAndRestore(Window& w) {
    for (int i = 0; i < 2; ++i) {
        w.showMinimized();
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.isMinimized());
        w.showNormal();
        QCoreApplication::processEvents();
        ASSERT_FALSE(w.isMinimized());
    }
}

TEST(FormShow, ARestoredWindowIsTheWindowAsItWasLeft) {
    Window w;
    w.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::keyClicks(w.edit, QStringLiteral("FEIJAO"));
    ASSERT_NO_FATAL_FAILURE(minimiseAndRestore(w));
    EXPECT_EQ(w.ran(), "FormShow");
    EXPECT_EQ(w.edit->text().toStdString(), "FEIJAO");

    // Hidden and shown by the program: both routines run, the show routine empties the edit.
    w.closeForm();
    w.showForm();
    EXPECT_EQ(w.ran(), "FormShow FormHide FormShow");
    EXPECT_TRUE(w.edit->text().isEmpty());
}

// The program's hide of a minimised window, and the end of a modal run after a minimise and
// restore, still run the hide routine, once.
TEST(FormShow, TheProgramsHideRunsTheHideRoutineAlsoAfterAMinimise) {
    Window modeless;
    modeless.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modeless));
    modeless.showMinimized();
    QCoreApplication::processEvents();
    modeless.closeForm();
    EXPECT_EQ(modeless.ran(), "FormShow FormHide");

    Window modal;
    QTimer::singleShot(0, &modal, [&] {
        QTest::keyClicks(modal.edit, QStringLiteral("ARROZ"));
        minimiseAndRestore(modal);
        modal.closeForm(QDialog::Accepted);
    });
    EXPECT_EQ(modal.showModal(), QDialog::Accepted);
    EXPECT_EQ(modal.ran(), "FormShow FormHide");
    EXPECT_EQ(modal.edit->text().toStdString(), "ARROZ");
}

} // namespace
