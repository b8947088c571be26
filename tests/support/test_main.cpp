#include "kolva/app/application.h"
#include "tests/support/testdb.h"
#include <gtest/gtest.h>

// Every test program runs with the program's application object (offscreen) so windows can be built
// and failures in event handlers are caught as in the program.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    kolva::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    kolva::test::TestDatabase::shutdown();
    return rc;
}
