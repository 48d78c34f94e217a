// The settings file, Rythmora.conf, is a text file the user (or anything else) may have edited:
// every key may hold a hostile value (numbers out of range or not numbers, unknown texts, colours
// that are not colours, overrides that are not their JSON, booleans that are not booleans, broken
// lines and sections). The store must start with valid values — the default for what it cannot
// read — and write back only values it reads again as the same: a second start from what the
// first one wrote finds the same preferences and leaves the file byte for byte as it was.
#include "platform/bookmark_service.h"
#include "platform/folder_access.h"
#include "platform/recording_notifying.h"
#include "preferences/key_value_store.h"
#include "preferences/preferences_store.h"
#include "private_folder.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace rythmora;

namespace {

void check(bool condition, int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

class QuietNotices final : public RecordingNotifying {
  public:
    void recordingSaved(const QString &, const QUrl &) override {}
    void recordingFailed(const QString &) override {}
};

struct Harness {
    int argc = 1;
    char name[5] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    // Every change is written through and synced to disk: in memory (/dev/shm) that costs nothing.
    QString file = fuzzing::privateFolder("settings") + QStringLiteral("/Rythmora.conf");
    QuietNotices notices;

    Harness() {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    }
    std::unique_ptr<PreferencesStore> start() {
        return std::make_unique<PreferencesStore>(
            std::make_shared<SettingsKeyValueStore>(file), [](const QString &) {},
            PreferencesPlatform{std::make_shared<PathBookmarkService>(),
                                std::make_shared<SystemFolderAccess>(), notices});
    }
    QByteArray contents() const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

Harness &harness() {
    static Harness *h = new Harness;
    return *h;
}

void checkValid(const PreferencesStore &p) {
    check(p.recordingDurationMinutes() >= PreferencesStore::minDurationMinutes &&
          p.recordingDurationMinutes() <= PreferencesStore::maxDurationMinutes);
    check(p.defaultFilterLevel() != ArtifactCorrectionLevel::automatic);
    for (const QColor &c :
         {p.spectralVlfColor(), p.spectralLfColor(), p.spectralHfColor(), p.spectralVhfColor()})
        check(c.isValid());
    if (p.normativeOverrides()) check(p.normativeOverrides()->isValid());
    check(p.recordingFolderURL().isValid());
}

// Colours as the file holds them: eight bits a channel (a default made from fractions is finer).
bool sameColor(const QColor &a, const QColor &b) { return a.rgba() == b.rgba(); }

bool same(const PreferencesStore &a, const PreferencesStore &b) {
    return a.recordingDurationMinutes() == b.recordingDurationMinutes() &&
           a.defaultFilterLevel() == b.defaultFilterLevel() &&
           a.defaultAgeBracket() == b.defaultAgeBracket() &&
           a.defaultBiologicalSex() == b.defaultBiologicalSex() &&
           sameColor(a.spectralVlfColor(), b.spectralVlfColor()) &&
           sameColor(a.spectralLfColor(), b.spectralLfColor()) &&
           sameColor(a.spectralHfColor(), b.spectralHfColor()) &&
           sameColor(a.spectralVhfColor(), b.spectralVhfColor()) &&
           a.favoriteStrapName() == b.favoriteStrapName() &&
           a.normativeOverrides() == b.normativeOverrides() &&
           a.normativeOverrideSeed() == b.normativeOverrideSeed() &&
           a.showRespirationAnalysis() == b.showRespirationAnalysis() && a.chartMetric() == b.chartMetric() &&
           a.recordingFolderURL() == b.recordingFolderURL();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Harness &h = harness();
    {
        QFile f(h.file);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) ==
              static_cast<qint64>(size));
    }
    const auto first = h.start();
    checkValid(*first);
    const QByteArray written = h.contents();

    const auto second = h.start();
    checkValid(*second);
    check(same(*first, *second));
    check(h.contents() == written);
    return 0;
}
