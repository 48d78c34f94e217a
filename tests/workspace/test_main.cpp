#include "tests/support/test_environment.h"

// The bus carries the notices of the application's own notifier.
int main(int argc, char **argv) {
    return rythmora::testsupport::runQtTests(argc, argv, /*withSessionBus=*/true);
}
