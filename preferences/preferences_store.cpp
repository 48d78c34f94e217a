#include "preferences/preferences_store.h"

#include "model/color_hex.h"
#include "model/text_format.h"
#include "platform/file_urls.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace rythmora {

namespace {

template <typename T> std::optional<QByteArray> encodedJson(const T &value) {
    try {
        return QJsonDocument(toJson(value)).toJson(QJsonDocument::Compact);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QJsonObject> jsonObject(const QByteArray &bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

std::optional<NormativeOverrides> decodedOverrides(const std::optional<QByteArray> &bytes) {
    if (!bytes) return std::nullopt;
    const auto object = jsonObject(*bytes);
    if (!object) return std::nullopt;
    try {
        return normativeOverridesFromJson(*object);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<NormativeOverrideSeed> decodedSeed(const std::optional<QByteArray> &bytes) {
    if (!bytes) return std::nullopt;
    const auto object = jsonObject(*bytes);
    if (!object) return std::nullopt;
    try {
        return normativeOverrideSeedFromJson(*object);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

const std::array<QString, 16> &PreferencesStore::Keys::all() {
    static const std::array<QString, 16> keys{durationMinutes,
                                              recordingFolderPath,
                                              recordingFolderBookmark,
                                              lastPDFExportFolderPath,
                                              filterLevel,
                                              ageBracket,
                                              biologicalSex,
                                              spectralVlfColor,
                                              spectralLfColor,
                                              spectralHfColor,
                                              spectralVhfColor,
                                              favoriteStrapName,
                                              normativeOverrides,
                                              normativeOverrideSeed,
                                              showRespirationAnalysis,
                                              chartMetric};
    return keys;
}

QColor PreferencesStore::defaultVlfColor() { return QColor::fromRgbF(0.45f, 0.55f, 0.65f); }
QColor PreferencesStore::defaultLfColor() { return QColor(0xFF, 0x95, 0x00); }
QColor PreferencesStore::defaultHfColor() { return QColor(0x00, 0xC7, 0xBE); }
QColor PreferencesStore::defaultVhfColor() { return QColor(0xAF, 0x52, 0xDE); }

PreferencesStore::PreferencesStore(std::shared_ptr<KeyValueStore> defaults,
                                   FallbackCallback onFallbackNotification, PreferencesPlatform platform,
                                   QObject *parent)
    : AnalysisPreferences(parent), defaults_(std::move(defaults)),
      onFallbackNotification_(std::move(onFallbackNotification)), bookmarks_(std::move(platform.bookmarks)),
      folders_(std::move(platform.folders)),
      notifier_(platform.notifier), colors_{defaultVlfColor(), defaultLfColor(), defaultHfColor(),
                                            defaultVhfColor()} {
    if (!defaults_ || !bookmarks_ || !folders_)
        throw std::invalid_argument("PreferencesStore needs its settings, bookmarks and folders");
    load();
}

PreferencesStore::~PreferencesStore() { stopHeldAccess(); }

void PreferencesStore::load() {
    recordingFolderURL_ = defaultDownloadsURL();

    if (defaults_->contains(Keys::durationMinutes)) {
        const int64_t stored = defaults_->integer(Keys::durationMinutes).value_or(0);
        setRecordingDurationMinutes(
            static_cast<int>(std::clamp<int64_t>(stored, minDurationMinutes, maxDurationMinutes)));
    } else {
        setRecordingDurationMinutes(defaultDurationMinutes);
    }

    // The automatic level is never a default: a stored one reads as none.
    ArtifactCorrectionLevel level =
        artifactCorrectionLevelFromStoredText(defaults_->text(Keys::filterLevel).value_or(QString()))
            .value_or(defaultFilter);
    if (level == ArtifactCorrectionLevel::automatic) level = defaultFilter;
    setDefaultFilterLevel(level);

    setDefaultAgeBracket(
        ageBracketFromStoredText(defaults_->text(Keys::ageBracket).value_or(QString())).value_or(defaultAge));
    setDefaultBiologicalSex(defaults_->text(Keys::biologicalSex) == QStringLiteral("female")
                                ? BiologicalSex::female
                                : BiologicalSex::male);

    resolveRecordingFolderAtStartUp();

    const std::array<QString, 4> colorKeys{Keys::spectralVlfColor, Keys::spectralLfColor,
                                           Keys::spectralHfColor, Keys::spectralVhfColor};
    const std::array<QColor, 4> colorDefaults{defaultVlfColor(), defaultLfColor(), defaultHfColor(),
                                              defaultVhfColor()};
    for (int band = Vlf; band <= Vhf; ++band) {
        const auto text = defaults_->text(colorKeys[band]);
        setColor(Band(band), text ? colorFromHex(*text, colorDefaults[band]) : colorDefaults[band]);
    }

    setFavoriteStrapName(defaults_->text(Keys::favoriteStrapName));

    std::optional<NormativeOverrides> overrides =
        decodedOverrides(defaults_->bytes(Keys::normativeOverrides));
    if (overrides && !overrides->isValid()) overrides.reset();
    setNormativeOverrides(overrides);
    setNormativeOverrideSeed(decodedSeed(defaults_->bytes(Keys::normativeOverrideSeed)));

    setShowRespirationAnalysis(defaults_->boolean(Keys::showRespirationAnalysis).value_or(false));
    setChartMetric(chartMetricFromStoredText(defaults_->text(Keys::chartMetric).value_or(QString()))
                       .value_or(defaultChartMetric));
}

// ---- settings and their write-back ----

void PreferencesStore::setRecordingDurationMinutes(int minutes) {
    recordingDurationMinutes_ = minutes;
    const int limited = std::clamp(minutes, minDurationMinutes, maxDurationMinutes);
    if (limited == minutes) defaults_->setInteger(Keys::durationMinutes, limited);
    emit changed(PreferenceProperty::recordingDurationMinutes);
    if (limited != minutes) setRecordingDurationMinutes(limited);
}

void PreferencesStore::assignRecordingFolderURL(const QUrl &folder) {
    recordingFolderURL_ = folder;
    emit changed(PreferenceProperty::recordingFolderURL);
    if (!isInternalFolderUpdate_) setRecordingFolderURL(folder);
}

void PreferencesStore::setDefaultFilterLevel(ArtifactCorrectionLevel level) {
    defaultFilterLevel_ = level;
    defaults_->setText(Keys::filterLevel, storedText(level));
    emit changed(PreferenceProperty::defaultFilterLevel);
}

void PreferencesStore::setDefaultAgeBracket(AgeBracket bracket) {
    defaultAgeBracket_ = bracket;
    defaults_->setText(Keys::ageBracket, storedText(bracket));
    emit changed(PreferenceProperty::defaultAgeBracket);
}

void PreferencesStore::setDefaultBiologicalSex(BiologicalSex sex) {
    defaultBiologicalSex_ = sex;
    defaults_->setText(Keys::biologicalSex,
                       sex == BiologicalSex::female ? QStringLiteral("female") : QStringLiteral("male"));
    emit changed(PreferenceProperty::defaultBiologicalSex);
}

void PreferencesStore::setColor(Band band, const QColor &color) {
    colors_[band] = color;
    static const std::array<QString, 4> keys{Keys::spectralVlfColor, Keys::spectralLfColor,
                                             Keys::spectralHfColor, Keys::spectralVhfColor};
    if (const auto hex = colorToHex(color)) defaults_->setText(keys[band], *hex);
    static constexpr std::array<PreferenceProperty, 4> properties{
        PreferenceProperty::spectralVlfColor, PreferenceProperty::spectralLfColor,
        PreferenceProperty::spectralHfColor, PreferenceProperty::spectralVhfColor};
    emit changed(properties[band]);
}

void PreferencesStore::setFavoriteStrapName(const std::optional<QString> &name) {
    favoriteStrapName_ = name;
    if (name)
        defaults_->setText(Keys::favoriteStrapName, *name);
    else
        defaults_->remove(Keys::favoriteStrapName);
    emit changed(PreferenceProperty::favoriteStrapName);
}

void PreferencesStore::setNormativeOverrides(const std::optional<NormativeOverrides> &overrides) {
    normativeOverrides_ = overrides;
    const std::optional<QByteArray> bytes =
        overrides && overrides->isValid() ? encodedJson(*overrides) : std::nullopt;
    if (bytes)
        defaults_->setBytes(Keys::normativeOverrides, *bytes);
    else
        defaults_->remove(Keys::normativeOverrides);
    emit changed(PreferenceProperty::normativeOverrides);
}

void PreferencesStore::setNormativeOverrideSeed(const std::optional<NormativeOverrideSeed> &seed) {
    normativeOverrideSeed_ = seed;
    const std::optional<QByteArray> bytes = seed ? encodedJson(*seed) : std::nullopt;
    if (bytes)
        defaults_->setBytes(Keys::normativeOverrideSeed, *bytes);
    else
        defaults_->remove(Keys::normativeOverrideSeed);
    emit changed(PreferenceProperty::normativeOverrideSeed);
}

void PreferencesStore::setShowRespirationAnalysis(bool show) {
    showRespirationAnalysis_ = show;
    defaults_->setBool(Keys::showRespirationAnalysis, show);
    emit changed(PreferenceProperty::showRespirationAnalysis);
}

void PreferencesStore::setChartMetric(ChartMetric metric) {
    chartMetric_ = metric;
    defaults_->setText(Keys::chartMetric,
                       metric == ChartMetric::heartRate ? QStringLiteral("heartRate") : QStringLiteral("rr"));
    emit changed(PreferenceProperty::chartMetric);
}

DemographicProfile PreferencesStore::defaultDemographicProfile() const {
    return DemographicProfile(QUuid::createUuid(), defaultAgeBracket_, defaultBiologicalSex_);
}

bool PreferencesStore::hasValidNormativeOverrides() const {
    return normativeOverrides_ && normativeOverrides_->isValid();
}

void PreferencesStore::resetSpectralColorsToDefaults() {
    setSpectralVlfColor(defaultVlfColor());
    setSpectralLfColor(defaultLfColor());
    setSpectralHfColor(defaultHfColor());
    setSpectralVhfColor(defaultVhfColor());
    for (const QString &key :
         {Keys::spectralVlfColor, Keys::spectralLfColor, Keys::spectralHfColor, Keys::spectralVhfColor})
        defaults_->remove(key);
}

void PreferencesStore::resetToDefaults() {
    setRecordingDurationMinutes(defaultDurationMinutes);
    stopHeldAccess();
    assignRecordingFolderInternally(defaultDownloadsURL());
    setDefaultFilterLevel(defaultFilter);
    setDefaultAgeBracket(defaultAge);
    setDefaultBiologicalSex(defaultSex);
    setFavoriteStrapName(std::nullopt);
    setNormativeOverrides(std::nullopt);
    setNormativeOverrideSeed(std::nullopt);
    setShowRespirationAnalysis(defaultShowRespirationAnalysis);
    setChartMetric(defaultChartMetric);
    resetSpectralColorsToDefaults();
    for (const QString &key :
         {Keys::durationMinutes, Keys::lastPDFExportFolderPath, Keys::recordingFolderBookmark,
          Keys::recordingFolderPath, Keys::filterLevel, Keys::ageBracket, Keys::biologicalSex,
          Keys::favoriteStrapName, Keys::normativeOverrides, Keys::normativeOverrideSeed,
          Keys::showRespirationAnalysis, Keys::chartMetric})
        defaults_->remove(key);
}

// ---- recording folder ----

PreferencesStore::Fallback PreferencesStore::fallbackFolder() const {
    // Recordings that cannot go to the chosen folder must still land somewhere writable and
    // private: Downloads (made when missing), else the application's own folder.
    const DefaultFilesFolder folder = defaultFilesFolder(*folders_);
    return {QUrl::fromLocalFile(folder.path), !folder.isDownloads};
}

QUrl PreferencesStore::defaultDownloadsURL() const { return fallbackFolder().url; }

void PreferencesStore::stopHeldAccess() {
    if (!activeSecurityScopedURL_) return;
    const QUrl held = *activeSecurityScopedURL_;
    activeSecurityScopedURL_.reset();
    bookmarks_->stopAccess(held);
}

void PreferencesStore::assignRecordingFolderInternally(const QUrl &folder) {
    isInternalFolderUpdate_ = true;
    assignRecordingFolderURL(folder);
    isInternalFolderUpdate_ = false;
}

void PreferencesStore::setRecordingFolderURL(const QUrl &url) {
    stopHeldAccess();

    const Fallback fallback = fallbackFolder();
    const QString path = localPath(url);
    if (!path.isEmpty() && path == localPath(fallback.url)) {
        defaults_->remove(Keys::recordingFolderBookmark);
        defaults_->remove(Keys::recordingFolderPath);
        assignRecordingFolderInternally(fallback.url);
        return;
    }

    const QUrl folder = path.isEmpty() ? url : QUrl::fromLocalFile(path);
    if (const auto bookmark = bookmarks_->createBookmark(folder))
        defaults_->setBytes(Keys::recordingFolderBookmark, *bookmark);
    defaults_->setText(Keys::recordingFolderPath, path);
    if (bookmarks_->startAccess(folder)) activeSecurityScopedURL_ = folder;

    if (folders_->isUsableFolder(path)) {
        assignRecordingFolderInternally(folder);
        return;
    }

    stopHeldAccess();
    defaults_->remove(Keys::recordingFolderBookmark);
    defaults_->remove(Keys::recordingFolderPath);
    assignRecordingFolderInternally(fallback.url);
    sendFallbackNotice(shownPath(url), fallback);
}

void PreferencesStore::resolveRecordingFolderAtStartUp() {
    const Fallback fallback = fallbackFolder();
    std::optional<QUrl> candidate;

    if (const auto bookmark = defaults_->bytes(Keys::recordingFolderBookmark)) {
        const auto resolved = bookmarks_->resolveBookmark(*bookmark);
        if (!resolved) {
            defaults_->remove(Keys::recordingFolderBookmark);
        } else {
            if (resolved->stale) {
                if (const auto fresh = bookmarks_->createBookmark(resolved->url))
                    defaults_->setBytes(Keys::recordingFolderBookmark, *fresh);
            }
            const bool started = bookmarks_->startAccess(resolved->url);
            const QString path = localPath(resolved->url);
            if (folders_->isUsableFolder(path)) {
                candidate = resolved->url;
                if (started) activeSecurityScopedURL_ = resolved->url;
                defaults_->setText(Keys::recordingFolderPath, path);
            } else {
                if (started) bookmarks_->stopAccess(resolved->url);
                defaults_->remove(Keys::recordingFolderBookmark);
            }
        }
    }

    std::optional<QString> storedPath;
    if (!candidate) {
        storedPath = defaults_->text(Keys::recordingFolderPath);
        // An empty text names no folder at all: nothing to tell the user about.
        if (storedPath && storedPath->isEmpty()) storedPath.reset();
        if (storedPath && folders_->isUsableFolder(*storedPath))
            candidate = QUrl::fromLocalFile(QDir::cleanPath(*storedPath));
    }

    if (!candidate) {
        assignRecordingFolderURL(fallback.url);
        if (storedPath && QDir::cleanPath(*storedPath) != localPath(fallback.url))
            sendFallbackNotice(*storedPath, fallback);
        return;
    }
    assignRecordingFolderURL(*candidate);
}

void PreferencesStore::sendFallbackNotice(const QString &configuredPath, const Fallback &fallback) {
    // Name the folder that really took over: Downloads, or the application's own folder where
    // Downloads cannot take files.
    const QString message =
        fallback.isApplicationFolder
            ? formatKey("The configured folder is missing or inaccessible (%@). Automatically "
                        "fell back to the application's folder (%@).",
                        configuredPath, localPath(fallback.url))
            : formatKey("The configured folder is missing or inaccessible (%@). Automatically "
                        "fell back to Downloads folder.",
                        configuredPath);
    if (onFallbackNotification_) {
        onFallbackNotification_(message);
        return;
    }
    notifier_.recordingFailed(message);
}

// ---- PDF export folder ----

QUrl PreferencesStore::pdfExportFolderURL() const {
    const auto stored = defaults_->text(Keys::lastPDFExportFolderPath);
    if (stored && stored->startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(QDir::cleanPath(*stored));
    return defaultDownloadsURL();
}

void PreferencesStore::rememberPDFExportFolder(const QUrl &pdfFile) {
    const QString path = localPath(pdfFile);
    if (!QDir::isAbsolutePath(path)) return;
    defaults_->setText(Keys::lastPDFExportFolderPath, QFileInfo(path).path());
}

} // namespace rythmora
