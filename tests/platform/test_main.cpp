#include "tests/support/test_environment.h"

// A private session bus: the file revealer talks to a stand-in file manager on it.
int main(int argc, char **argv) {
    return rythmora::testsupport::runQtTests(argc, argv, /*withSessionBus=*/true);
}
