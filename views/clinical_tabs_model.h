// The clinical tabs without their widgets: how a tab button looks and what the content shows
// without a record.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace rythmora {

// How a tab button looks, by whether it is the chosen tab and whether a record is displayed.
struct ClinicalTabButtonStyle {
    QFont::Weight weight = QFont::Normal; // of the symbol and the title
    QColor fill;
    QColor foreground;

    friend bool operator==(const ClinicalTabButtonStyle &, const ClinicalTabButtonStyle &) = default;
};
ClinicalTabButtonStyle clinicalTabButtonStyle(bool isSelected, bool hasSession);

// The empty state of the content when no record is displayed.
struct ClinicalTabPlaceholder {
    QString symbolName;
    QString title;
    QString description;

    friend bool operator==(const ClinicalTabPlaceholder &, const ClinicalTabPlaceholder &) = default;
};
ClinicalTabPlaceholder clinicalTabPlaceholder(bool isRecording);

} // namespace rythmora
