#include "tests/support/test_environment.h"

// The bus carries the desktop notices.
int main(int argc, char **argv) {
    return rythmora::testsupport::runQtTests(argc, argv, /*withSessionBus=*/true);
}
