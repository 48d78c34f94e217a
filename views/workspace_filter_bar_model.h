// The workspace filter bar without its widget: its four layout tiers and the one that fits, and
// the artifact badge of the displayed record's analysis (or of the recording without one).
#pragma once

#include "model/artifact_correction_level.h"
#include "model/signal_diagnostic_summary.h"
#include "ui/formatting.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace rythmora {

class ClinicalAnalysisSession;

// From the widest to the narrowest.
enum class FilterBarTier { wide, medium, compact, minimal };
inline constexpr std::array<FilterBarTier, 4> kAllFilterBarTiers{
    FilterBarTier::wide, FilterBarTier::medium, FilterBarTier::compact, FilterBarTier::minimal};

// The first tier whose ideal width is at most the offered width; minimal when none is.
FilterBarTier chooseFilterBarTier(double offeredWidth, const std::array<double, 4> &idealWidths);
inline bool usesShortBadgeText(FilterBarTier tier) { return tier != FilterBarTier::wide; }
QString filterBarTierName(FilterBarTier tier);

// The mark in front of a badge's text: a small filled circle or a symbol, in one colour.
struct BadgeMark {
    enum class Kind { dot, symbol };
    Kind kind = Kind::symbol;
    QString symbolName = {}; // empty for a dot
    QColor color = {};

    friend bool operator==(const BadgeMark &, const BadgeMark &) = default;
};

struct StatusBadge {
    QString text = {};
    QColor color = {};  // of the text, and the tint of the background
    double opacity = 0; // of the tinted background
    QFont::Weight fontWeight = QFont::Normal;
    BadgeMark leading = {};

    friend bool operator==(const StatusBadge &, const StatusBadge &) = default;
};

// What the badge needs of a session.
struct ArtifactSummary {
    ArtifactCorrectionLevel filterLevel = ArtifactCorrectionLevel::none;
    int64_t correctedCount = 0;     // the report's artifactCount
    double correctedPercentage = 0; // the report's artifactPercentage, 0…100
    SignalDiagnosticSummary diagnostic = {};
};
ArtifactSummary artifactSummary(const ClinicalAnalysisSession &session);

// The badge of a session (none: no record displayed); the short form is the narrow tiers'.
StatusBadge statusBadge(const std::optional<ArtifactSummary> &session, bool isRecording, bool shortForm,
                        const FormatLocale &locale = FormatLocale::current());
// A percentage held as 0…100 with one fraction digit in the locale's percent style.
QString artifactPercentText(double percentage, const FormatLocale &locale = FormatLocale::current());

} // namespace rythmora
