// The R-R file under the locale of RYTHMORA_TEST_LOCALE (tests/support/test_locale.h).
#include "tests/support/test_locale.h"
#include "workspace/rr_text_file.h"

#include <gtest/gtest.h>

namespace {

using rythmora::testsupport::requestedTestLocale;

// Runs only when the environment asks for a locale, so the default run skips it.
TEST(LocaleRun, PrintfFollowsTheLocaleButTheFileDoesNot) {
    if (!requestedTestLocale()) GTEST_SKIP() << "RYTHMORA_TEST_LOCALE not set";
    // Only the point form parses; the comma line contributes no interval, whatever the locale's
    // decimal separator.
    EXPECT_EQ(rythmora::parseRRText(u"812.5\n812,5\n").intervals, QList<double>{812.5});
    // The body line rounds 1234567.5 up to a whole number and carries no group separators,
    // whatever the locale uses.
    EXPECT_EQ(rythmora::rrBodyLine(1234567.5), QStringLiteral("1234568"));
}

} // namespace
