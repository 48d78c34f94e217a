/*
 * Tests how documentationURL chooses the help address. With no override, the site base is followed
 * by a path picked from the language code: French opens the base itself, Spanish, Russian and
 * English their own folders, and every other code, including an empty one, the English folder. An
 * override replaces the site only when it is an absolute http or https address with a host. The
 * last fixture reads the real environment variable and default locale, and restores both after
 * each test.
 */
#include "app/documentation_link.h"
#include "tests/views/qt_printers.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>

namespace rythmora {
namespace {

// Built once from kDocumentationSiteBase; every expected address is this base with a language path
// appended, or the base on its own.
const QString kBase = QString::fromLatin1(kDocumentationSiteBase);

// One table row: a test name, the language code passed in, and the path expected after the base.
struct LanguageCase {
    const char *name;
    const char *code;
    const char *expectedPath;
};

class DocumentationLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(DocumentationLanguage, SiteBaseFollowedByTheLanguagePath) {
    // The override is given as nullopt, so only the language code decides the path.
    const LanguageCase &c = GetParam();
    EXPECT_EQ(documentationURL(std::nullopt, QString::fromUtf8(c.code)),
              QUrl(kBase + QString::fromUtf8(c.expectedPath)));
}

// The lambda turns each row's name into the test name, so each name must be a valid identifier.
// German has no folder of its own and falls to English.
INSTANTIATE_TEST_SUITE_P(Table, DocumentationLanguage,
                         ::testing::Values(LanguageCase{"French_isTheSiteRoot", "fr", ""},
                                           LanguageCase{"German_readsEnglish", "de", "en/"},
                                           LanguageCase{"Spanish", "es", "es/"},
                                           LanguageCase{"Russian", "ru", "ru/"},
                                           LanguageCase{"English", "en", "en/"},
                                           LanguageCase{"NoLanguage", "", "en/"},
                                           // The comparison is exact: a code in capitals is another code.
                                           LanguageCase{"CapitalFR_isNotFrench", "FR", "en/"},
                                           LanguageCase{"RegionTagIsNotACode", "fr_CA", "en/"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A nullopt value means no override was given at all, which is distinct from an empty or blank
// string.
struct OverrideCase {
    const char *name;
    std::optional<const char *> value;
    std::optional<const char *> expected; // none: the site in French
};

class DocumentationOverride : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(DocumentationOverride, OnlyAbsoluteWebAddressesReplaceTheSite) {
    const OverrideCase &c = GetParam();
    std::optional<QString> value;
    if (c.value) value = QString::fromUtf8(*c.value);
    // The language is fixed to French, so every refused override falls back to the bare base, the
    // French root.
    const QUrl url = documentationURL(value, QStringLiteral("fr"));
    if (c.expected) {
        EXPECT_EQ(url, QUrl(QString::fromUtf8(*c.expected)));
    } else {
        EXPECT_EQ(url, QUrl(kBase));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DocumentationOverride,
    ::testing::Values(OverrideCase{"Unset", std::nullopt, std::nullopt},
                      OverrideCase{"Empty", "", std::nullopt}, OverrideCase{"Blank", "   ", std::nullopt},
                      OverrideCase{"Https", "https://mirror.example.org/hrv/manual/",
                                   "https://mirror.example.org/hrv/manual/"},
                      OverrideCase{"HttpWithPortAndQuery", "http://localhost:8000/docs?lang=de",
                                   "http://localhost:8000/docs?lang=de"},
                      OverrideCase{"SchemeInCapitals", "HTTPS://docs.example.org/",
                                   "https://docs.example.org/"},
                      // Anything the browser would hand to a file or to another program stays out.
                      OverrideCase{"LocalFile", "file:///etc/passwd", std::nullopt},
                      OverrideCase{"Script", "javascript:alert(1)", std::nullopt},
                      OverrideCase{"OtherScheme", "ftp://example.org/docs", std::nullopt},
                      OverrideCase{"NoScheme", "docs.example.org/manual", std::nullopt},
                      OverrideCase{"NoHost", "https:///manual", std::nullopt},
                      OverrideCase{"NotAnAddress", "http://exa mple.org/", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Every language path must form a valid https address. The base ends with a slash, so appending
// "es/" yields a folder inside it.
TEST(DocumentationURL, SiteBaseJoinsEveryLanguagePathIntoAValidAddress) {
    for (const char *code : {"fr", "es", "ru", "en", ""}) {
        const QUrl url = documentationURL(std::nullopt, QString::fromLatin1(code));
        EXPECT_TRUE(url.isValid()) << code;
        EXPECT_EQ(url.scheme(), QStringLiteral("https")) << code;
    }
    EXPECT_TRUE(kBase.endsWith(QLatin1Char('/')));
}

// The process's own reading: the environment variable and the application's locale.
class DocumentationURLOfTheProcess : public ::testing::Test {
  protected:
    // Runs even after a failed check, so later tests see the variable unset and the system locale
    // again.
    void TearDown() override {
        qunsetenv(kDocumentationURLVariable);
        QLocale::setDefault(QLocale::system());
    }
};

TEST_F(DocumentationURLOfTheProcess, FollowsTheLocaleAndTheEnvironment) {
    qunsetenv(kDocumentationURLVariable);
    // The Mexican region still gives "es": only the language part of the locale counts.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    EXPECT_EQ(currentLanguageCode(), QStringLiteral("es"));
    EXPECT_EQ(documentationURL(), QUrl(kBase + QStringLiteral("es/")));

    QLocale::setDefault(QLocale(QLocale::French, QLocale::Canada));
    EXPECT_EQ(documentationURL(), QUrl(kBase));

    // The C locale yields an empty code, which falls back to English.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(currentLanguageCode(), QString());
    EXPECT_EQ(documentationURL(), QUrl(kBase + QStringLiteral("en/")));

    qputenv(kDocumentationURLVariable, "https://docs.example.org/rythmora/");
    EXPECT_EQ(documentationURL(), QUrl(QStringLiteral("https://docs.example.org/rythmora/")));
    // An empty variable counts as no override; the locale is still C, so the English path returns.
    qputenv(kDocumentationURLVariable, "");
    EXPECT_EQ(documentationURL(), QUrl(kBase + QStringLiteral("en/")));
}

} // namespace
} // namespace rythmora
