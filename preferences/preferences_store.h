// The user's settings, kept under fixed keys of a key-value store.
//
// At creation every key is read once, normalised and written back, so a damaged value does not
// survive the next launch; afterwards every assignment is written at once. Each setter stores the
// value and writes it back, then announces it through changed() naming the setting (also for an
// equal value); a subscriber reads the value from its getter.
//
// The store also keeps the recording folder: a bookmark and the path of a folder the user chose,
// checked at every launch and whenever it is set; a folder that cannot take recordings is replaced
// by Downloads (or, where there is no usable Downloads folder, the temporary folder) and the user
// is told through the fallback callback or, without one, the notifier's failure notice.
#pragma once

#include "model/artifact_correction_level.h"
#include "model/chart_metric.h"
#include "model/demographic_profile.h"
#include "model/normative_overrides.h"
#include "platform/bookmark_service.h"
#include "platform/folder_access.h"
#include "platform/recording_notifying.h"
#include "preferences/key_value_store.h"
#include "session/analysis_preferences.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace rythmora {

// The platform services the store works through, all given by its creator (none may be null).
struct PreferencesPlatform {
    std::shared_ptr<BookmarkService> bookmarks;
    std::shared_ptr<FolderAccess> folders;
    // Gets the fallback notice when the store has no callback. Must outlive the store.
    RecordingNotifying &notifier;
};

class PreferencesStore : public AnalysisPreferences {
    Q_OBJECT

  public:
    using FallbackCallback = std::function<void(const QString &)>;

    struct Keys {
        static inline const QString durationMinutes = QStringLiteral("pulsoria.preferences.durationMinutes");
        static inline const QString recordingFolderPath =
            QStringLiteral("pulsoria.preferences.recordingFolderPath");
        static inline const QString recordingFolderBookmark =
            QStringLiteral("pulsoria.preferences.recordingFolderBookmark");
        static inline const QString lastPDFExportFolderPath =
            QStringLiteral("pulsoria.preferences.lastPDFExportFolderPath");
        static inline const QString filterLevel = QStringLiteral("pulsoria.preferences.filterLevel");
        static inline const QString ageBracket = QStringLiteral("pulsoria.preferences.ageBracket");
        static inline const QString biologicalSex = QStringLiteral("pulsoria.preferences.biologicalSex");
        static inline const QString spectralVlfColor =
            QStringLiteral("pulsoria.preferences.spectralVlfColor");
        static inline const QString spectralLfColor = QStringLiteral("pulsoria.preferences.spectralLfColor");
        static inline const QString spectralHfColor = QStringLiteral("pulsoria.preferences.spectralHfColor");
        static inline const QString spectralVhfColor =
            QStringLiteral("pulsoria.preferences.spectralVhfColor");
        static inline const QString favoriteStrapName =
            QStringLiteral("pulsoria.preferences.favoriteStrapName");
        static inline const QString normativeOverrides =
            QStringLiteral("pulsoria.preferences.normativeOverrides");
        static inline const QString normativeOverrideSeed =
            QStringLiteral("pulsoria.preferences.normativeOverrideSeed");
        static inline const QString showRespirationAnalysis =
            QStringLiteral("pulsoria.preferences.showRespirationAnalysis");
        static inline const QString chartMetric = QStringLiteral("pulsoria.preferences.chartMetric");

        static const std::array<QString, 16> &all();
    };

    static constexpr int defaultDurationMinutes = 5;
    static constexpr int minDurationMinutes = 1;
    static constexpr int maxDurationMinutes = 30;
    static constexpr ArtifactCorrectionLevel defaultFilter = ArtifactCorrectionLevel::none;
    static constexpr AgeBracket defaultAge = AgeBracket::age35_44;
    static constexpr BiologicalSex defaultSex = BiologicalSex::male;
    static constexpr bool defaultShowRespirationAnalysis = false;
    static constexpr ChartMetric defaultChartMetric = ChartMetric::rr;
    static QColor defaultVlfColor();
    static QColor defaultLfColor();
    static QColor defaultHfColor();
    static QColor defaultVhfColor();

    // defaults: where the settings are kept (not null); onFallbackNotification: receives the
    // recording-folder fallback notice instead of the notifier.
    PreferencesStore(std::shared_ptr<KeyValueStore> defaults, FallbackCallback onFallbackNotification,
                     PreferencesPlatform platform, QObject *parent = nullptr);
    ~PreferencesStore() override;

    KeyValueStore &defaults() const { return *defaults_; }

