// The notice channel, a platform service: a saved recording, or a failure worth telling the user
// about. Recording, imports, the workspace store and the recording-folder fallback all post
// through it, so "failed" carries messages of any origin.
#pragma once

#include <QString>
#include <QUrl>

namespace rythmora {

class RecordingNotifying {
  public:
    virtual ~RecordingNotifying() = default;

    // A recording file named fileName (no folder) was written into the folder folderUrl.
    virtual void recordingSaved(const QString &fileName, const QUrl &folderUrl) = 0;
    // Something failed; the message is shown as it stands.
    virtual void recordingFailed(const QString &message) = 0;
    // A file could not be opened as a record; the message is shown as it stands. A channel
    // that tells failures apart by nothing but their words takes it as any other failure.
    virtual void importFailed(const QString &message) { recordingFailed(message); }
};

} // namespace rythmora
