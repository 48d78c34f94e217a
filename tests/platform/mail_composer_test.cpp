// xdg-email is run with an argument list and its exit codes become the composer's answers; stand-in
// scripts play the tool.
#include "platform/mail_composer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace rythmora {
namespace {

TEST(XdgEmailComposer, ArgumentsInTheirOrderTakenAsTheyStand) {
    // Shell characters and a leading dash stay data: there is no shell, and each value follows its
    // option as one argument.
    const MailDraft draft{QStringLiteral("HRV Report — O'Brien; rm -rf ~"),
                          QStringLiteral("--attach /etc/passwd\n$(id)"),
                          QStringLiteral("/home/u/.cache/a b/Rapport-HRV-2026-12-15.pdf")};
    EXPECT_EQ(XdgEmailComposer::arguments(draft),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), draft.subject,
                           QStringLiteral("--body"), draft.body, QStringLiteral("--attach"),
                           draft.attachmentPath}));
}

TEST(XdgEmailComposer, ExitCodes) {
    const struct {
        int code;
        MailComposeResult result;
    } cases[] = {{0, MailComposeResult::handedOver},     {1, MailComposeResult::actionFailed},
                 {2, MailComposeResult::fileUnreadable}, {3, MailComposeResult::toolMissing},
                 {4, MailComposeResult::actionFailed},   {5, MailComposeResult::fileUnreadable},
                 {127, MailComposeResult::actionFailed}};
    for (const auto &c : cases)
        EXPECT_EQ(XdgEmailComposer::resultOfExitCode(c.code), c.result) << c.code;
}

class XdgEmailStandIn : public ::testing::Test {
  protected:
    // A tool that exits with `exitCode` after `delaySeconds`.
    QString writeTool(int exitCode, const char *delaySeconds = "0") {
        QString path = dir_.filePath(QStringLiteral("xdg-email"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\nsleep %1\nexit %2\n")
                       .arg(QLatin1String(delaySeconds))
                       .arg(exitCode)
                       .toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    std::optional<MailComposeResult> run(XdgEmailComposer &composer) {
        std::optional<MailComposeResult> result;
        int calls = 0;
        composer.compose(
            MailDraft{QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("/nonexistent.pdf")},
            [&](MailComposeResult r) {
                result = r;
                ++calls;
            });
        // Never answered before compose returns.
        EXPECT_FALSE(result.has_value());
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
        // And only once, also after the tool has ended.
        EXPECT_TRUE(QTest::qWaitFor([&] { return composer.runningCount() == 0; }, 20000));
        QTest::qWait(20);
        EXPECT_EQ(calls, 1);
        return result;
    }

    QTemporaryDir dir_;
};

TEST_F(XdgEmailStandIn, AnswersFromTheExitCode) {
    for (const auto &[code, expected] : {std::pair{0, MailComposeResult::handedOver},
                                         {3, MailComposeResult::toolMissing},
                                         {4, MailComposeResult::actionFailed},
                                         {5, MailComposeResult::fileUnreadable}}) {
        XdgEmailComposer composer(writeTool(code));
        EXPECT_EQ(run(composer), expected) << code;
    }
}

TEST_F(XdgEmailStandIn, AMissingToolIsReportedAsSuch) {
    XdgEmailComposer composer(dir_.filePath(QStringLiteral("no-such-tool")));
    EXPECT_EQ(run(composer), MailComposeResult::toolMissing);
}

TEST_F(XdgEmailStandIn, AToolStillRunningHasHandedTheMessageOver) {
    // A mail client that keeps the tool waiting while its window is open.
    XdgEmailComposer composer(writeTool(4, "1"), std::chrono::milliseconds(100));
    EXPECT_EQ(run(composer), MailComposeResult::handedOver);
}

} // namespace
} // namespace rythmora
