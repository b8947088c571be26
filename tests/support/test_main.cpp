#include "tests/support/testdb.h"
#include <QApplication>
#include <gtest/gtest.h>

// Every test program runs with a QApplication (offscreen) so windows can be built.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    kolva::test::TestDatabase::shutdown();
    return rc;
}
