#include "tests/support/test_environment.h"

#include <QApplication>

#include <gtest/gtest.h>

// The export sheet's widgets need a QApplication rather than the QGuiApplication of the shared
// main; the isolation (private home and XDG folders, offscreen platform, no session bus) is the same.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    rythmora::testsupport::IsolatedEnvironment environment(/*withSessionBus=*/false);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
