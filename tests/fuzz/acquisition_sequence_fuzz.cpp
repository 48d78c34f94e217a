// Strap notifications over time: the bytes are a sequence of events reaching the view model
// through its acquisition coordinator and the Bluetooth radio over an in-memory central — scan
// results, connections and their losses, the stack's answers, heart-rate frames with and without
// intervals, ECG and accelerometer frames, control-point replies, battery reads, recordings
// started and stopped, and the clock moving on. Whatever the order, once each event has been
// taken in the state must hang together: a heart rate that is zero or positive, a live history
// whose times rise and that keeps only the live window, no live marker older than the window,
// nothing live without a strap, and the recording as the view model shows it is the recording
// coordinator's.
#include "acquisition/ble_strap_radio.h"
#include "acquisition/strap_protocol.h"
#include "platform/bookmark_service.h"
#include "platform/folder_access.h"
#include "platform/recording_notifying.h"
#include "platform/scheduler.h"
#include "preferences/key_value_store.h"
#include "preferences/preferences_store.h"
#include "private_folder.h"
#include "tests/acquisition/fake_ble_central.h"
#include "tests/support/strap_uuids.h"
#include "workspace/heart_rate_view_model.h"
#include "workspace/opened_records_store.h"
#include "workspace/workspace_storage.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace rythmora;
using namespace rythmora::testing;

namespace {

void check(bool condition, const char *what, int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "check failed at line %d: %s\n", line, what);
    std::abort();
}

class QuietNotices final : public RecordingNotifying {
  public:
    void recordingSaved(const QString &, const QUrl &) override {}
    void recordingFailed(const QString &) override {}
};

class StoreStorage final : public WorkspaceStorage {
  public:
    explicit StoreStorage(OpenedRecordsStore &store) : store_(store) {}
    PersistedWorkspaceState load() override { return store_.load(); }
    void save(const PersistedWorkspaceState &state) override { store_.save(state); }

  private:
    OpenedRecordsStore &store_;
};

// Where every run writes: a private home and XDG folders, so nothing of the user's is read or
// touched, in memory where there is some.
struct Harness {
    int argc = 1;
    char name[5] = "fuzz";
    char *argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    QuietNotices notices;

    Harness() {
        fuzzing::isolateHome("sequence");
        app = std::make_unique<QCoreApplication>(argc, argv);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    }
    QString path(const QString &name) const {
        return fuzzing::privateFolder("sequence") + QLatin1Char('/') + name;
    }
};

Harness &harness() {
    static Harness *h = new Harness;
    return *h;
}

// Two straps the scan may hear.
const char *const kAddresses[2] = {"A0:9E:1A:00:00:0A", "A0:9E:1A:00:00:0B"};

class Input {
  public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A frame: a length byte, then as many bytes as there are left of it.
    QByteArray frame() {
        const size_t length = std::min<size_t>(byte(), size_ - at_);
        QByteArray bytes(reinterpret_cast<const char *>(data_ + at_), static_cast<qsizetype>(length));
        at_ += length;
        return bytes;
    }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

// A heart-rate measurement frame from a few bytes: 8- or 16-bit rate, energy expended or not,
// and up to seven intervals in 1/1024 s (none when the intervals flag is clear).
QByteArray heartRateFrame(Input &in) {
    const uint8_t flags = in.byte() & 0x19;
    QByteArray frame(1, static_cast<char>(flags));
    frame.append(static_cast<char>(in.byte()));
    if (flags & 0x01) frame.append(static_cast<char>(in.byte()));
    if (flags & 0x08) frame.append(2, '\0');
    if (flags & 0x10) {
        const int count = in.byte() % 8;
        for (int i = 0; i < count; ++i) {
            frame.append(static_cast<char>(in.byte()));
            frame.append(static_cast<char>(in.byte()));
        }
    }
    return frame;
}

// An ECG (type 0, 3-byte samples) or accelerometer (type 2, 3×2-byte samples) data frame.
QByteArray measurementFrame(Input &in) {
    const uint8_t selector = in.byte();
    const bool ecg = !(selector & 1);
    QByteArray frame(1, static_cast<char>(ecg ? 0x00 : 0x02));
    for (int i = 0; i < 8; ++i)
        frame.append(static_cast<char>(in.byte()));
    frame.append(static_cast<char>(selector & 0x80)); // compressed or not
    const int samples = (selector >> 1) % 8;
    for (int i = 0; i < samples * (ecg ? 3 : 6); ++i)
        frame.append(static_cast<char>(in.byte()));
    return frame;
}

struct Run {
    Harness &h = harness();
    QString workspaceFile = h.path(QStringLiteral("opened_records.json"));
    QString recordingFolder = h.path(QStringLiteral("Recordings"));
    ManualScheduler clock;
    std::shared_ptr<MemoryKeyValueStore> settings = std::make_shared<MemoryKeyValueStore>();
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<OpenedRecordsStore> store;
    std::unique_ptr<StoreStorage> storage;
    FakeBleCentral *central = nullptr;
    std::unique_ptr<HeartRateViewModel> vm;

