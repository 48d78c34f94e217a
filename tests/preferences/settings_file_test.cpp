// The settings file on disk: what the store keeps comes back from a new store, a file that does
// not read whole is kept aside before it is written over, and a failed write loses nothing.
#include "platform/application_folders.h"
#include "preferences/key_value_store.h"
#include "preferences/settings_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace rythmora {
namespace {

class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path() const { return dir.filePath(QStringLiteral("settings.json")); }

    static void write(const QString &file, const QByteArray &bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    static QByteArray read(const QString &file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    QStringList damagedCopies() const {
        return QDir(dir.path())
            .entryList({QStringLiteral("settings.damaged-*.json")},
                       QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    }

    QTemporaryDir dir;
};

QString withNul() {
    QString text = QStringLiteral("before");
    text.append(QChar(0));
    text.append(QStringLiteral("after"));
    return text;
}

// Each value through the public setters, then read by a store opened afterwards: same type, same
// value, and the typed readers give what was set.
TEST_F(SettingsFileTest, EveryValueTheStoreKeepsComesBackFromANewStore) {
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(static_cast<char>(b));
    const struct {
        const char *key;
        QVariant value;
    } cases[] = {
        {"zero", QVariant::fromValue<qlonglong>(0)},
        {"int64 max", QVariant::fromValue<qlonglong>(std::numeric_limits<qint64>::max())},
        {"int64 min", QVariant::fromValue<qlonglong>(std::numeric_limits<qint64>::min())},
        // A double cannot hold it: it would come back as ...992.
        {"2^53 + 1", QVariant::fromValue<qlonglong>(9007199254740993LL)},
        {"-(2^53 + 1)", QVariant::fromValue<qlonglong>(-9007199254740993LL)},
        {"flag on", true},
        {"flag off", false},
        {"empty text", QString()},
        {"quotes and backslashes", QStringLiteral(R"(say "hi" \ C:\path\ \n \u0041 ")")},
        {"commas and equals", QStringLiteral("a, b,, c = d; e")},
        {"line breaks", QStringLiteral("one\ntwo\r\nthree\rfour\tfive")},
        {"other scripts", QStringLiteral("Ελληνικά 日本語 עברית русский 🫀")},
        {"NUL character", withNul()},
        {"text beginning with @", QStringLiteral("@Variant(\\0\\0\\0\\x7f)")},
        {"@ByteArray as text", QStringLiteral("@ByteArray(AQI=)")},
        {"Base64 object as text", QStringLiteral(R"({"base64": "AQI="})")},
        {"INI section as text", QStringLiteral("[General]\nkey=value")},
        {"number as text", QStringLiteral("42")},
        {"flag as text", QStringLiteral("true")},
        {"empty bytes", QByteArray()},
        {"bytes of every value", everyByte},
        {"NUL byte", QByteArray(1, '\0')},
        {"bytes that are JSON", QByteArray(R"({"a":1})")},
        {"bytes that are not UTF-8", QByteArray("\xff\xfe\xc3", 3)},
    };
    {
        SettingsKeyValueStore store(path());
        for (const auto &c : cases) {
            const QString key = QString::fromUtf8(c.key);
            switch (c.value.typeId()) {
            case QMetaType::LongLong:
                store.setInteger(key, c.value.toLongLong());
                break;
            case QMetaType::Bool:
                store.setBool(key, c.value.toBool());
                break;
            case QMetaType::QString:
                store.setText(key, c.value.toString());
                break;
            default:
                store.setBytes(key, c.value.toByteArray());
            }
        }
        // Keys are kept as named, whatever they hold.
        store.setText(QStringLiteral("odd/key [with] = \"marks\" é"), QStringLiteral("kept"));
    }
    testsupport::LogCapture log;
    const SettingsKeyValueStore reopened(path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromUtf8(c.key);
        const QVariant back = reopened.value(key);
        EXPECT_TRUE(sameSettingsValue(back, c.value))
            << back.typeName() << " " << back.toString().toStdString();
        switch (c.value.typeId()) {
        case QMetaType::LongLong:
            EXPECT_EQ(reopened.integer(key), c.value.toLongLong());
            break;
        case QMetaType::Bool:
            EXPECT_EQ(reopened.boolean(key), c.value.toBool());
            break;
        case QMetaType::QString:
            EXPECT_EQ(reopened.text(key), c.value.toString());
            EXPECT_FALSE(reopened.bytes(key).has_value());
            break;
        default:
            EXPECT_EQ(reopened.bytes(key), c.value.toByteArray());
            EXPECT_FALSE(reopened.text(key).has_value());
        }
    }
    EXPECT_EQ(reopened.text(QStringLiteral("odd/key [with] = \"marks\" é")), QStringLiteral("kept"));
    EXPECT_TRUE(log.lines().isEmpty()) << log.text();
    EXPECT_TRUE(damagedCopies().isEmpty());
}

// A file that does not read whole: the store starts from what it can read, says so, and keeps the
// file's bytes aside before its first write; what it writes then reads back whole.
TEST_F(SettingsFileTest, ADamagedFileIsKeptAsideBeforeItIsWrittenOver) {
    QByteArray deep = "{\"a\": ";
    deep.append(QByteArray(5000, '['));
    QByteArray tooLarge = R"({"kept": "no"})";
    tooLarge.append(QByteArray(SettingsKeyValueStore::kMaxFileSize, ' '));
    const struct Case {
        const char *name;
        QByteArray bytes;
        QVariantMap readable;
    } cases[] = {
        {"cut short", R"({"pulsoria.preferences.durationMinutes": 12, "pulsoria.prefer)", {}},
        {"INI text", "[General]\npulsoria.preferences.durationMinutes=12\n", {}},
        // What made the earlier reader ask for gigabytes.
        {"typed value of the INI form", "[General]\nkey=@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff\\xff)\n", {}},
        {"not UTF-8", "{\"name\": \"Polar \xff\"}", {}},
        {"a list at the top", "[1, 2]", {}},
        {"a text at the top", "\"settings\"", {}},
        {"deep nesting", deep, {}},
        {"larger than a settings file", tooLarge, {}},
        {"values of no settings type",
         R"({"kept": 5, "list": [1], "null": null, "object": {"x": 1}, "two members": {"base64": "", "x": 1},)"
         R"( "not Base64": {"base64": "!!"}, "text": "stays"})",
         {{QStringLiteral("kept"), QVariant::fromValue<qlonglong>(5)},
          {QStringLiteral("text"), QStringLiteral("stays")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &copy : damagedCopies())
            ASSERT_TRUE(QFile::remove(dir.filePath(copy)));
        write(path(), c.bytes);
        {
            testsupport::LogCapture log;
            SettingsKeyValueStore store(path());
            for (auto it = c.readable.cbegin(); it != c.readable.cend(); ++it)
                EXPECT_TRUE(sameSettingsValue(store.value(it.key()), it.value())) << it.key().toStdString();
            EXPECT_FALSE(store.contains(QStringLiteral("pulsoria.preferences.durationMinutes")));
            EXPECT_FALSE(log.lines().isEmpty());
            EXPECT_TRUE(std::all_of(log.lines().cbegin(), log.lines().cend(), [&](const QString &line) {
                return line.contains(path());
            })) << log.text();
            // Reading alone writes nothing.
            EXPECT_EQ(read(path()), c.bytes);
            EXPECT_TRUE(damagedCopies().isEmpty());

            store.setInteger(QStringLiteral("pulsoria.preferences.durationMinutes"), 7);
            const QStringList copies = damagedCopies();
            ASSERT_EQ(copies.size(), 1);
            EXPECT_EQ(read(dir.filePath(copies.first())), c.bytes);
            EXPECT_TRUE(log.text().find(dir.filePath(copies.first()).toStdString()) != std::string::npos)
                << log.text();
            // Kept aside once: later changes write over the new file only.
            store.setInteger(QStringLiteral("pulsoria.preferences.durationMinutes"), 8);
            EXPECT_EQ(damagedCopies().size(), 1);
        }
        testsupport::LogCapture log;
        const SettingsKeyValueStore next(path());
        EXPECT_TRUE(log.lines().isEmpty()) << log.text();
        EXPECT_EQ(next.integer(QStringLiteral("pulsoria.preferences.durationMinutes")), 8);
        for (auto it = c.readable.cbegin(); it != c.readable.cend(); ++it)
            EXPECT_TRUE(sameSettingsValue(next.value(it.key()), it.value())) << it.key().toStdString();
    }
}

// A change lands on the file as it is by then: a key a person added while the program ran stays,
// and so does one another store wrote; a damaged edit is kept aside and the values held are kept.
TEST_F(SettingsFileTest, AChangeKeepsWhatWasWrittenToTheFileMeanwhile) {
    SettingsKeyValueStore running(path());
    running.setText(QStringLiteral("mine"), QStringLiteral("first"));

    write(path(), R"({"mine": "first", "byHand": {"base64": "AQI="}})");
    running.setText(QStringLiteral("mine"), QStringLiteral("second"));
    SettingsKeyValueStore(path()).setBool(QStringLiteral("other"), true);
    running.setInteger(QStringLiteral("count"), 3);
    {
        const SettingsKeyValueStore now(path());
        EXPECT_EQ(now.text(QStringLiteral("mine")), QStringLiteral("second"));
        EXPECT_EQ(now.bytes(QStringLiteral("byHand")), QByteArray("\x01\x02", 2));
        EXPECT_EQ(now.boolean(QStringLiteral("other")), true);
        EXPECT_EQ(now.integer(QStringLiteral("count")), 3);
    }

    const QByteArray broken = R"({"mine": "third", "count": 4)";
    write(path(), broken);
    running.setText(QStringLiteral("mine"), QStringLiteral("fourth"));
    ASSERT_EQ(damagedCopies().size(), 1);
    EXPECT_EQ(read(dir.filePath(damagedCopies().first())), broken);
    const SettingsKeyValueStore after(path());
    EXPECT_EQ(after.text(QStringLiteral("mine")), QStringLiteral("fourth"));
    EXPECT_EQ(after.integer(QStringLiteral("count")), 3);
    EXPECT_EQ(after.boolean(QStringLiteral("other")), true);
}

// Where the damaged file cannot be moved aside, it is not written over: the change stays in
// memory. The aside name is made too long for the file system, which stops root as well.
TEST_F(SettingsFileTest, ADamagedFileThatCannotBeMovedAsideIsLeftAsItIs) {
    const QString file = dir.filePath(QString(236, QLatin1Char('s')) + QStringLiteral(".json"));
    const QByteArray damaged = "[General]\nkey=1\n";
    write(file, damaged);
    SettingsKeyValueStore store(file);
    testsupport::LogCapture log;
    store.setText(QStringLiteral("key"), QStringLiteral("2"));
    EXPECT_EQ(read(file), damaged);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(store.text(QStringLiteral("key")), QStringLiteral("2"));
    EXPECT_NE(log.text().find("could not be moved aside"), std::string::npos) << log.text();
}

// On a full disk the write fails whole: the file keeps its last contents, the cause is logged and
// the value is kept for the next change to write.
TEST_F(SettingsFileTest, AWriteThatFailsLeavesTheFileWholeAndKeepsTheValue) {
    const QByteArray earlier = R"({"pulsoria.preferences.favoriteStrapName": "Polar H10 7A1B2C3D"})";
    write(path(), earlier);
    const QString longName(4096, QLatin1Char('x'));
    const testsupport::LimitedRun run = testsupport::runWithFileSizeLimit(1024, [&] {
        testsupport::LogCapture log;
        SettingsKeyValueStore store(path());
        store.setText(QStringLiteral("pulsoria.preferences.favoriteStrapName"), longName);
        std::string report = log.text();
        if (store.text(QStringLiteral("pulsoria.preferences.favoriteStrapName")) == longName)
            report += "value kept\n";
        return report;
    });
    ASSERT_TRUE(run.exited) << run.report;
    EXPECT_NE(run.report.find("Error writing settings: " + path().toStdString()), std::string::npos)
        << run.report;
    EXPECT_NE(run.report.find(testsupport::fileTooLargeText().toStdString()), std::string::npos)
        << "says why: " << run.report;
    EXPECT_NE(run.report.find("value kept"), std::string::npos) << run.report;
    EXPECT_EQ(read(path()), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.json")})
        << "no temporary file left behind";
}

// The file lives in the user's configuration folder; an earlier build's Rythmora.conf beside it
// is neither read nor touched.
TEST_F(SettingsFileTest, TheFileIsInTheConfigurationFolderBesideAnEarlierBuildsFile) {
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Rythmora");
    ASSERT_EQ(applicationConfigFolder(), folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString earlierFile = folder + QStringLiteral("/Rythmora.conf");
    const QByteArray earlier = "[General]\npulsoria.preferences.durationMinutes=12\n";
    write(earlierFile, earlier);
    {
        SettingsKeyValueStore store;
        EXPECT_EQ(store.fileName(), folder + QStringLiteral("/settings.json"));
        EXPECT_FALSE(store.contains(QStringLiteral("pulsoria.preferences.durationMinutes")));
        store.setInteger(QStringLiteral("pulsoria.preferences.durationMinutes"), 3);
    }
    EXPECT_EQ(SettingsKeyValueStore().integer(QStringLiteral("pulsoria.preferences.durationMinutes")), 3);
    EXPECT_EQ(read(earlierFile), earlier);
    QFile::remove(earlierFile);
    QFile::remove(folder + QStringLiteral("/settings.json"));
}

} // namespace
} // namespace rythmora
