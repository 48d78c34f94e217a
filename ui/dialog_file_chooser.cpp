/*
 * Shows file dialogs for the FileChooser requests. Each request builds a new QFileDialog through
 * makeDialog, which sets the common parts: owner window, title, accept label and start folder. The
 * request's method then sets the mode, filters and name. openDialog connects the dialog's finished
 * signal to the caller's completion and shows the dialog window-modally without blocking. Each
 * dialog deletes itself once closed.
 */
#include "ui/dialog_file_chooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace rythmora {

namespace {

QStringList nameFilters(const std::vector<FileFilter> &filters) {
    QStringList names;
    for (const FileFilter &filter : filters) {
        names << QStringLiteral("%1 (%2)").arg(filter.title, filter.patterns.join(u' '));
    }
    return names;
}

QFileDialog *makeDialog(QWidget *parent, const QString &message, const QString &prompt,
                        const QString &startFolder) {
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(DialogFileChooser::kDialogObjectName));
    // The dialog frees itself after closing, so nothing else has to own it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // An empty message, prompt or folder leaves Qt's own default in place.
    if (!message.isEmpty()) dialog->setWindowTitle(message);
    if (!prompt.isEmpty()) dialog->setLabelText(QFileDialog::Accept, prompt);
    if (!startFolder.isEmpty()) dialog->setDirectory(startFolder);
    return dialog;
}

void openDialog(QFileDialog *dialog, FileChooser::Completion done) {
    // The connection's context is the dialog, so the connection goes away with the dialog. The
    // completion is moved into the lambda and called once per finish.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        std::optional<QString> chosen;
        const QStringList files = dialog->selectedFiles();
        // A cancel, an empty selection or an empty first path all give nullopt. Only the first
        // selected file is used.
        if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty()) {
            // Made absolute, so a caller never receives a relative path.
            chosen = QFileInfo(files.first()).absoluteFilePath();
        }
        // An empty completion is allowed; the result is then dropped.
        if (done) done(chosen);
    });
    dialog->open();
}

} // namespace

DialogFileChooser::DialogFileChooser(std::function<QWidget *()> parentWindow)
    : parentWindow_(std::move(parentWindow)) {}

void DialogFileChooser::chooseFileToOpen(const OpenFileRequest &request, Completion done) {
    // The parent provider is asked at each call, so a window that changes between requests is
    // followed.
    QFileDialog *dialog = makeDialog(parentWindow_ ? parentWindow_() : QApplication::activeWindow(),
                                     request.message, request.prompt, request.startFolder);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!request.filters.empty()) dialog->setNameFilters(nameFilters(request.filters));
    openDialog(dialog, std::move(done));
}

void DialogFileChooser::chooseFolder(const ChooseFolderRequest &request, Completion done) {
    QFileDialog *dialog = makeDialog(parentWindow_ ? parentWindow_() : QApplication::activeWindow(),
                                     request.message, request.prompt, request.startFolder);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    // Folders only; files are not listed.
    dialog->setOption(QFileDialog::ShowDirsOnly);
    openDialog(dialog, std::move(done));
}

void DialogFileChooser::chooseSaveFile(const SaveFileRequest &request, Completion done) {
    QWidget *parent = nullptr;
    // Walks up from the request's owner to the first widget and takes that widget's top-level
    // window. Owners that are not widgets are skipped.
    for (QObject *owner = request.owner; owner && !parent; owner = owner->parent())
        if (owner->isWidgetType()) parent = static_cast<QWidget *>(owner)->window();
    // Used when there is no owner or the chain holds no widget.
    if (!parent) parent = parentWindow_ ? parentWindow_() : QApplication::activeWindow();
    QFileDialog *dialog = makeDialog(parent, request.message, request.prompt, request.startFolder);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.filters.empty()) dialog->setNameFilters(nameFilters(request.filters));
    // Qt appends this suffix when the user types a name without an extension.
    if (!request.defaultSuffix.isEmpty()) dialog->setDefaultSuffix(request.defaultSuffix);
    // Proposes this name in the dialog's name field.
    if (!request.proposedName.isEmpty()) dialog->selectFile(request.proposedName);
    openDialog(dialog, std::move(done));
}

} // namespace rythmora