    Run() {
        QFile::remove(workspaceFile);
        QDir(recordingFolder).removeRecursively();
        QDir().mkpath(recordingFolder);
        settings->setText(PreferencesStore::Keys::recordingFolderPath, recordingFolder);
        preferences = std::make_unique<PreferencesStore>(
            settings, PreferencesStore::FallbackCallback{},
            PreferencesPlatform{std::make_shared<PathBookmarkService>(),
                                std::make_shared<SystemFolderAccess>(), h.notices});
        store = std::make_unique<OpenedRecordsStore>(QUrl::fromLocalFile(workspaceFile), h.notices);
        storage = std::make_unique<StoreStorage>(*store);

        HeartRateViewModel::Collaborators collaborators;
        collaborators.preferences = preferences.get();
        collaborators.openedRecordsStore = storage.get();
        collaborators.notifier = &h.notices;
        collaborators.scheduler = &clock;
        collaborators.clock = [] { return QDateTime(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc()); };
        collaborators.makeRadio = [this] {
            auto fake = std::make_unique<FakeBleCentral>();
            central = fake.get();
            for (const char *address : kAddresses)
                central->add(
                    polarStrap(QString::fromLatin1(address),
                               QStringLiteral("Polar H10 ") + QString::fromLatin1(address).right(2)));
            return std::make_unique<BleStrapRadio>(std::move(fake), &clock);
        };
        vm = std::make_unique<HeartRateViewModel>(std::move(collaborators));
        clock.runDue();
    }
    QString address(Input &in) { return QString::fromLatin1(kAddresses[in.byte() & 1]); }
    FakeBleService *service(Input &in, const QBluetoothUuid &uuid) {
        const QString a = address(in);
        return central->service(a, uuid);
    }

    void step(Input &in) {
        const uint8_t op = in.byte();
        switch (op % 20) {
        case 0: // the scan hears a strap
            if (const FakePeripheral &p = central->peripherals[in.byte() & 1];
                central->agentCreated() && central->agent().isActive())
                central->agent().hear(p.info);
            break;
        case 1: // the user connects to a listed strap
            if (const uint8_t pick = in.byte(); !vm->discoveredStraps().isEmpty())
                vm->coordinator().connect(vm->discoveredStraps()[pick % vm->discoveredStraps().size()]);
            break;
        case 2:
            vm->coordinator().disconnect();
            break;
        case 3: // the stack: connected, services found, their details found
            if (FakeBleController *c = central->controller(address(in))) {
                c->confirmConnected();
                c->finishDiscovery();
                for (const QBluetoothUuid &uuid :
                     {testsupport::strapGatt::heartRateService, testsupport::strapGatt::batteryService,
                      testsupport::strapGatt::pmdService})
                    if (FakeBleService *s = central->service(c->address(), uuid)) s->finishDetails();
            }
            break;
        case 4:
            if (FakeBleController *c = central->controller(address(in))) c->reportDisconnected();
            break;
        case 5:
            if (FakeBleController *c = central->controller(address(in))) c->fail(QStringLiteral("lost"));
            break;
        case 6:
        case 7:
        case 8: // heart-rate measurements, the most common notification
        {
            FakeBleService *s = service(in, testsupport::strapGatt::heartRateService);
            const QByteArray frame = heartRateFrame(in);
            if (s) s->notify(testsupport::strapGatt::heartRateMeasurement, frame);
        } break;
        case 9: {
            FakeBleService *s = service(in, testsupport::strapGatt::heartRateService);
            const QByteArray frame = in.frame();
            if (s) s->notify(testsupport::strapGatt::heartRateMeasurement, frame);
        } break;
        case 10: {
            FakeBleService *s = service(in, testsupport::strapGatt::pmdService);
            const QByteArray frame = measurementFrame(in);
            if (s) s->notify(testsupport::strapGatt::pmdData, frame);
        } break;
        case 11: // control-point replies: the write confirmed, an indication, the subscriptions
        {
            FakeBleService *s = service(in, testsupport::strapGatt::pmdService);
            const uint8_t kind = in.byte() % 4;
            const QByteArray frame = kind < 2 ? in.frame() : QByteArray();
            const bool controlPoint = kind == 2 && (in.byte() & 1);
            if (s && kind == 0) s->confirmWrite(testsupport::strapGatt::pmdControlPoint, frame);
            if (s && kind == 1) s->notify(testsupport::strapGatt::pmdControlPoint, frame);
            if (s && kind == 2)
                s->confirmClientConfiguration(controlPoint ? testsupport::strapGatt::pmdControlPoint
                                                           : testsupport::strapGatt::pmdData);
            if (s && kind == 3) s->fail(QStringLiteral("write failed"));
        } break;
        case 12: {
            FakeBleService *s = service(in, testsupport::strapGatt::batteryService);
            const QByteArray frame = in.frame();
            if (s) s->answerRead(testsupport::strapGatt::batteryLevel, frame);
        } break;
        case 13:
            if (FakeBleService *s = service(in, testsupport::strapGatt::heartRateService))
                s->confirmClientConfiguration(testsupport::strapGatt::heartRateMeasurement);
            break;
        case 14: { // a recording, timed (1–4 min) or open-ended
            const uint8_t minutes = in.byte() % 5;
            if (minutes == 0)
                vm->startOpenEndedRecording();
            else
                vm->startRecording(minutes);
            break;
        }
        case 15:
            vm->recordingCoordinator().stopEarly();
            break;
        case 16:
            vm->addMarkerAtCurrentTime(QString());
            break;
        case 17: // the scan: started, or ended by the adapter
            if (in.byte() & 1)
                vm->coordinator().startScanning(HeartRateViewModel::scanTimeoutSeconds);
            else if (central->agentCreated())
                central->agent().end();
            break;
        case 18: { // the adapter switched off (its links drop with it, as BlueZ drops them) or on
            const bool on = in.byte() & 1;
            if (!on) {
                const std::vector<FakeBleController *> links = central->controllers;
                for (FakeBleController *c : links)
                    if (std::find(central->controllers.begin(), central->controllers.end(), c) !=
                        central->controllers.end())
                        c->reportDisconnected();
            }
            central->setPoweredOn(on);
            break;
        }
        default: // time passes: up to 25.5 s
            clock.advance(std::chrono::milliseconds(100 * in.byte()));
            break;
        }
        clock.runDue();
    }

