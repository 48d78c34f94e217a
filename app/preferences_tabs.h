// The four tabs of the preferences window and the texts it builds itself.
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace rythmora {

enum class PreferencesTab { general, filters, customization, advanced };

// In the order of the tab bar.
inline constexpr std::array<PreferencesTab, 4> kAllPreferencesTabs{
    PreferencesTab::general, PreferencesTab::filters, PreferencesTab::customization,
    PreferencesTab::advanced};

// "general", "filters", "customization", "advanced"; also the tab's identifier.
QString rawValue(PreferencesTab tab);
inline QString id(PreferencesTab tab) { return rawValue(tab); }
// Exactly a raw value gives its tab; any other text none.
std::optional<PreferencesTab> preferencesTabFromRawValue(const QString &text);
// Localised "General", "Filters", "Customization", "Advanced".
QString title(PreferencesTab tab);
// "gearshape", "slider.horizontal.3", "paintpalette", "wrench.and.screwdriver".
QString symbolName(PreferencesTab tab);

size_t qHash(PreferencesTab tab, size_t seed = 0) noexcept;

// The default duration's value: the minutes in decimal digits and " min", never localised.
QString durationValueText(int minutes);

// The name a folder row shows above the full path: the last path component, or the path itself
// where it has none ("/").
QString folderDisplayName(const QString &path);

} // namespace rythmora
