#include "report/report_pdf_composer.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace rythmora {
namespace {

// Noon of 15 December in the machine's own time zone, whose day the report shows: any fixed
// instant is another day somewhere between UTC-12 and UTC+14.
const QDateTime kExamDate(QDate(2026, 12, 15), QTime(12, 0));

TEST(ReportFileName, NamePartCleaning) {
    const struct {
        const char *name;
        QString patientName;
        QString expected;
    } cases[] = {
        {"empty", QString(), QString()},
        {"blank with line breaks", QStringLiteral(" \t\n \r\n"), QString()},
        {"only disallowed characters", QStringLiteral("***"), QString()},
        {"accent and double blank", QStringLiteral("Émilie  Dupont"), QStringLiteral("Emilie-Dupont")},
        {"apostrophe", QStringLiteral("O'Brien"), QStringLiteral("O-Brien")},
        {"underscore kept", QStringLiteral("Anne_Marie"), QStringLiteral("Anne_Marie")},
        {"punctuation at both ends", QStringLiteral("(-Jean.)"), QStringLiteral("Jean")},
        {"hyphen runs collapse", QStringLiteral("Jean---Paul -- Marie"), QStringLiteral("Jean-Paul-Marie")},
        {"path separators", QStringLiteral("a/b\\c"), QStringLiteral("a-b-c")},
        {"digits kept", QStringLiteral("Patient 42"), QStringLiteral("Patient-42")},
        {"decomposed accent", QStringLiteral("Zoe\u0301"), QStringLiteral("Zoe")},
        {"Greek to Latin", QStringLiteral("Σοφία"), QStringLiteral("Sophia")},
        {"Han to Latin", QStringLiteral("王"), QStringLiteral("wang")},
        {"emoji dropped", QStringLiteral("Zoé 👍🏽"), QStringLiteral("Zoe")},
        {"letters without decomposition stay", QStringLiteral("Øyvind Straße"),
         QStringLiteral("Øyvind-Straße")},
        {"lone surrogate", QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B"), QStringLiteral("A-B")},
        {"100 letters cut to 64", QString(100, QLatin1Char('a')), QString(64, QLatin1Char('a'))},
        // The cut comes after the 64th character, so the hyphen there stays.
        {"cut after a hyphen", QString(63, QLatin1Char('a')) + QStringLiteral("-bcd"),
         QString(63, QLatin1Char('a')) + QStringLiteral("-")},
        // A base letter with an enclosing mark is one character: 64 of them, none split.
        {"characters, not code units",
         QString(70, QLatin1Char('x')).replace(QLatin1String("x"), QStringLiteral("o\u20DD")),
         QString(64, QLatin1Char('x')).replace(QLatin1String("x"), QStringLiteral("o\u20DD"))},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ReportPDFComposer::sanitizedFileNameComponent(c.patientName), c.expected) << c.name;
    }
}

TEST(ReportFileName, FullNames) {
    const struct {
        const char *name;
        QString patientName;
        QString expected;
    } cases[] = {
        {"no name", QString(), QStringLiteral("Rapport-HRV-2026-12-15.pdf")},
        {"blank name", QStringLiteral("   "), QStringLiteral("Rapport-HRV-2026-12-15.pdf")},
        {"asterisks", QStringLiteral("***"), QStringLiteral("Rapport-HRV-2026-12-15.pdf")},
        {"accented name", QStringLiteral("Émilie  Dupont"),
         QStringLiteral("Rapport-HRV-Emilie-Dupont-2026-12-15.pdf")},
        {"cut after a hyphen", QString(63, QLatin1Char('a')) + QStringLiteral("-b"),
         QStringLiteral("Rapport-HRV-") + QString(63, QLatin1Char('a')) + QStringLiteral("--2026-12-15.pdf")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ReportPDFComposer::suggestedFileName(c.patientName, kExamDate), c.expected) << c.name;
    }
}

TEST(ReportFileName, NeverLongerThanAFolderAccepts) {
    // Each character here is a base and five enclosing circles, 1 + 5 × 3 = 16 bytes: 64 of them
    // would make a name of over 1000 bytes. With 27 bytes of prefix, hyphen, date and extension,
    // 228 bytes are left: 14 whole characters (224 bytes).
    const QString heavy = QStringLiteral("o\u20DD\u20DD\u20DD\u20DD\u20DD");
    QString name;
    for (int i = 0; i < 64; ++i)
        name += heavy;
    QString expectedPart;
    for (int i = 0; i < 14; ++i)
        expectedPart += heavy;
    EXPECT_EQ(ReportPDFComposer::suggestedFileName(name, kExamDate),
              QStringLiteral("Rapport-HRV-") + expectedPart + QStringLiteral("-2026-12-15.pdf"));

    // One character heavier than all the room gives the name without a patient part.
    QString monster = QStringLiteral("o");
    for (int i = 0; i < 100; ++i)
        monster += QChar(0x20DD);
    EXPECT_EQ(ReportPDFComposer::suggestedFileName(monster, kExamDate),
              QStringLiteral("Rapport-HRV-2026-12-15.pdf"));

    const QString samples[] = {QString(64, QChar(0x4E2D)), QString(300, QChar(0x00E9)),
                               QString(64, QChar(0x0905)), QString(200, QStringLiteral("👍🏽").at(0))};
    for (const QString &s : samples) {
        EXPECT_LE(ReportPDFComposer::suggestedFileName(s, kExamDate).toUtf8().size(), 255);
    }
}

// Sets TZ for one test and puts it back.
class TimeZoneScope {
  public:
    explicit TimeZoneScope(const char *zone) : had_(std::getenv("TZ") != nullptr) {
        if (had_) old_ = std::getenv("TZ");
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZoneScope() {
        if (had_) {
            ::setenv("TZ", old_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    bool had_;
    std::string old_;
};

TEST(ReportFileName, DateIsTheDayInTheUsersTimeZone) {
    // 23:30 UTC on the 14th is half past midnight on the 15th in Paris, still the 14th in New York.
    const QDateTime instant(QDate(2026, 12, 14), QTime(23, 30), QTimeZone::utc());
    {
        TimeZoneScope zone("Europe/Paris");
        EXPECT_EQ(ReportPDFComposer::suggestedFileName(QString(), instant),
                  QStringLiteral("Rapport-HRV-2026-12-15.pdf"));
    }
    {
        TimeZoneScope zone("America/New_York");
        EXPECT_EQ(ReportPDFComposer::suggestedFileName(QString(), instant),
                  QStringLiteral("Rapport-HRV-2026-12-14.pdf"));
    }
}

TEST(ReportFileName, DateInWesternDigitsWhateverTheLocale) {
    const QLocale previous;
    for (const char *locale : {"ar_EG", "fa_IR", "th_TH", "fr_FR"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        EXPECT_EQ(ReportPDFComposer::suggestedFileName(QStringLiteral("Anne"), kExamDate),
                  QStringLiteral("Rapport-HRV-Anne-2026-12-15.pdf"))
            << locale;
    }
    QLocale::setDefault(previous);
}

} // namespace
} // namespace rythmora
