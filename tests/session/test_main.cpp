#include "tests/support/test_environment.h"

// The session's debounce needs an application object; nothing here talks to the bus.
int main(int argc, char **argv) {
    return rythmora::testsupport::runQtTests(argc, argv, /*withSessionBus=*/false);
}
