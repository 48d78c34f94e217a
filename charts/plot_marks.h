// The drawing primitives of every chart: a chart turns its inputs into a list of marks in drawing
// order, and paintMarks draws that list onto any QPainter (a widget, an image or the PDF page).
// Positions are in the painter's units (points), already mapped through the plot's scales, so the
// list can be inspected by tests without drawing a pixel.
#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class QPainter;

namespace rythmora::plot {

// Widths, dashes and dash phase in points; the dash alternates painted length and gap. Line ends
// are flat and joins mitred unless a mark says otherwise.
struct StrokeStyle {
    StrokeStyle() = default;
    StrokeStyle(QColor color, double width, QList<double> dash = {}, double dashPhase = 0)
        : color(color), width(width), dash(std::move(dash)), dashPhase(dashPhase) {}

    QColor color;
    double width = 1;
    QList<double> dash;
    double dashPhase = 0;
    Qt::PenCapStyle cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::MiterJoin;
    double miterLimit = 10;

    friend bool operator==(const StrokeStyle &, const StrokeStyle &) = default;
};

// A filled region between a curve and a horizontal baseline.
struct AreaMark {
    QString role;
    QPolygonF points;
    double baselineY = 0;
    QColor fill;
};

// One series drawn as polylines; the gaps between runs are not joined.
struct LineMark {
    QString role;
    QList<QPolygonF> runs;
    StrokeStyle stroke;
};

// Filled circles of one style; the size is the symbol's area in square points.
struct PointMark {
    QString role;
    QList<QPointF> centers;
    double area = 30;
    QColor fill;
};

struct RuleMark {
    QString role;
    QLineF line;
    StrokeStyle stroke;
};

struct RectMark {
    QString role;
    QRectF rect;
    QColor fill;
    std::optional<StrokeStyle> border; // drawn inside the rectangle
    double cornerRadius = 0;
};

// A text whose box touches the anchor at the point named by the alignment (AlignRight |
// AlignVCenter puts the middle of the box's right edge on the anchor). With a maximum width the
// text either wraps at word boundaries within it or is cut short with "…" on its one line.
struct TextMark {
    QString role;
    QString text;
    QPointF anchor;
    Qt::Alignment alignment = Qt::AlignCenter;
    QFont font;
    QColor color;
    std::optional<double> maxWidth = std::nullopt;
    bool wrap = false;
};

// A piece of an annotation line: a text, or a named symbol drawn by the symbol painter as high as
// its font's ascent, in the symbol's own proportions.
struct AnnotationRun {
    enum class Kind { text, symbol };
    Kind kind = Kind::text;
    QString text; // the symbol's name for a symbol run
    QFont font;
    QColor color;

    static AnnotationRun makeText(QString text, QFont font, QColor color) {
        return {Kind::text, std::move(text), std::move(font), color};
    }
    static AnnotationRun makeSymbol(QString name, QFont font, QColor color) {
        return {Kind::symbol, std::move(name), std::move(font), color};
    }
};

struct AnnotationLine {
    enum class VerticalAlignment { center, firstBaseline };
    QList<AnnotationRun> runs;
    double spacing = 0; // between runs
    VerticalAlignment alignment = VerticalAlignment::center;
};

enum class BoxShape { capsule, roundedRect };

// What an annotation looks like: lines stacked vertically inside padding, on fills layered bottom
// to top, with an optional border drawn inside the shape.
struct AnnotationBox {
    QList<AnnotationLine> lines;
    double lineSpacing = 0;
    Qt::Alignment lineAlignment = Qt::AlignHCenter; // AlignLeft, AlignHCenter or AlignRight
    QMarginsF padding;
    BoxShape shape = BoxShape::capsule;
    double cornerRadius = 0; // rounded rectangles only
    QList<QColor> fills;
    std::optional<StrokeStyle> border;
};

// Where the box sits relative to its anchor.
enum class AnnotationPosition { center, top, bottom };

struct AnnotationMark {
    QString role;
    QPointF anchor;
    AnnotationPosition position = AnnotationPosition::center;
    double spacing = 0; // between the anchor and the box for top and bottom
    AnnotationBox box;
    // When set, the box is shifted back inside this rectangle along the axes asked for.
    std::optional<QRectF> keepInside;
    bool fitHorizontally = true;
    bool fitVertically = false;
    double scale = 1; // about the box's centre
    QPointF offset;
};

// Sets the clip rectangle for the marks that follow; none lifts it.
struct ClipMark {
    std::optional<QRectF> rect;
};

using Mark =
    std::variant<AreaMark, LineMark, PointMark, RuleMark, RectMark, TextMark, AnnotationMark, ClipMark>;
using Marks = std::vector<Mark>;

// Draws a named symbol in a square; charts pass the application's symbol table.
using SymbolPainter = std::function<void(QPainter &, const QString &name, const QRectF &box, const QColor &)>;

// The pen of a stroke style: dash lengths and phase turned from points into pen widths (the unit
// QPen counts them in), an odd dash list repeated once as a drawing surface would.
QPen penFor(const StrokeStyle &stroke);
double pointRadius(double area);
// The painted stretches (from, to) of a dashed line of this length, measured from its start.
QList<std::pair<double, double>> dashIntervals(double length, const QList<double> &dash, double phase = 0);

// The box of a text at its anchor, and the text as drawn (cut short when it must be).
QRectF textMarkRect(const TextMark &mark);
QString textMarkDisplayText(const TextMark &mark);

// Where each part of an annotation goes, before scale and offset.
struct AnnotationLayout {
    QRectF box;                     // the shape's rectangle
    QList<QList<QRectF>> runRects;  // per line, per run
    QList<QList<double>> baselines; // per line, per run (text runs)
};
QSizeF annotationContentSize(const AnnotationBox &box);
AnnotationLayout layoutAnnotation(const AnnotationMark &mark);
// The box as drawn, scale and offset applied.
QRectF annotationFrame(const AnnotationMark &mark);

// How far to move a label so that it covers none of the obstacles, keeping `gap` from each and
// staying inside `within`: the smallest move sideways, else the smallest move up or down; no move
// when it covers nothing or when no such move exists.
QPointF offsetClearOf(const QRectF &frame, const QList<QRectF> &obstacles, const QRectF &within, double gap);

// Every text the marks draw with the rectangle it takes: text marks, and annotations holding a text
// run (their whole box). For checks that no text is drawn over another.
struct TextFrame {
    QString role;
    QString text;
    QRectF rect;
};
QList<TextFrame> textFrames(const Marks &marks);

void paintMarks(QPainter &painter, const Marks &marks, const SymbolPainter &symbols = {});

} // namespace rythmora::plot
