// Test entry for Qt tests: run as a private user, a QApplication on the
// offscreen platform (unless a platform was chosen, so the same tests run
// under Xvfb too) with a watchdog on its dialogs, and GoogleTest.
#include "DialogWatchdog.h"
#include "PrivateUser.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// A test program may name its own offscreen set-up (a screen size, say).
#ifndef TALLYBOX_TEST_PLATFORM
#define TALLYBOX_TEST_PLATFORM "offscreen"
#endif

int main(int argc, char** argv)
{
    tbtest::UsePrivateUser();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", TALLYBOX_TEST_PLATFORM, 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    tbtest::DialogWatchdog watchdog;
    return RUN_ALL_TESTS();
}
