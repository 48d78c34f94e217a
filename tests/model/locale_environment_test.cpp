// The header codecs under the locale of RYTHMORA_TEST_LOCALE (tests/support/test_locale.h).
#include "model/header_lines.h"
#include "tests/support/test_locale.h"

#include <gtest/gtest.h>

namespace {

using rythmora::testsupport::requestedTestLocale;

TEST(LocaleRun, PrintfFollowsTheLocaleButHeaderNumbersDoNot) {
    // Runs only when a test locale was requested. It checks that header numbers still use a point
    // whatever printf does, and that readReal refuses a decimal comma.
    if (!requestedTestLocale()) GTEST_SKIP() << "RYTHMORA_TEST_LOCALE not set";
    EXPECT_EQ(rythmora::header::formatFixed(15.0, 2), "15.00");
    EXPECT_EQ(rythmora::header::formatGeneral6(1.5e-7), "1.5e-07");
    EXPECT_EQ(rythmora::header::readReal(u"15.25"), 15.25);
    EXPECT_EQ(rythmora::header::readReal(u"15,25"), std::nullopt);
}

} // namespace
