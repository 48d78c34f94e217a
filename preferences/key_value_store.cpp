#include "preferences/key_value_store.h"

#include "platform/application_folders.h"
#include "preferences/ini_text_settings_format.h"
#include "preferences/preferences_log.h"

#include <QMetaType>

#include <cmath>
#include <limits>

namespace rythmora {

namespace {

std::optional<int64_t> integerFromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double cut = std::trunc(value);
    if (cut >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (cut <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(cut);
}

} // namespace

std::optional<int64_t> KeyValueStore::integer(const QString &key) const {
    const QVariant raw = value(key);
    if (!raw.isValid()) return std::nullopt;
    switch (raw.typeId()) {
    case QMetaType::Bool:
        return raw.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return raw.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = raw.toULongLong();
        return u > qulonglong(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                   : int64_t(u);
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return integerFromDouble(raw.toDouble()).value_or(0);
    case QMetaType::QString: {
        const QString text = raw.toString().trimmed();
        bool ok = false;
        const qlonglong whole = text.toLongLong(&ok);
        if (ok) return whole;
        // Locale-independent on purpose: the file is shared by every locale the user runs.
        const double fractional = text.toDouble(&ok);
        return ok ? integerFromDouble(fractional).value_or(0) : 0;
    }
    default:
        return 0;
    }
}

std::optional<QString> KeyValueStore::text(const QString &key) const {
    const QVariant raw = value(key);
    if (raw.typeId() != QMetaType::QString) return std::nullopt;
    return raw.toString();
}

std::optional<QByteArray> KeyValueStore::bytes(const QString &key) const {
    const QVariant raw = value(key);
    if (raw.typeId() != QMetaType::QByteArray) return std::nullopt;
    return raw.toByteArray();
}

std::optional<bool> KeyValueStore::boolean(const QString &key) const {
    const QVariant raw = value(key);
    if (raw.typeId() == QMetaType::Bool) return raw.toBool();
    if (raw.typeId() == QMetaType::QString) {
        const QString text = raw.toString();
        if (text == QLatin1String("true")) return true;
        if (text == QLatin1String("false")) return false;
    }
    return std::nullopt;
}

SettingsKeyValueStore::SettingsKeyValueStore()
    : settings_(std::make_unique<QSettings>(iniTextSettingsFormat(), QSettings::UserScope,
                                            kApplicationFolderName, kApplicationFolderName)) {}

SettingsKeyValueStore::SettingsKeyValueStore(const QString &filePath)
    : settings_(std::make_unique<QSettings>(filePath, iniTextSettingsFormat())) {}

void SettingsKeyValueStore::store(const QString &key, const QVariant &value) {
    settings_->setValue(key, value);
    flush();
}

void SettingsKeyValueStore::remove(const QString &key) {
    settings_->remove(key);
    flush();
}

void SettingsKeyValueStore::flush() {
    settings_->sync();
    if (settings_->status() == QSettings::AccessError)
        qCWarning(preferencesLog).noquote()
            << "[SettingsKeyValueStore] Error writing settings:" << settings_->fileName();
}

} // namespace rythmora
