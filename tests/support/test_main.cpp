// The main of every Qt test program. Its target chooses, through rythmora_qt_test_main() in
// tests/CMakeLists.txt, whether it needs a widget application and a private session bus.
#include "tests/support/test_environment.h"

int main(int argc, char **argv) {
    using rythmora::testsupport::TestApplication;
    return rythmora::testsupport::runQtTests(argc, argv, RYTHMORA_TEST_SESSION_BUS != 0,
                                             RYTHMORA_TEST_WIDGETS != 0 ? TestApplication::widgets
                                                                        : TestApplication::gui);
}
