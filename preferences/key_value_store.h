// Where the preferences live: typed values under fixed keys, like the platform's user defaults.
//
// Backends keep raw values; the typed readers interpret them in one place, so that a value
// written by another program (or one whose type a settings file does not keep: INI files read
// numbers and flags back as text) gives the same result from every backend.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>

namespace rythmora {

class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;

    virtual bool contains(const QString &key) const = 0;
    // The raw stored value; invalid when the key is absent.
    virtual QVariant value(const QString &key) const = 0;
    virtual void remove(const QString &key) = 0;

    // A number, or a text that reads as one (a fractional number is cut towards zero);
    // anything else reads as 0. Absent keys read as none.
    std::optional<int64_t> integer(const QString &key) const;
    // Text values only.
    std::optional<QString> text(const QString &key) const;
    // Byte values only.
    std::optional<QByteArray> bytes(const QString &key) const;
    // A flag, or the text "true" / "false" that settings files write for one; anything else none.
    std::optional<bool> boolean(const QString &key) const;

    void setInteger(const QString &key, int64_t value) { store(key, QVariant::fromValue<qlonglong>(value)); }
    void setText(const QString &key, const QString &value) { store(key, value); }
    void setBytes(const QString &key, const QByteArray &value) { store(key, value); }
    void setBool(const QString &key, bool value) { store(key, value); }

  protected:
    virtual void store(const QString &key, const QVariant &value) = 0;
};

// For tests: values kept as written, raw values may be planted with setRaw.
class MemoryKeyValueStore final : public KeyValueStore {
  public:
    bool contains(const QString &key) const override { return values_.contains(key); }
    QVariant value(const QString &key) const override { return values_.value(key); }
    void remove(const QString &key) override { values_.remove(key); }

    void setRaw(const QString &key, const QVariant &value) { values_.insert(key, value); }
    QList<QString> keys() const { return values_.keys(); }

  protected:
    void store(const QString &key, const QVariant &value) override { values_.insert(key, value); }

  private:
    QHash<QString, QVariant> values_;
};

// The user's settings file under the configuration folder, written through at every change, in
// the INI text of QSettings' IniFormat (preferences/ini_text_settings_format.h).
class SettingsKeyValueStore final : public KeyValueStore {
  public:
    // $XDG_CONFIG_HOME/Rythmora/Rythmora.conf
    SettingsKeyValueStore();
    explicit SettingsKeyValueStore(const QString &filePath);

    bool contains(const QString &key) const override { return settings_->contains(key); }
    QVariant value(const QString &key) const override { return settings_->value(key); }
    void remove(const QString &key) override;

    QString fileName() const { return settings_->fileName(); }

  protected:
    void store(const QString &key, const QVariant &value) override;

  private:
    void flush();

    std::unique_ptr<QSettings> settings_;
};

} // namespace rythmora
