#include "preferences/key_value_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

// What a settings file holds when another program (or a person) wrote it: every value is text,
// except the forms QSettings marks itself.
TEST(KeyValueStoreTest, TypedReadingOfASettingsFileWrittenByHand) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.conf");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\n"
                   "number=12\n"
                   "negative=-3\n"
                   "fraction=7.9\n"
                   "word=abc\n"
                   "empty=\n"
                   "flag=true\n"
                   "flagOff=false\n"
                   "flagOne=1\n"
                   "flagCapital=True\n"
                   "data=@ByteArray(\\x1\\x2)\n");
    }
    const SettingsKeyValueStore store(path);
    struct Case {
        const char *key;
        std::optional<int64_t> integer;
        std::optional<QString> text;
        std::optional<bool> flag;
        bool hasBytes;
    };
    const Case cases[] = {
        {"number", 12, QStringLiteral("12"), std::nullopt, false},
        {"negative", -3, QStringLiteral("-3"), std::nullopt, false},
        {"fraction", 7, QStringLiteral("7.9"), std::nullopt, false},
        {"word", 0, QStringLiteral("abc"), std::nullopt, false},
        {"empty", 0, QString(), std::nullopt, false},
        {"flag", 0, QStringLiteral("true"), true, false},
        {"flagOff", 0, QStringLiteral("false"), false, false},
        {"flagOne", 1, QStringLiteral("1"), std::nullopt, false},
        {"flagCapital", 0, QStringLiteral("True"), std::nullopt, false},
        {"data", 0, std::nullopt, std::nullopt, true},
        {"absent", std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(store.integer(key), c.integer);
        EXPECT_EQ(store.text(key), c.text);
        EXPECT_EQ(store.boolean(key), c.flag);
        EXPECT_EQ(store.bytes(key).has_value(), c.hasBytes);
    }
    EXPECT_EQ(store.bytes(QStringLiteral("data")), QByteArray("\x01\x02", 2));
}

TEST(KeyValueStoreTest, RawValuesOfOtherTypes) {
    MemoryKeyValueStore store;
    store.setRaw("double", 2.7);
    store.setRaw("nan", std::nan(""));
    store.setRaw("huge", 1e300);
    store.setRaw("bool", true);
    store.setRaw("list", QStringList{"a", "b"});
    EXPECT_EQ(store.integer("double"), 2);
    EXPECT_EQ(store.integer("nan"), 0);
    EXPECT_EQ(store.integer("huge"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(store.integer("bool"), 1);
    EXPECT_EQ(store.integer("list"), 0);
    EXPECT_EQ(store.text("bool"), std::nullopt);
    EXPECT_EQ(store.text("list"), std::nullopt);
    EXPECT_EQ(store.boolean("double"), std::nullopt);
}

TEST(KeyValueStoreTest, SettingsFileKeepsEveryTypeAcrossReopening) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.conf");
    const QByteArray data("{\"a\":1}\0\xff", 9);
    {
        SettingsKeyValueStore store(path);
        store.setInteger("pulsoria.preferences.durationMinutes", 12);
        store.setText("pulsoria.preferences.favoriteStrapName", QStringLiteral("@Polar H10, 9A"));
        store.setText("empty", QString());
        store.setText("numeric text", QStringLiteral("42"));
        store.setBytes("pulsoria.preferences.normativeOverrides", data);
        store.setBool("pulsoria.preferences.showRespirationAnalysis", false);
        store.setBool("gone", true);
        store.remove("gone");
        // Written through at once: another reader sees it while the first is still open.
        EXPECT_EQ(SettingsKeyValueStore(path).integer("pulsoria.preferences.durationMinutes"), 12);
    }
    const SettingsKeyValueStore reopened(path);
    EXPECT_EQ(reopened.integer("pulsoria.preferences.durationMinutes"), 12);
    EXPECT_EQ(reopened.text("pulsoria.preferences.favoriteStrapName"), QStringLiteral("@Polar H10, 9A"));
    EXPECT_EQ(reopened.text("empty"), QString());
    EXPECT_TRUE(reopened.contains("empty"));
    EXPECT_EQ(reopened.text("numeric text"), QStringLiteral("42"));
    EXPECT_EQ(reopened.bytes("pulsoria.preferences.normativeOverrides"), data);
    EXPECT_EQ(reopened.boolean("pulsoria.preferences.showRespirationAnalysis"), false);
    EXPECT_FALSE(reopened.contains("gone"));
}

TEST(KeyValueStoreTest, DefaultFileIsInTheUsersConfigurationFolder) {
    const SettingsKeyValueStore store;
    EXPECT_EQ(store.fileName(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/Rythmora/Rythmora.conf");
}

} // namespace
} // namespace rythmora
