// The desktop entry and the MIME type installed with the program agree with each other and with
// the program: a file manager that reads them opens R-R files with this application.
#include "acquisition/recording_session_coordinator.h"
#include "app/rythmora_app.h"
#include "tests/views/qt_printers.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

QString packagingFile(const QString &name) {
    return QStringLiteral(RYTHMORA_SOURCE_DIR "/packaging/") + name;
}

// Key=value lines of the [Desktop Entry] group.
QHash<QString, QString> desktopEntry() {
    QFile file(packagingFile(QString::fromLatin1(kDesktopFileName) + QStringLiteral(".desktop")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << file.fileName().toStdString();
    QHash<QString, QString> entry;
    bool inGroup = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inGroup && equals > 0) entry.insert(line.left(equals), line.mid(equals + 1));
    }
    return entry;
}

struct MimeType {
    QString name;
    QString parent;
    QStringList globs;
};

QList<MimeType> mimeTypes() {
    QFile file(packagingFile(QStringLiteral("rythmora-mime.xml")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QList<MimeType> types;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("mime-type")) {
            types.append({xml.attributes().value(QStringLiteral("type")).toString(), {}, {}});
        } else if (!types.isEmpty() && xml.name() == QLatin1String("sub-class-of")) {
            types.last().parent = xml.attributes().value(QStringLiteral("type")).toString();
        } else if (!types.isEmpty() && xml.name() == QLatin1String("glob")) {
            types.last().globs << xml.attributes().value(QStringLiteral("pattern")).toString();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return types;
}

TEST(Packaging, TheDesktopEntryStartsTheProgramWithTheFilesGiven) {
    const auto entry = desktopEntry();
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Rythmora"));
    // %F: local paths, any number of them, which the command line takes in order.
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("rythmora %F"));
    EXPECT_EQ(entry.value(QStringLiteral("Icon")), QStringLiteral("rythmora"));
    EXPECT_TRUE(QFile::exists(packagingFile(QStringLiteral("rythmora.svg"))));
    EXPECT_TRUE(entry.value(QStringLiteral("Categories")).endsWith(QLatin1Char(';')));
}

TEST(Packaging, RecordingsAreATypeOfTheirOwnThatTheEntryOpens) {
    const QList<MimeType> types = mimeTypes();
    ASSERT_EQ(types.size(), 1);
    const MimeType &recordings = types.first();
    EXPECT_EQ(recordings.parent, QStringLiteral("text/plain"));
    const QStringList opened =
        desktopEntry().value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    EXPECT_TRUE(opened.contains(recordings.name)) << opened.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(opened.contains(QStringLiteral("text/plain")));

    // The names recordings are saved under match; other text files keep their own type.
    const auto matches = [&recordings](const QString &name) {
        for (const QString &glob : recordings.globs) {
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob))
                    .match(name)
                    .hasMatch())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(matches(RecordingSessionCoordinator::fileName(QDateTime(QDate(2024, 5, 1), QTime(8, 30)))));
    EXPECT_FALSE(matches(QStringLiteral("notes.txt")));
    EXPECT_FALSE(matches(QStringLiteral("RR_2024-05-01_08-30-00.pdf")));
}

} // namespace
} // namespace rythmora
