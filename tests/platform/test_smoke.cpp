/*
 * Checks only that Qt and GoogleTest build and work together.
 */
#include <QString>
#include <gtest/gtest.h>

TEST(Build, QtAndGoogleTestWork) {
    EXPECT_EQ(QString("a").toUpper(), QString("A"));
}
