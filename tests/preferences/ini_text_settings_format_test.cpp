// Rythmora.conf in the settings format of the store: the text QSettings' IniFormat writes and
// reads (users' files were written by it), with typed values other than text and bytes left out.
// Qt's own IniFormat is the reference for the text; each side gets its own file, as QSettings
// shares what it read of one path between all its objects.
#include "preferences/ini_text_settings_format.h"
#include "preferences/key_value_store.h"
#include "tests/support/log_capture.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

// Gives each test its own temporary folder. path() names a file in it, write() replaces a file's
// bytes, and read() returns a file's bytes or an empty array if the file cannot be opened. A
// failed ASSERT in write() leaves only that helper.
class IniTextSettingsFormatTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    static void write(const QString &file, const QByteArray &bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// One key and its value; the value's QVariant type chooses which SettingsKeyValueStore setter the
// write test calls.
struct Entry {
    QString key;
    QVariant value;
};

// What the store writes: text, 64-bit numbers, flags and bytes, under keys with and without groups.
const QList<Entry> &storedEntries() {
    // Keys containing '/' become groups. "General/key" is a group literally named General, and the
    // read test shows that group as "[%General]". The byte and NUL entries pass explicit lengths
    // so the embedded zero bytes are kept instead of ending the literal.
    static const QList<Entry> entries{
        {QStringLiteral("pulsoria.preferences.favoriteStrapName"), QStringLiteral("Polar H10 7A1B2C3D")},
        {QStringLiteral("pulsoria.preferences.durationMinutes"), QVariant::fromValue<qlonglong>(-12)},
        {QStringLiteral("pulsoria.preferences.showRespirationAnalysis"), true},
        {QStringLiteral("flagOff"), false},
        {QStringLiteral("pulsoria.preferences.normativeOverrides"),
         QByteArray(R"({"meanHR":{"lower":55,"upper":75},"note":"a;b=c, d"})")},
        {QStringLiteral("bytes"), QByteArray("\x00"
                                             "12\x7f\x80\xff"
                                             "a\\\"\n",
                                             11)},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("spaces"), QStringLiteral("  two sides  ")},
        {QStringLiteral("separators"), QStringLiteral("a;b,c=d")},
        {QStringLiteral("escapes"), QStringLiteral("quote \" backslash \\ line\nbreak\ttab\rcr\x01"
                                                   "1f")},
        {QStringLiteral("at"), QStringLiteral("@Polar, 9A")},
        {QStringLiteral("typedLooking"), QStringLiteral("@Variant(\\0\\0\\0\\x7f)")},
        {QStringLiteral("nul"), QString::fromLatin1("a\0"
                                                    "b1",
                                                    4)},
        {QStringLiteral("nonAscii"), QStringLiteral("Résumé ✓ 😀 Ωmega")},
        {QStringLiteral("pulsoria.preferences.recordingFolderPath"),
         QStringLiteral("/home/ü/Téléchargements")},
        {QStringLiteral("group/key"), QStringLiteral("in a group")},
        {QStringLiteral("group/sub/key"), QStringLiteral("two deep")},
        {QStringLiteral("General/key"), QStringLiteral("a group named General")},
        {QStringLiteral("Zeta group/Ké y;=%"), QStringLiteral("odd key")},
        {QStringLiteral("clé 😀"), QStringLiteral("non-ASCII key")},
    };
    return entries;
}

// Both writers live inside this scope, so both are destroyed, and their files saved, before the
// bytes are compared.
TEST_F(IniTextSettingsFormatTest, WritesTheTextIniFormatWrites) {
    {
        QSettings reference(path("reference.conf"), QSettings::IniFormat);
        SettingsKeyValueStore ours(path("ours.conf"));
        for (const Entry &e : storedEntries()) {
            reference.setValue(e.key, e.value);
            // Text, bytes and flags have their own setters; the one remaining type, the qlonglong
            // -12, goes to setInteger.
            switch (e.value.typeId()) {
            case QMetaType::QString:
                ours.setText(e.key, e.value.toString());
                break;
            case QMetaType::QByteArray:
                ours.setBytes(e.key, e.value.toByteArray());
                break;
            case QMetaType::Bool:
                ours.setBool(e.key, e.value.toBool());
                break;
            default:
                ours.setInteger(e.key, e.value.toLongLong());
            }
        }
    }
    const QByteArray written = read(path("ours.conf"));
    EXPECT_EQ(written, read(path("reference.conf")));

    // Read back, each value is what was written, and writing it again changes no byte.
    write(path("again.conf"), written);
    {
        // A plain QSettings reads the copied file through the custom format, independently of the
        // store.
        QSettings again(path("again.conf"), iniTextSettingsFormat());
        for (const Entry &e : storedEntries()) {
            SCOPED_TRACE(e.key.toStdString());
            // Numbers and flags come back as their text, as from IniFormat.
            const QVariant expected =
                e.value.typeId() == QMetaType::QString || e.value.typeId() == QMetaType::QByteArray
                    ? e.value
                    : QVariant(e.value.toString());
            EXPECT_EQ(again.value(e.key), expected);
        }
        // Writes the value the key already holds; the file saved when `again` is destroyed must
        // still equal the original bytes.
        again.setValue(QStringLiteral("flagOff"), QStringLiteral("false"));
    }
    EXPECT_EQ(read(path("again.conf")), written);
}

