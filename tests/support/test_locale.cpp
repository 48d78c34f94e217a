/*
 * Registers a gtest global environment during static initialisation, so its SetUp switches the C
 * locale before any test runs. A plain run without RYTHMORA_TEST_LOCALE changes nothing.
 */
#include "tests/support/test_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rythmora::testsupport {

const char *requestedTestLocale() {
    const char *name = std::getenv("RYTHMORA_TEST_LOCALE");
    // An empty value counts as unset.
    return name && *name ? name : nullptr;
}

bool localeUsesDecimalComma() {
    char printed[32];
    // Under the C locale this prints "812.50"; only a locale with a decimal comma gives the string
    // compared below.
    std::snprintf(printed, sizeof printed, "%.2f", 812.5);
    return std::strcmp(printed, "812,50") == 0;
}

namespace {

class LocaleEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        const char *name = requestedTestLocale();
        if (!name) return;
        // A locale that is not installed makes setlocale return null.
        if (!std::setlocale(LC_ALL, name)) {
            std::fprintf(stderr, "cannot set locale %s (run scripts/install-deps to generate it)\n", name);
            std::exit(1);
        }
        // A French run that still printed a decimal point would test nothing.
        if (std::strncmp(name, "fr_FR", 5) == 0 && !localeUsesDecimalComma()) {
            std::fprintf(stderr, "locale %s was set but printf still writes a decimal point\n", name);
            std::exit(1);
        }
    }
};

[[maybe_unused]] ::testing::Environment *const kLocaleEnvironment =
    ::testing::AddGlobalTestEnvironment(new LocaleEnvironment);

} // namespace

} // namespace rythmora::testsupport
