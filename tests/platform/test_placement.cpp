// Pop-up placement: every pop-up stays inside the screen's available area.
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/placement.h"
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using kolva::ui::fitInside;

TEST(Placement, AWindowIsShiftedAsLittleAsNeededToStayOnTheScreen) {
    const QRect screen(0, 0, 1366, 728); // 1366x768 less a 40-pixel task bar
    const QSize keyboard(840, 250);
    struct Case {
        QPoint asked;
        QSize size;
        QRect expected;
    } cases[] = {
        {{100, 100}, keyboard, QRect(QPoint(100, 100), keyboard)},           // fits: untouched
        {{383, 700}, keyboard, QRect(QPoint(383, 478), keyboard)},           // runs off the bottom
        {{-50, 600}, keyboard, QRect(QPoint(0, 478), keyboard)},             // off the left and bottom
        {{900, 10}, keyboard, QRect(QPoint(526, 10), keyboard)},             // off the right
        {{10, 10}, QSize(1400, 800), QRect(QPoint(0, 0), QSize(1400, 800))}, // too large: top-left in
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitInside(screen, c.asked, c.size), c.expected) << c.asked.x() << "," << c.asked.y();
    // A screen that does not start at the origin (a second monitor).
    EXPECT_EQ(fitInside(QRect(1366, 0, 1024, 768), QPoint(2300, 700), QSize(200, 100)),
              QRect(QPoint(2190, 668), QSize(200, 100)));
}

TEST(Placement, PlacingAWindowKeepsItOnItsScreen) {
    QWidget window;
    window.resize(300, 200);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    kolva::ui::placeWithinScreen(window, available.bottomRight() - QPoint(10, 10));
    EXPECT_TRUE(available.contains(window.frameGeometry()));
    kolva::ui::centreWithinScreen(window, QRect(available.topLeft() - QPoint(400, 400), QSize(200, 200)));
    EXPECT_TRUE(available.contains(window.frameGeometry()));
}

TEST(Placement, AWindowShownPartlyOffTheScreenComesBackOnIt) {
    kolva::ui::Form window;
    window.resize(300, 200);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    window.move(available.bottomRight() - QPoint(50, 50));
    window.show();
    EXPECT_TRUE(available.contains(window.frameGeometry()));
}