    void checkState() const {
        const int bpm = vm->instantaneousBPM();
        // An interval is at least 1/1024 s: the fastest rate it gives is 61,440 bpm.
        check(bpm >= 0 && bpm <= 61440, "heart rate zero or positive");
        const QList<RRPoint> &history = vm->rrHistory();
        const double now = vm->cumulativeTimeSeconds();
        double previous = 0;
        for (const RRPoint &point : history) {
            check(point.valueMs > 0 && std::isfinite(point.valueMs), "history interval positive");
            check(point.time > previous, "history times rise");
            check(point.time >= now - HeartRateViewModel::chartWindowSeconds, "history within the window");
            previous = point.time;
        }
        if (!history.isEmpty()) check(history.last().time == now, "history ends now");
        for (const ChronogramMarker &marker : vm->liveMarkers())
            check(marker.timeSeconds >= now - HeartRateViewModel::chartWindowSeconds,
                  "live marker within the window");
        // The level is passed on as the strap gives it, one byte unclamped.
        if (const auto &battery = vm->batteryLevel())
            check(*battery >= 0 && *battery <= 255, "battery as one byte");

        const StrapAcquisitionState &strap = vm->coordinator().state();
        check(vm->connectedStrapID() ==
                  (strap.connectedStrap ? std::optional<QUuid>(strap.connectedStrap->id) : std::nullopt),
              "connected strap as the coordinator has it");
        if (!vm->connectedStrapID()) {
            check(bpm == 0, "no heart rate without a strap");
            check(!vm->batteryLevel(), "no battery without a strap");
            check(history.isEmpty() && now == 0, "no live history without a strap");
        }

        const RecordingSessionState &recording = vm->recordingCoordinator().state();
        check(vm->isRecording() == recording.isRecording(), "recording as the coordinator has it");
        if (const auto *running = recording.as<RecordingSessionState::Recording>()) {
            check(running->accumulatedCount == vm->recordingCoordinator().recordedIntervalsMs().size(),
                  "recorded count");
            check(vm->remainingSeconds() == running->remainingSeconds, "remaining time");
            check(vm->elapsedSeconds() == running->elapsedSeconds, "elapsed time");
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    Run run;
    run.checkState();
    for (int events = 0; !in.done() && events < 256; ++events) {
        run.step(in);
        run.checkState();
    }
    return 0;
}
