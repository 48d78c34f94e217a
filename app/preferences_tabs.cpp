/*
 * Maps each preferences tab to its identifier, localised title and symbol name, and back from an
 * identifier. It also formats the texts the preferences window builds itself.
 */
#include "app/preferences_tabs.h"

#include "ui/formatting.h"

#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>

namespace rythmora {

QString rawValue(PreferencesTab tab) {
    switch (tab) {
    case PreferencesTab::general:
        return QStringLiteral("general");
    case PreferencesTab::filters:
        return QStringLiteral("filters");
    case PreferencesTab::customization:
        return QStringLiteral("customization");
    case PreferencesTab::advanced:
        return QStringLiteral("advanced");
    }
    // Reached only for a value outside the enumerators; it falls back to the first tab's
    // identifier.
    return QStringLiteral("general");
}

// A linear, case-sensitive search over the four tabs: "filters" gives the filters tab, "Filters"
// gives none.
std::optional<PreferencesTab> preferencesTabFromRawValue(const QString &text) {
    for (PreferencesTab tab : kAllPreferencesTabs)
        if (rawValue(tab) == text) return tab;
    return std::nullopt;
}

QString title(PreferencesTab tab) {
    switch (tab) {
    case PreferencesTab::general:
        return localizedText("General");
    case PreferencesTab::filters:
        return localizedText("Filters");
    case PreferencesTab::customization:
        return localizedText("Customization");
    case PreferencesTab::advanced:
        return localizedText("Advanced");
    }
    return {};
}

QString symbolName(PreferencesTab tab) {
    switch (tab) {
    case PreferencesTab::general:
        return QStringLiteral("gearshape");
    case PreferencesTab::filters:
        return QStringLiteral("slider.horizontal.3");
    case PreferencesTab::customization:
        return QStringLiteral("paintpalette");
    case PreferencesTab::advanced:
        return QStringLiteral("wrench.and.screwdriver");
    }
    return {};
}

// Hashes the identifier string, so the hash agrees with equality of tabs.
size_t qHash(PreferencesTab tab, size_t seed) noexcept { return ::qHash(rawValue(tab), seed); }

QString durationValueText(int minutes) { return QString::number(minutes) + QStringLiteral(" min"); }

// The path is normalised first, e.g. "/a/b/" becomes "/a/b" and shows as "b"; "/" has no file name
// and shows as "/".
QString folderDisplayName(const QString &path) {
    const QString clean = QDir::cleanPath(path);
    const QString name = QFileInfo(clean).fileName();
    return name.isEmpty() ? clean : name;
}

} // namespace rythmora
