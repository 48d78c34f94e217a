// The well-known folders and the one test of whether a folder can take our files.
#pragma once

#include <QString>

namespace rythmora {

class FolderAccess {
  public:
    virtual ~FolderAccess() = default;

    // The user's Downloads folder as the desktop names it (XDG), absolute and clean; empty when
    // none is named. It need not exist.
    virtual QString downloadsFolder() const = 0;
    // The system's temporary folder, absolute and clean.
    virtual QString temporaryFolder() const = 0;
    // True when path is absolute, exists, is a directory (or a link to one) and is writable by us.
    virtual bool isUsableFolder(const QString &path) const = 0;
};

class SystemFolderAccess : public FolderAccess {
  public:
    QString downloadsFolder() const override;
    QString temporaryFolder() const override;
    bool isUsableFolder(const QString &path) const override;
};

} // namespace rythmora