// A file as people and other programs write it: comments, blank and continued lines, CRLF, a byte
// order mark, quotes, escapes, lists, sections written twice, escaped section names and keys.
TEST_F(IniTextSettingsFormatTest, ReadsAFileAsIniFormatReadsIt) {
    const QByteArray file = "\xef\xbb\xbf; a comment\r\n"
                            "\r\n"
                            "top = value before any section  \r\n"
                            "[General]\n"
                            "plain=text\n"
                            "  spaced  =  spaced value\t \n"
                            "quoted=\" kept ; spaces \"\n"
                            "list=a, b ,\"c, d\", @@e\n"
                            "bytesList=@ByteArray(x), y\n"
                            "escapes=\\x41\\101\\0\\t\\\"\\\\\\q\\x\n"
                            "hexRun=\\x4142\n"
                            "continued=first \\\n"
                            "  second\n"
                            "doubleAt=@@at\n"
                            "string=@String(s)\n"
                            "bytes=@ByteArray(\\xff\\0z)\n"
                            "notTyped=@Variant(no closing\n"
                            "utf8=R\xc3\xa9sum\xc3\xa9 \xe2\x9c\x93\n"
                            "no equals sign here\n"
                            "key\\with\\slashes=grouped\n"
                            "%U20ACuro%20key=escaped key\n"
                            "duplicate=first\n"
                            "[%General]\n"
                            "k=in a group named General\n"
                            "[gr%20oup]\n"
                            "k=1\n"
                            "[General]\n"
                            "duplicate=second\n"
                            "[unclosed\n"
                            "k=v\n";
    // IniFormat passes over a byte order mark when looking for sections, not in the first one's keys.
    const QByteArray markThenKey = "\xef\xbb\xbf  spaced key=after the mark\n[s]\nk=v\n";
    int n = 0;
    // n numbers each pair of files, so the second text never reuses the first text's paths or
    // their cached contents.
    for (const QByteArray &text : {file, markThenKey}) {
        const QString referencePath = path("reference.conf") + QString::number(n);
        const QString oursPath = path("ours.conf") + QString::number(n++);
        write(referencePath, text);
        write(oursPath, text);
        const QSettings reference(referencePath, QSettings::IniFormat);
        const QSettings ours(oursPath, iniTextSettingsFormat());
        const QStringList keys = reference.allKeys();
        // Keys must match in order, not just as a set.
        EXPECT_EQ(ours.allKeys(), keys);
        // Guards against both sides reading nothing and every later check passing vacuously.
        ASSERT_GE(keys.size(), 2);
        for (const QString &key : keys) {
            SCOPED_TRACE(key.toStdString());
            EXPECT_EQ(ours.value(key), reference.value(key));
        }
    }
}

// A typed value other than text or bytes — the @Variant whose stated length makes IniFormat ask
// for memory among them — is left out with a line naming it; the rest is read and kept.
TEST_F(IniTextSettingsFormatTest, ATypedValueIsLeftOutWithALogLineAndTheRestKept) {
    const QByteArray file = "[General]\n"
                            "pulsoria.preferences.ageBracket=@Variant(\\0\\0\\0\\f\\0\\xff\\xff\\xff)\n"
                            "pulsoria.preferences.biologicalSex=female\n"
                            "pulsoria.preferences.chartMetric=@DateTime(\\0\\0\\0\\x10)\n"
                            "pulsoria.preferences.durationMinutes=30\n"
                            "rect=@Rect(1 2 3 4)\n"
                            "invalid=@Invalid()\n"
                            "list=a, @Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\n"
                            "[window]\n"
                            "size=@Size(10 20)\n"
                            "title=kept\n";
    write(path("Rythmora.conf"), file);
    // Collects log lines written during the store's lifetime, including those written when it
    // loads and saves.
    testsupport::LogCapture log;
    {
        SettingsKeyValueStore store(path("Rythmora.conf"));
        // "list" is dropped whole because one of its items is typed, and "window/size" is dropped
        // from inside a group.
        for (const char *key : {"pulsoria.preferences.ageBracket", "pulsoria.preferences.chartMetric", "rect",
                                "invalid", "list", "window/size"})
            EXPECT_FALSE(store.contains(QString::fromLatin1(key))) << key;
        EXPECT_EQ(store.text(QStringLiteral("pulsoria.preferences.biologicalSex")), QStringLiteral("female"));
        // The stored text "30" is read as the integer 30.
        EXPECT_EQ(store.integer(QStringLiteral("pulsoria.preferences.durationMinutes")), 30);
        EXPECT_EQ(store.text(QStringLiteral("window/title")), QStringLiteral("kept"));
        // This write replaces a left-out key and makes the store save the file when it is
        // destroyed at the end of the scope.
        store.setText(QStringLiteral("pulsoria.preferences.ageBracket"), QStringLiteral("35-44"));
    }
    // Exactly one line per left-out key: six keys, six lines, each naming the file, the quoted key
    // and the words "left out".
    ASSERT_EQ(log.lines().size(), 6);
    for (const char *key : {"pulsoria.preferences.ageBracket", "pulsoria.preferences.chartMetric", "rect",
                            "invalid", "list", "window/size"}) {
        EXPECT_TRUE(std::any_of(log.lines().cbegin(), log.lines().cend(),
                                [&](const QString &line) {
                                    return line.contains(path("Rythmora.conf")) &&
                                           line.contains(QStringLiteral("\"%1\"").arg(QLatin1String(key))) &&
                                           line.contains(QLatin1String("left out"));
                                }))
            << key << log.text();
    }
    // The saved file holds only the kept keys, in key order, with the new ageBracket in place of
    // the typed one and a blank line between sections.
    EXPECT_EQ(read(path("Rythmora.conf")), QByteArray("[General]\n"
                                                      "pulsoria.preferences.ageBracket=35-44\n"
                                                      "pulsoria.preferences.biologicalSex=female\n"
                                                      "pulsoria.preferences.durationMinutes=30\n"
                                                      "\n"
                                                      "[window]\n"
                                                      "title=kept\n"));
}

} // namespace
} // namespace rythmora
