#include "tests/support/test_environment.h"

// The bus carries the fallback notices that go through the desktop notifier.
int main(int argc, char **argv) {
    return rythmora::testsupport::runQtTests(argc, argv, /*withSessionBus=*/true);
}
