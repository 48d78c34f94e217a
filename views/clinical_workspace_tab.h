// The two tabs under the monitoring screen's chart. Never stored: the raw values only name them.
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace rythmora {

enum class ClinicalWorkspaceTab { timeDomain, frequencyDomain };

inline constexpr std::array<ClinicalWorkspaceTab, 2> kAllClinicalWorkspaceTabs{
    ClinicalWorkspaceTab::timeDomain, ClinicalWorkspaceTab::frequencyDomain};

// "timeDomain" or "frequencyDomain".
QString rawValue(ClinicalWorkspaceTab tab);
// Exactly the two raw values; anything else gives no tab.
std::optional<ClinicalWorkspaceTab> clinicalWorkspaceTabFromRawValue(const QString &raw);
// Looked up in the current translation.
QString title(ClinicalWorkspaceTab tab);
QString systemIconName(ClinicalWorkspaceTab tab);

size_t qHash(ClinicalWorkspaceTab tab, size_t seed = 0) noexcept;

} // namespace rythmora
