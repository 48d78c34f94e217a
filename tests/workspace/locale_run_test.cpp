// The application switches the C library to the user's locale; the file must not notice. With
// RYTHMORA_TEST_LOCALE set (CTest's second run uses fr_FR.UTF-8) every test of this binary runs
// under that locale, and the run fails at once when the locale cannot be set.
#include "workspace/rr_text_file.h"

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

TEST(LocaleRun, PrintfFollowsTheLocaleButTheFileDoesNot) {
    if (!requestedLocale()) GTEST_SKIP() << "RYTHMORA_TEST_LOCALE not set";
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.2f", 812.5);
    // Proves the locale took effect: otherwise this run would test nothing.
    if (std::strncmp(requestedLocale(), "fr_FR", 5) == 0) {
        EXPECT_STREQ(printed, "812,50");
    }
    EXPECT_EQ(rythmora::parseRRText(u"812.5\n812,5\n").intervals, QList<double>{812.5});
    EXPECT_EQ(rythmora::rrBodyLine(1234567.5), QStringLiteral("1234568"));
}

} // namespace
