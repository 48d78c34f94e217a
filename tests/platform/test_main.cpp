#include "tests/support/test_environment.h"

// A private session bus: the desktop notices and the file revealer talk to stand-ins on it.
int main(int argc, char **argv) {
    return rythmora::testsupport::runQtTests(argc, argv, /*withSessionBus=*/true);
}
