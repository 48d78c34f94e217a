/*
 * Tests the three ways a file reaches the program. handedOverFilePath turns a command-line
 * argument into an absolute, cleaned local path, or into nothing. encodeForwardedFiles and
 * decodeForwardedFiles frame a list of paths from a later launch as a magic header, a four-byte
 * big-endian length and NUL-terminated entries, and the decoder classes each message as complete,
 * incomplete or invalid. OpenFileHandler emits one openRRFileURLs notification per file, holding
 * back any file that arrives before mainWindowIsReady.
 */
#include "app/file_hand_over.h"
#include "app/open_file_handler.h"
#include "tests/views/qt_printers.h"

#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>

#include <optional>

namespace rythmora {
namespace {

// ---- Command line ---------------------------------------------------------------------------

struct ArgumentCase {
    const char *name;
    const char *argument;
    // nullopt means the argument must yield no path at all.
    std::optional<const char *> expected;
};

class CommandLineArgument : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandLineArgument, NamesAnAbsoluteLocalPathOrNothing) {
    const ArgumentCase &c = GetParam();
    // The working folder is passed in explicitly. For example, "rest/morning.txt" becomes that
    // folder followed by /rest/morning.txt.
    const auto path = handedOverFilePath(QString::fromUtf8(c.argument), QStringLiteral("/home/ana/records"));
    if (c.expected) {
        EXPECT_EQ(path, QString::fromUtf8(*c.expected));
    } else {
        EXPECT_EQ(path, std::nullopt);
    }
}

// Covers relative resolution and dot cleaning, percent decoding of file URLs, and colons in names.
// It also covers refusing remote hosts, other schemes and an encoded NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineArgument,
    ::testing::Values(
        ArgumentCase{"Absolute", "/data/RR_2024.txt", "/data/RR_2024.txt"},
        ArgumentCase{"RelativeToTheWorkingFolder", "rest/morning.txt", "/home/ana/records/rest/morning.txt"},
        ArgumentCase{"ParentFolder", "../other/a.txt", "/home/ana/other/a.txt"},
        ArgumentCase{"DotsCleaned", "/data/./x/../b.txt", "/data/b.txt"},
        ArgumentCase{"FileURLDecoded", "file:///tmp/morning%20rest.txt", "/tmp/morning rest.txt"},
        ArgumentCase{"FileURLOnLocalhost", "file://localhost/tmp/a.txt", "/tmp/a.txt"},
        ArgumentCase{"ColonInAPlainName", "session:2.txt", "/home/ana/records/session:2.txt"},
        // Qt reads ":/" as its resources; here it is a folder named ":" in the working folder.
        ArgumentCase{"ColonSlashIsAFolderName", ":/fi//a.txt", "/home/ana/records/:/fi/a.txt"},
        ArgumentCase{"NonAsciiName", "/data/séance été.txt", "/data/séance été.txt"},
        ArgumentCase{"Empty", "", std::nullopt},
        // Another machine's file, or a web address: not a local file this program may read.
        ArgumentCase{"FileURLOnAnotherHost", "file://server/share/a.txt", std::nullopt},
        ArgumentCase{"WebAddress", "https://example.org/RR.txt", std::nullopt},
        ArgumentCase{"OtherScheme", "sftp://host/RR.txt", std::nullopt},
        // A path holds no NUL: handed over, this one would have opened /tmp/a instead.
        ArgumentCase{"FileURLWithAnEncodedNul", "file:///tmp/a%00b.txt", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// The empty argument and the web address are dropped, and the relative b.txt is joined to /w; the
// two survivors keep their order.
TEST(CommandLine, KeepsTheOrderAndSkipsWhatNamesNoFile) {
    EXPECT_EQ(handedOverFilePaths({QStringLiteral("b.txt"), QString(), QStringLiteral("https://x.org/a"),
                                   QStringLiteral("/a.txt")},
                                  QStringLiteral("/w")),
              (QStringList{QStringLiteral("/w/b.txt"), QStringLiteral("/a.txt")}));
}

// ---- Messages from later launches ------------------------------------------------------------

QByteArray header(quint32 payloadLength) {
    // Builds a message header by hand, the magic followed by the payload length in four big-endian
    // bytes, so the tests can frame payloads that the encoder would never produce.
    QByteArray bytes(kForwardMagic, kForwardMagicSize);
    char length[4];
    qToBigEndian<quint32>(payloadLength, length);
    bytes.append(length, 4);
    return bytes;
}

TEST(ForwardedMessage, PathsSurviveTheRoundTripInOrder) {
    const QStringList paths{QStringLiteral("/home/ana/RR 1.txt"), QStringLiteral("/tmp/séance.txt"),
                            // A Linux name may hold a line break; only NUL separates entries.
                            QStringLiteral("/tmp/two\nlines.txt"), QStringLiteral("/a.txt")};
    const QByteArray message = encodeForwardedFiles(paths);
    const ForwardedFiles decoded = decodeForwardedFiles(message);
    // refused counts the entries the decoder dropped; none are dropped here.
    EXPECT_EQ(decoded.status, ForwardedMessageStatus::complete);
    EXPECT_EQ(decoded.paths, paths);
    EXPECT_EQ(decoded.refused, 0);
    // messageSize is the number of bytes the decoder consumed, here the whole message.
    EXPECT_EQ(decoded.messageSize, message.size());
}

TEST(ForwardedMessage, AnEmptyListIsACompleteMessage) {
    const ForwardedFiles decoded = decodeForwardedFiles(encodeForwardedFiles({}));
    EXPECT_EQ(decoded.status, ForwardedMessageStatus::complete);
    EXPECT_TRUE(decoded.paths.isEmpty());
    // A message for an empty list consists of the header alone.
    EXPECT_EQ(decoded.messageSize, kForwardHeaderSize);
}

// Every cut of a valid message waits for the rest: a reader that decides early would open half
// a path or drop a slow sender.
TEST(ForwardedMessage, EveryPrefixIsIncomplete) {
    const QByteArray message = encodeForwardedFiles({QStringLiteral("/a/b.txt"), QStringLiteral("/c.txt")});
    // Tries every prefix, from zero bytes up to one byte short of the whole message.
    for (qsizetype size = 0; size < message.size(); ++size) {
        EXPECT_EQ(decodeForwardedFiles(message.first(size)).status, ForwardedMessageStatus::incomplete)
            << size;
    }
    EXPECT_EQ(decodeForwardedFiles(message).status, ForwardedMessageStatus::complete);
}

TEST(ForwardedMessage, BytesAfterTheMessageAreNotPartOfIt) {
    const QByteArray message = encodeForwardedFiles({QStringLiteral("/a.txt")});
    const ForwardedFiles decoded = decodeForwardedFiles(message + "/etc/passwd");
    EXPECT_EQ(decoded.status, ForwardedMessageStatus::complete);
    EXPECT_EQ(decoded.paths, QStringList{QStringLiteral("/a.txt")});
    // Trailing bytes are not read as paths, and messageSize still stops at the message's own end.
    EXPECT_EQ(decoded.messageSize, message.size());
}

struct InvalidCase {
    const char *name;
    QByteArray bytes;
};

class InvalidForwardedMessage : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidForwardedMessage, IsRefusedAsSoonAsItShows) {
    EXPECT_EQ(decodeForwardedFiles(GetParam().bytes).status, ForwardedMessageStatus::invalid);
}

// In the cut-short case the length 6 covers "/a.txt" exactly, leaving no room for its terminating
// NUL, so the last path never ends.
INSTANTIATE_TEST_SUITE_P(Table, InvalidForwardedMessage,
                         ::testing::Values(InvalidCase{"FirstByteWrong", QByteArray("X")},
                                           InvalidCase{"AnotherProgram", QByteArray("GET / HTTP/1.1\r\n")},
                                           InvalidCase{"OlderVersion", QByteArray("RYTHMORA-OPEN/0\n")},
                                           // Refused from its length alone, before a megabyte arrives.
                                           InvalidCase{
                                               "PayloadAboveTheLimit",
                                               header(static_cast<quint32>(kMaxForwardPayloadBytes) + 1)},
                                           InvalidCase{"LargestLength", header(0xFFFFFFFFu)},
                                           InvalidCase{"LastPathCutShort", header(6) + QByteArray("/a.txt")}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ForwardedMessage, AcceptsThePayloadLimitItself) {
    // A payload of exactly the limit. It starts with '/' so its one entry is absolute, and its
    // last byte is a NUL that ends that entry.
    QByteArray payload(kMaxForwardPayloadBytes, 'a');
    payload[0] = '/';
    payload[payload.size() - 1] = '\0';
    const ForwardedFiles decoded =
        decodeForwardedFiles(header(static_cast<quint32>(payload.size())) + payload);
    EXPECT_EQ(decoded.status, ForwardedMessageStatus::complete);
    EXPECT_EQ(decoded.paths.size(), 1);
}

TEST(ForwardedMessage, OnlyAbsolutePathsAreKept) {
    // Of the six entries only the two absolute, readable ones are kept. The relative, empty and
    // tilde entries are refused, and so is the one whose bytes are not valid UTF-8: four refused
    // in all.
    QByteArray payload;
    for (const QByteArray &entry :
         {QByteArray("/ok/one.txt"), QByteArray("relative.txt"), QByteArray(), QByteArray("~/home.txt"),
          QByteArray("/bad/\xff\xfe.txt"), QByteArray("/ok/two.txt")}) {
        payload += entry;
        payload += '\0';
    }
    const ForwardedFiles decoded =
        decodeForwardedFiles(header(static_cast<quint32>(payload.size())) + payload);
    EXPECT_EQ(decoded.status, ForwardedMessageStatus::complete);
    EXPECT_EQ(decoded.paths, (QStringList{QStringLiteral("/ok/one.txt"), QStringLiteral("/ok/two.txt")}));
    EXPECT_EQ(decoded.refused, 4);
}

// ---- Delivery to the main window ----------------------------------------------------------------

TEST(OpenFileHandler, PostsOneNotificationPerFileInOrder) {
    AppNotifications notifications;
    OpenFileHandler handler(notifications);
    // The spy records each notification so their number and order can be checked.
    QSignalSpy posted(&notifications, &AppNotifications::openRRFileURLs);
    // The window is ready first, so each file is posted as soon as openURLs receives it.
    handler.mainWindowIsReady();
    const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/a.txt")),
                            QUrl::fromLocalFile(QStringLiteral("/b.txt")),
                            QUrl::fromLocalFile(QStringLiteral("/c.txt"))};
    // Three files in one call give three notifications, each holding a single URL.
    handler.openURLs(files);
    ASSERT_EQ(posted.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(posted.at(i).at(0).value<QList<QUrl>>(), QList<QUrl>{files.at(i)});
}

TEST(OpenFileHandler, FilesBeforeTheWindowWaitForItAndKeepTheirOrder) {
    AppNotifications notifications;
    OpenFileHandler handler(notifications);
    QSignalSpy posted(&notifications, &AppNotifications::openRRFileURLs);
    handler.openURLs({QUrl::fromLocalFile(QStringLiteral("/first.txt"))});
    handler.openURLs({QUrl::fromLocalFile(QStringLiteral("/second.txt"))});
    // Nothing is posted while the window is not ready; the files wait, in arrival order.
    EXPECT_EQ(posted.size(), 0);
    handler.mainWindowIsReady();
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted.at(0).at(0).value<QList<QUrl>>().at(0).path(), QStringLiteral("/first.txt"));
    EXPECT_EQ(posted.at(1).at(0).value<QList<QUrl>>().at(0).path(), QStringLiteral("/second.txt"));
    handler.mainWindowIsReady(); // delivered once only
    EXPECT_EQ(posted.size(), 2);
}

} // namespace
} // namespace rythmora
