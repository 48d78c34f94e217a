/*
 * Runs the preferences tests through runQtTests, with no session bus.
 */
#include "tests/support/test_environment.h"

int main(int argc, char **argv) {
    return rythmora::testsupport::runQtTests(argc, argv, /*withSessionBus=*/false);
}
