// The text styles of every view and of the report, on the bundled DejaVu faces.
//
// Sizes are pixel sizes: one unit is a logical pixel on screen and a point on the 72-dpi report
// page, so the layout numbers of the views (in points) and the text keep their proportions on both.
#pragma once

#include <QFont>
#include <QString>

#include <array>
#include <optional>

namespace rythmora {

enum class TextStyle { title, headline, body, callout, subheadline, footnote, caption, caption2 };

inline constexpr std::array<TextStyle, 8> kAllTextStyles{
    TextStyle::title,       TextStyle::headline, TextStyle::body,    TextStyle::callout,
    TextStyle::subheadline, TextStyle::footnote, TextStyle::caption, TextStyle::caption2};

// Monospaced is DejaVu Sans Mono. DejaVu Sans has equal-width digits already, so a "monospaced
// digits" request needs no face of its own.
enum class FontDesign { standard, monospaced };

struct TextStyleMetrics {
    int pixelSize;
    QFont::Weight weight;
};

// title 17, headline 13 bold, body 13, callout 12, subheadline 11, footnote 10, caption 10,
// caption2 9 (one step below caption, so the two stay apart at the same weight).
TextStyleMetrics textStyleMetrics(TextStyle style);

// The font of a style; weight replaces the style's own (semibold and heavy come out as the bold
// face, medium as the regular one: DejaVu has no faces between them).
QFont textFont(TextStyle style, std::optional<QFont::Weight> weight = std::nullopt);

// "The system font of size N": the bundled face at that pixel size (rounded, at least 1).
QFont systemFont(double size, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::standard);

// Registers the bundled faces and makes body the application's font. Needs the QGuiApplication;
// returns false when a face could not be registered (the system's DejaVu, if any, is used then).
// textFont and systemFont register the faces on first use too, so the report renders the same
// in a program that never called this.
bool registerApplicationFonts();

QString applicationFontFamily();           // "DejaVu Sans"
QString applicationMonospacedFontFamily(); // "DejaVu Sans Mono"

} // namespace rythmora
