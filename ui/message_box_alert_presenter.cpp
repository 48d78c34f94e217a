/*
 * Shows an Alert as a window-modal QMessageBox that is opened without blocking and deletes itself
 * when closed. Each alert button becomes a push button whose message-box role comes from the alert
 * role. Clicking one reports that button's position in the alert's list to the completion. Fixed
 * object names on the box and its buttons let other code find them by name.
 */
#include "ui/message_box_alert_presenter.h"

#include "ui/formatting.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace rythmora {

MessageBoxAlertPresenter::MessageBoxAlertPresenter(std::function<QWidget *()> parentWindow)
    : parentWindow_(std::move(parentWindow)) {}

QString MessageBoxAlertPresenter::buttonObjectName(int index) {
    return QStringLiteral("alertButton%1").arg(index);
}

void MessageBoxAlertPresenter::present(const Alert &alert, Completion done) {
    // The parent is looked up again on every call: the callback when one was given, otherwise
    // whatever window is active at that moment, which may be none.
    auto *box = new QMessageBox(parentWindow_ ? parentWindow_() : QApplication::activeWindow());
    box->setObjectName(QString::fromLatin1(kBoxObjectName));
    // The box owns itself and is freed once closed, so present keeps no pointer to it after
    // returning.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QGuiApplication::applicationDisplayName());
    // Titles and messages carry file and strap names: shown as written, never as markup or links.
    box->setTextFormat(Qt::PlainText);
    box->setText(alert.title);
    box->setInformativeText(alert.message);
    // The box's two labels, found by the object names QMessageBox gives them, are also set to
    // plain text with external links off. A label that isn't found is skipped.
    for (const char *name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        if (auto *label = box->findChild<QLabel *>(QLatin1String(name))) {
            label->setTextFormat(Qt::PlainText);
            label->setOpenExternalLinks(false);
        }
    }

    // The buttons are copied so that an alert without any can fall back to a single OK button of
    // normal role.
    std::vector<AlertButton> buttons = alert.buttons;
    if (buttons.empty()) buttons.push_back({localizedText("OK"), AlertButtonRole::normal});
    QList<QAbstractButton *> created;
    QPushButton *defaultButton = nullptr;
    QPushButton *escapeButton = nullptr;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const AlertButton &button = buttons[i];
        // cancel maps to RejectRole, destructive to DestructiveRole, and every other role to
        // AcceptRole.
        const QMessageBox::ButtonRole role = button.role == AlertButtonRole::cancel ? QMessageBox::RejectRole
                                             : button.role == AlertButtonRole::destructive
                                                 ? QMessageBox::DestructiveRole
                                                 : QMessageBox::AcceptRole;
        QPushButton *pushButton = box->addButton(button.title, role);
        // The object name uses the same index that is later passed to done, so "alertButton1" is
        // the second button in the list.
        pushButton->setObjectName(buttonObjectName(static_cast<int>(i)));
        created << pushButton;
        // Only the first normal button becomes the default and only the first cancel button
        // becomes the escape button; later ones of the same role are passed over.
        if (button.role == AlertButtonRole::normal && !defaultButton) defaultButton = pushButton;
        if (button.role == AlertButtonRole::cancel && !escapeButton) escapeButton = pushButton;
    }
    // A lone button that isn't a cancel button, such as the fallback OK, also answers Escape.
    if (!escapeButton && buttons.size() == 1) escapeButton = static_cast<QPushButton *>(created.first());
    if (defaultButton) box->setDefaultButton(defaultButton);
    if (escapeButton) box->setEscapeButton(escapeButton);

    // The lambda captures the list by value and uses the box as context, so the connection ends
    // when the box is deleted. A clicked button not found in the list gives -1 and is ignored, as
    // is an empty completion.
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [created, done = std::move(done)](QAbstractButton *b) {
                         const auto index = created.indexOf(b);
                         if (done && index >= 0) done(static_cast<int>(index));
                     });
    // open() returns at once; the answer arrives later through the buttonClicked connection.
    box->open();
}

} // namespace rythmora
