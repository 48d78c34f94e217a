// Files handed to a mail client as attachments. A report attachment carries a patient's name and
// health data, and the mail client reads it at some later moment: each one is written into a
// fresh folder of its own (0700) inside a private base folder under the user's cache, as a file
// only its owner can read (0600), under its meaningful name. Two attachments of the same name
// never replace each other; those older than a day are removed at the next start.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace rythmora {

class MailAttachmentStore {
  public:
    struct Written {
        std::optional<QString> path; // absolute; none on failure
        QString error;               // the system's description of the failure
    };

    static constexpr std::chrono::hours defaultMaximumAge{24};

    // <user cache>/Rythmora/mail-attachments, whatever the executable is called
    static QString defaultBaseFolder();

    explicit MailAttachmentStore(const QString &baseFolder = defaultBaseFolder());

    const QString &baseFolder() const { return baseFolder_; }

    // Writes the bytes atomically as `fileName` (a plain name, no folder part) into a new private
    // folder; creates the base folder (0700) when missing and refuses one that is not private:
    // a link, another user's, or open to others.
    Written write(const QString &fileName, const QByteArray &bytes) const;

    // Removes the attachment's folder and what it holds, when it is one of this store's.
    void discard(const QString &attachmentPath) const;

    // Removes every entry of the base folder last changed more than maxAge before now (links
    // themselves, never what they point to). Returns how many entries went.
    int removeStale(const QDateTime &now = QDateTime::currentDateTimeUtc(),
                    std::chrono::seconds maxAge = defaultMaximumAge) const;

  private:
    QString baseFolder_;
};

} // namespace rythmora
