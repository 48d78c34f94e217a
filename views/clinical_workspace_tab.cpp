/*
 * Maps each workspace tab to its raw name, translated title and symbol name, and maps a raw name
 * back to a tab. The hash is taken over the raw name, so the tab can key a QHash.
 */
#include "views/clinical_workspace_tab.h"

#include "ui/formatting.h"

#include <QHash>

namespace rythmora {

QString rawValue(ClinicalWorkspaceTab tab) {
    return tab == ClinicalWorkspaceTab::frequencyDomain ? QStringLiteral("frequencyDomain")
                                                        : QStringLiteral("timeDomain");
}

// Searches the tab list instead of comparing literals, so the reverse mapping always agrees with
// rawValue. Any other string, including one that differs only in letter case, yields nullopt.
std::optional<ClinicalWorkspaceTab> clinicalWorkspaceTabFromRawValue(const QString &raw) {
    for (ClinicalWorkspaceTab tab : kAllClinicalWorkspaceTabs)
        if (rawValue(tab) == raw) return tab;
    return std::nullopt;
}

QString title(ClinicalWorkspaceTab tab) {
    return tab == ClinicalWorkspaceTab::frequencyDomain ? localizedText("Frequency Domain")
                                                        : localizedText("Time Domain");
}

QString systemIconName(ClinicalWorkspaceTab tab) {
    return tab == ClinicalWorkspaceTab::frequencyDomain ? QStringLiteral("chart.bar.xaxis")
                                                        : QStringLiteral("person.text.rectangle");
}

size_t qHash(ClinicalWorkspaceTab tab, size_t seed) noexcept { return ::qHash(rawValue(tab), seed); }

} // namespace rythmora
