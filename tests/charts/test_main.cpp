#include "tests/support/test_environment.h"

#include <QApplication>

#include <gtest/gtest.h>

// Widgets need a QApplication; the rest of the isolation is the shared one.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    rythmora::testsupport::IsolatedEnvironment environment(/*withSessionBus=*/false);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