    int recordingDurationMinutes() const { return recordingDurationMinutes_; }
    QUrl recordingFolderURL() const { return recordingFolderURL_; }
    ArtifactCorrectionLevel defaultFilterLevel() const override { return defaultFilterLevel_; }
    AgeBracket defaultAgeBracket() const override { return defaultAgeBracket_; }
    BiologicalSex defaultBiologicalSex() const override { return defaultBiologicalSex_; }
    QColor spectralVlfColor() const { return colors_[Vlf]; }
    QColor spectralLfColor() const { return colors_[Lf]; }
    QColor spectralHfColor() const { return colors_[Hf]; }
    QColor spectralVhfColor() const { return colors_[Vhf]; }
    std::optional<QString> favoriteStrapName() const { return favoriteStrapName_; }
    std::optional<NormativeOverrides> normativeOverrides() const override { return normativeOverrides_; }
    std::optional<NormativeOverrideSeed> normativeOverrideSeed() const override {
        return normativeOverrideSeed_;
    }
    bool showRespirationAnalysis() const { return showRespirationAnalysis_; }
    ChartMetric chartMetric() const { return chartMetric_; }

    // A value outside 1…30 is announced, then replaced by the nearest limit (announced again).
    void setRecordingDurationMinutes(int minutes);
    // Stores and announces the folder, then applies it as setRecordingFolderURL does (so an
    // unusable folder is announced and then replaced).
    void assignRecordingFolderURL(const QUrl &folder);
    void setDefaultFilterLevel(ArtifactCorrectionLevel level);
    void setDefaultAgeBracket(AgeBracket bracket);
    void setDefaultBiologicalSex(BiologicalSex sex);
    // A colour without an sRGB form is kept but not written: the key keeps what it held.
    void setSpectralVlfColor(const QColor &color) { setColor(Vlf, color); }
    void setSpectralLfColor(const QColor &color) { setColor(Lf, color); }
    void setSpectralHfColor(const QColor &color) { setColor(Hf, color); }
    void setSpectralVhfColor(const QColor &color) { setColor(Vhf, color); }
    void setFavoriteStrapName(const std::optional<QString> &name);
    // Invalid overrides are kept in the property but not written (the key is removed).
    void setNormativeOverrides(const std::optional<NormativeOverrides> &overrides);
    void setNormativeOverrideSeed(const std::optional<NormativeOverrideSeed> &seed);
    void setShowRespirationAnalysis(bool show);
    void setChartMetric(ChartMetric metric);

    // A new profile (new identifier) of the default bracket, its representative age and the default sex.
    DemographicProfile defaultDemographicProfile() const;
    bool hasValidNormativeOverrides() const;

    void resetSpectralColorsToDefaults();
    // Every setting back to its default; afterwards none of the sixteen keys exists.
    void resetToDefaults();

    // The user's Downloads folder (created when missing) when it can take files, else the
    // application's own folder (see defaultFilesFolder); computed anew at each use.
    QUrl defaultDownloadsURL() const;
    // Makes folder the recording folder when it exists, is a folder and is writable; otherwise
    // falls back (see above) and sends the fallback notice naming the folder.
    void setRecordingFolderURL(const QUrl &folder);
    // The folder of the last exported PDF when one is remembered as an absolute path, else Downloads.
    QUrl pdfExportFolderURL() const;
    void rememberPDFExportFolder(const QUrl &pdfFile);

  private:
    enum Band { Vlf = 0, Lf = 1, Hf = 2, Vhf = 3 };
    struct Fallback {
        QUrl url;
        bool isApplicationFolder = false;
    };

    void load();
    void resolveRecordingFolderAtStartUp();
    void setColor(Band band, const QColor &color);
    // The store's own assignment of the recording folder: announced, not applied again.
    void assignRecordingFolderInternally(const QUrl &folder);
    void stopHeldAccess();
    Fallback fallbackFolder() const;
    void sendFallbackNotice(const QString &configuredPath, const Fallback &fallback);

    std::shared_ptr<KeyValueStore> defaults_;
    FallbackCallback onFallbackNotification_;
    std::shared_ptr<BookmarkService> bookmarks_;
    std::shared_ptr<FolderAccess> folders_;
    RecordingNotifying &notifier_;
    std::optional<QUrl> activeSecurityScopedURL_;
    bool isInternalFolderUpdate_ = false;

    int recordingDurationMinutes_ = defaultDurationMinutes;
    QUrl recordingFolderURL_;
    ArtifactCorrectionLevel defaultFilterLevel_ = defaultFilter;
    AgeBracket defaultAgeBracket_ = defaultAge;
    BiologicalSex defaultBiologicalSex_ = defaultSex;
    std::array<QColor, 4> colors_;
    std::optional<QString> favoriteStrapName_;
    std::optional<NormativeOverrides> normativeOverrides_;
    std::optional<NormativeOverrideSeed> normativeOverrideSeed_;
    bool showRespirationAnalysis_ = defaultShowRespirationAnalysis;
    ChartMetric chartMetric_ = defaultChartMetric;
};

} // namespace rythmora
