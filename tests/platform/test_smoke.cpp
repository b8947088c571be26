#include <gtest/gtest.h>
#include <QString>

TEST(Build, QtAndGoogleTestWork) { EXPECT_EQ(QString("a").toUpper(), QString("A")); }
