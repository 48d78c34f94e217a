// The shell needs a widget application; the rest is the shared isolation of every Qt test program.
#include "tests/support/test_environment.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // Never a real display, even when the variable was forgotten.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rythmora::testsupport::IsolatedEnvironment environment(/*withSessionBus=*/false);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
