// The application switches the C library to the user's locale; what it writes and reads must not
// notice. With RYTHMORA_TEST_LOCALE set (CTest's second runs use fr_FR.UTF-8), every test of a
// program linked with this runs under that locale, and the run fails at once when the locale
// cannot be set or, for fr_FR, when printf does not write a decimal comma under it.
#pragma once

namespace rythmora::testsupport {

// The locale asked for by RYTHMORA_TEST_LOCALE, or null for a plain run.
const char *requestedTestLocale();

// Whether the locale in force writes "812,50" for 812.5: proves a comma run tests something.
bool localeUsesDecimalComma();

} // namespace rythmora::testsupport
