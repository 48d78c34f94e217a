// The application switches the C library to the user's locale; the codecs must not notice.
// With RYTHMORA_TEST_LOCALE set (CTest's second run uses fr_FR.UTF-8) every test of this binary
// runs under that locale, and the run fails at once when the locale cannot be set.
#include "model/header_lines.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *requestedLocale() {
    const char *name = std::getenv("RYTHMORA_TEST_LOCALE");
    return name && *name ? name : nullptr;
}

class LocaleEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        const char *name = requestedLocale();
        if (!name) return;
        if (!std::setlocale(LC_ALL, name)) {
            std::fprintf(stderr, "cannot set locale %s (run scripts/install-deps to generate it)\n", name);
            std::exit(1);
        }
    }
};

[[maybe_unused]] ::testing::Environment *const kLocaleEnvironment =
    ::testing::AddGlobalTestEnvironment(new LocaleEnvironment);

TEST(LocaleRun, PrintfFollowsTheLocaleButHeaderNumbersDoNot) {
    if (!requestedLocale()) GTEST_SKIP() << "RYTHMORA_TEST_LOCALE not set";
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.2f", 15.0);
    // Proves the locale took effect: otherwise this run would test nothing.
    if (std::strncmp(requestedLocale(), "fr_FR", 5) == 0) {
        EXPECT_STREQ(printed, "15,00");
    }
    EXPECT_EQ(rythmora::header::formatFixed(15.0, 2), "15.00");
    EXPECT_EQ(rythmora::header::formatGeneral6(1.5e-7), "1.5e-07");
    EXPECT_EQ(rythmora::header::readReal(u"15.25"), 15.25);
    EXPECT_EQ(rythmora::header::readReal(u"15,25"), std::nullopt);
}

} // namespace
