// Hands a message with one attached file to the desktop's mail client, which opens it for the
// user to address and send. Nothing is sent by us.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QProcess;

namespace rythmora {

struct MailDraft {
    QString subject;
    QString body;
    QString attachmentPath; // absolute
};

enum class MailComposeResult {
    handedOver,     // a mail client has the message
    toolMissing,    // no composing tool, or it found no mail client
    actionFailed,   // the tool ran and failed
    fileUnreadable, // the tool could not find or read the attachment
};

class MailComposer {
  public:
    using Completion = std::function<void(MailComposeResult)>;

    virtual ~MailComposer() = default;
    // Returns at once; done runs once, later, on the GUI thread (never after the composer is gone).
    virtual void compose(const MailDraft &draft, Completion done) = 0;
};

// xdg-email, run with an argument list (never through a shell), so a subject or a name cannot
// become part of a command.
class XdgEmailComposer final : public QObject, public MailComposer {
    Q_OBJECT

  public:
    // The tool's exit codes (xdg-utils); 1 (syntax error) and 4 (the action failed) and any other
    // code are failures of the action.
    static constexpr int kExitSuccess = 0;
    static constexpr int kExitFileMissing = 2;
    static constexpr int kExitToolMissing = 3;
    static constexpr int kExitNoPermission = 5;
    static MailComposeResult resultOfExitCode(int exitCode);
    // --utf8 --subject S --body B --attach FILE
    static QStringList arguments(const MailDraft &draft);

    // Some mail clients keep xdg-email waiting until their window is closed: a tool still running
    // after handOverTime has handed the message over.
    explicit XdgEmailComposer(QString program = QStringLiteral("xdg-email"),
                              std::chrono::milliseconds handOverTime = std::chrono::seconds(5),
                              QObject *parent = nullptr);
    ~XdgEmailComposer() override;

    void compose(const MailDraft &draft, Completion done) override;

    // Tools still running, handed over or not.
    int runningCount() const { return static_cast<int>(running_.size()); }

  private:
    QString program_;
    std::chrono::milliseconds handOverTime_;
    QSet<QProcess *> running_;
};

} // namespace rythmora
