// The file chooser as Qt file dialogs, window-modal over the window that asked, opened without
// blocking (QFileDialog::open) so the event loop and the tests keep running.
#pragma once

#include "platform/file_chooser.h"

#include <functional>

class QWidget;

namespace rythmora {

class DialogFileChooser final : public FileChooser {
  public:
    // parentWindow: the window the dialog belongs to, asked each time; the active window when empty.
    explicit DialogFileChooser(std::function<QWidget *()> parentWindow = {});

    // The object name of every dialog this opens, for tests and accessibility tools.
    static constexpr const char *kDialogObjectName = "fileChooserDialog";

    void chooseFileToOpen(const OpenFileRequest &request, Completion done) override;
    void chooseFolder(const ChooseFolderRequest &request, Completion done) override;
    void chooseSaveFile(const SaveFileRequest &request, Completion done) override;

  private:
    std::function<QWidget *()> parentWindow_;
};

} // namespace rythmora
