// The well-known folders, the one test of whether a folder can take our files, and the folder
// files go to when nothing else is chosen or usable.
#pragma once

#include <QString>

namespace rythmora {

class FolderAccess {
  public:
    virtual ~FolderAccess() = default;

    // The user's Downloads folder as the desktop names it (XDG user-dirs), absolute and clean;
    // empty when none is named. It need not exist.
    virtual QString downloadsFolder() const = 0;
    // The application's own folder for files that Downloads cannot take: "Files" in the
    // application's data folder ($XDG_DATA_HOME/Rythmora). Absolute and clean; it need not exist.
    virtual QString applicationFilesFolder() const = 0;
    // True when path is absolute, exists, is a directory (or a link to one) and is writable by us.
    virtual bool isUsableFolder(const QString &path) const = 0;
};

class SystemFolderAccess : public FolderAccess {
  public:
    QString downloadsFolder() const override;
    QString applicationFilesFolder() const override;
    bool isUsableFolder(const QString &path) const override;
};

struct DefaultFilesFolder {
    QString path;             // absolute and clean
    bool isDownloads = false; // false: the application's own folder
};

// Where recordings and reports go when no other folder is chosen or usable: the Downloads folder,
// created when it does not exist; where it cannot be created or written, the application's own
// folder, created readable by the user alone (0700). Never the temporary folder, which the system
// empties and every user can read. Computed, and the folder created, anew at each call.
DefaultFilesFolder defaultFilesFolder(const FolderAccess &folders);

} // namespace rythmora
