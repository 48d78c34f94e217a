// Stand-ins for the platform seams: they record what was asked and let the test answer later,
// as the user would. Header-only, so a test links just the layer it tests.
#pragma once

#include "platform/alert_presenter.h"
#include "platform/file_chooser.h"
#include "platform/file_revealer.h"
#include "platform/mail_composer.h"
#include "platform/updater.h"
#include "platform/url_opener.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace rythmora::testsupport {

// Keeps every request with its completion; answer() or cancel() completes the oldest open one.
class FakeFileChooser final : public FileChooser {
  public:
    using Request = std::variant<OpenFileRequest, ChooseFolderRequest, SaveFileRequest>;
    struct Pending {
        Request request;
        Completion done;
    };

    std::vector<Pending> pending;
    std::vector<Request> asked; // every request, answered or not

    void chooseFileToOpen(const OpenFileRequest &request, Completion done) override {
        keep(request, std::move(done));
    }
    void chooseFolder(const ChooseFolderRequest &request, Completion done) override {
        keep(request, std::move(done));
    }
    void chooseSaveFile(const SaveFileRequest &request, Completion done) override {
        keep(request, std::move(done));
    }

    // False when nothing waits for an answer.
    bool answer(const QString &path) { return complete(path); }
    bool cancel() { return complete(std::nullopt); }

  private:
    void keep(Request request, Completion done) {
        asked.push_back(request);
        pending.push_back({std::move(request), std::move(done)});
    }
    bool complete(const std::optional<QString> &path) {
        if (pending.empty()) return false;
        Pending first = std::move(pending.front());
        pending.erase(pending.begin());
        if (first.done) first.done(path);
        return true;
    }
};

class FakeUrlOpener final : public UrlOpener {
  public:
    QList<QUrl> opened;
    bool succeeds = true;
    bool openUrl(const QUrl &url) override {
        opened << url;
        return succeeds;
    }
};

class FakeFileRevealer final : public FileRevealer {
  public:
    QStringList revealed;
    void revealFile(const QString &path) override { revealed << path; }
};

class FakeUpdater final : public Updater {
  public:
    int starts = 0;
    int checks = 0;
    void start() override { ++starts; }
    void checkForUpdates() override { ++checks; }
};

// Keeps the alerts shown; choose() answers the oldest one still open.
class FakeAlertPresenter final : public AlertPresenter {
  public:
    struct Shown {
        Alert alert;
        Completion done;
    };
    std::vector<Alert> presented; // every alert, answered or not
    std::vector<Shown> open;

    void present(const Alert &alert, Completion done) override {
        presented.push_back(alert);
        open.push_back({alert, std::move(done)});
    }
    bool choose(int buttonIndex) {
        if (open.empty()) return false;
        Shown first = std::move(open.front());
        open.erase(open.begin());
        if (first.done) first.done(buttonIndex);
        return true;
    }
};

// Keeps every draft with its completion; finish() answers the oldest one still waiting. The
// attachment's bytes are read when it is asked, as a mail client would.
class FakeMailComposer final : public MailComposer {
  public:
    struct Asked {
        MailDraft draft;
        QByteArray attachment; // empty when the file could not be read
    };
    std::vector<Asked> asked;
    std::vector<Completion> waiting;

    void compose(const MailDraft &draft, Completion done) override {
        QByteArray bytes;
        QFile file(draft.attachmentPath);
        if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
        asked.push_back({draft, bytes});
        waiting.push_back(std::move(done));
    }
    bool finish(MailComposeResult result) {
        if (waiting.empty()) return false;
        Completion first = std::move(waiting.front());
        waiting.erase(waiting.begin());
        if (first) first(result);
        return true;
    }
};

} // namespace rythmora::testsupport
