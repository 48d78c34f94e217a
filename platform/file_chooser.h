// The panels in which the user picks a file to open, a folder, or where to save a file. They do
// not block: the completion runs later, on the GUI thread, with the absolute local path chosen,
// or with nothing when the user cancelled. It runs at most once (never when the panel's window
// is destroyed before it closes).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace rythmora {

// One entry of a panel's type menu: "Text files" with {"*.txt", "*.csv"}.
struct FileFilter {
    QString title;
    QStringList patterns;
};

struct OpenFileRequest {
    QString message;     // what the user is asked to pick
    QString prompt;      // the confirm button's text; empty for the panel's own
    QString startFolder; // empty for the panel's own choice
    std::vector<FileFilter> filters;
};

struct ChooseFolderRequest {
    QString message;
    QString prompt;
    QString startFolder;
};

struct SaveFileRequest {
    QString message;
    QString prompt;
    QString startFolder;
    QString proposedName;  // the file name offered in the panel
    QString defaultSuffix; // added when the user types a name without one ("pdf")
    std::vector<FileFilter> filters;
    // The window the panel belongs to (a widget, or an object inside one); the chooser's own
    // choice when none. A panel asked for from inside an alert's answer must not belong to the
    // alert, which goes away with the panel.
    QPointer<QObject> owner = {};
};

class FileChooser {
  public:
    using Completion = std::function<void(const std::optional<QString> &path)>;

    virtual ~FileChooser() = default;

    // One existing file.
    virtual void chooseFileToOpen(const OpenFileRequest &request, Completion done) = 0;
    // One existing folder.
    virtual void chooseFolder(const ChooseFolderRequest &request, Completion done) = 0;
    // A path to write; the panel has asked before an existing file is replaced.
    virtual void chooseSaveFile(const SaveFileRequest &request, Completion done) = 0;
};

} // namespace rythmora
