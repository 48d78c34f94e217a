// Shows a file selected in the desktop's file manager.
#pragma once

#include "platform/url_opener.h"

#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <memory>

namespace rythmora {

class FileRevealer {
  public:
    virtual ~FileRevealer() = default;
    // Returns at once; the file manager opens later, or not at all.
    virtual void revealFile(const QString &path) = 0;
};

// Asks the file manager over D-Bus (org.freedesktop.FileManager1.ShowItems) to show the file;
// when no file manager answers that call (none running, or an error or no reply within the
// timeout) it opens the file's folder through folderOpener instead.
class FreedesktopFileRevealer final : public FileRevealer {
  public:
    static constexpr std::chrono::milliseconds kReplyTimeout{5000};

    explicit FreedesktopFileRevealer(std::shared_ptr<UrlOpener> folderOpener,
                                     QDBusConnection bus = QDBusConnection::sessionBus());

    void revealFile(const QString &path) override;

  private:
    std::shared_ptr<UrlOpener> folderOpener_;
    QDBusConnection bus_;
};

} // namespace rythmora
