/*
 * Builds the application's long-lived services in one order and hands the view model its share of
 * them. makeApplicationServices fills ApplicationServices field by field so that each service can
 * take references to those built before it: the preferences and the workspace store post through
 * the notifier, and the storage wraps the store. makeHeartRateViewModel lends these to the view
 * model as raw pointers or shared handles. notificationServiceProbe builds the check the view
 * model runs at start-up, which chains up to two asynchronous calls to the bus daemon.
 */
#include "workspace/application_services.h"

#include "acquisition/ble_strap_radio.h"
#include "platform/recent_documents.h"
#include "preferences/key_value_store.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

namespace rythmora {

namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");

// Calls a method of the bus itself and hands its reply to done, later, on the event loop.
template <typename Reply>
void askBus(QDBusConnection bus, const QString &method, const QVariantList &arguments,
            std::function<void(const QDBusPendingReply<Reply> &)> done) {
    // The bus daemon's name serves as both the destination service and the interface name of the
    // call.
    QDBusMessage call = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, method);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The watcher is the connection's context object, so the lambda goes when the watcher does;
    // deleteLater is used because the watcher is still inside its finished emission when done
    // returns.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher *finished) {
                         done(QDBusPendingReply<Reply>(*finished));
                         finished->deleteLater();
                     });
}

} // namespace

std::unique_ptr<ApplicationServices> makeApplicationServices() {
    auto services = std::make_unique<ApplicationServices>();
    services->scheduler = std::make_unique<QtScheduler>();
    services->bookmarks = std::make_shared<PathBookmarkService>();
    services->folders = std::make_shared<SystemFolderAccess>();
    services->notifier = std::make_unique<RecordingNotifier>(QDBusConnection::sessionBus());
    // Built after the notifier because it keeps a reference to *notifier; the bookmark and folder
    // services are shared with the view model built later.
    services->preferences = std::make_unique<PreferencesStore>(
        std::make_shared<SettingsKeyValueStore>(), PreferencesStore::FallbackCallback{},
        PreferencesPlatform{services->bookmarks, services->folders, *services->notifier});
    services->workspaceStore =
        std::make_unique<OpenedRecordsStore>(OpenedRecordsStore::defaultStorageURL(), *services->notifier);
    // Holds a reference to *workspaceStore, so it is declared after it in ApplicationServices and
    // destroyed before it.
    services->workspaceStorage = std::make_unique<OpenedRecordsStorage>(*services->workspaceStore);
    services->mailComposer = std::make_unique<XdgEmailComposer>();
    // A mail client has long read an attachment of yesterday; the patient's data does not pile up.
    services->mailAttachments = std::make_shared<const MailAttachmentStore>();
    // Runs once per call, while the services are being built.
    services->mailAttachments->removeStale();
    return services;
}

std::unique_ptr<HeartRateViewModel> makeHeartRateViewModel(ApplicationServices &services,
                                                           FileChooser *fileChooser, QObject *parent) {
    HeartRateViewModel::Collaborators collaborators;
    collaborators.preferences = services.preferences.get();
    collaborators.openedRecordsStore = services.workspaceStorage.get();
    collaborators.notifier = services.notifier.get();
    collaborators.scheduler = services.scheduler.get();
    collaborators.bookmarks = services.bookmarks;
    collaborators.folders = services.folders;
    collaborators.fileChooser = fileChooser;
    collaborators.recentDocuments = std::make_shared<FreedesktopRecentDocuments>();
    // A raw pointer is enough: the services must outlive the view model, and the radio factory may
    // run at any time while the view model lives.
    Scheduler *scheduler = services.scheduler.get();
    collaborators.makeRadio = [scheduler] { return std::make_unique<BleStrapRadio>(true, scheduler); };
    collaborators.probeNotifications = notificationServiceProbe(QDBusConnection::sessionBus());
    return std::make_unique<HeartRateViewModel>(std::move(collaborators), parent);
}

HeartRateViewModel::NotificationProbe notificationServiceProbe(const QDBusConnection &bus) {
    // The connection handle is copied into the closure, so the probe stays callable after the
    // caller's reference is gone.
    return [bus](std::function<void(bool)> answer) {
        // Without a connection the answer comes at once, inside the probe call, not on a later
        // turn of the event loop.
        if (!bus.isConnected()) {
            answer(false);
            return;
        }
        askBus<bool>(bus, QStringLiteral("NameHasOwner"), {RecordingNotifier::kService},
                     [bus, answer](const QDBusPendingReply<bool> &running) {
                         // An error reply is not taken as a final no: it falls through to the
                         // activation check.
                         if (running.isValid() && running.value()) {
                             answer(true);
                             return;
                         }
                         // Not running yet: the bus starts one that it knows how to start.
                         askBus<QStringList>(
                             bus, QStringLiteral("ListActivatableNames"), {},
                             [answer](const QDBusPendingReply<QStringList> &activatable) {
                                 // An error reply here answers false.
                                 answer(activatable.isValid() &&
                                        activatable.value().contains(RecordingNotifier::kService));
                             });
                     });
    };
}

} // namespace rythmora
