// A fast way to paint long line series on screen. QPainter strokes a polyline of thousands of
// tall, crossing segments (a day of beats decimated to the plot's columns) as one outline path,
// and Qt 6 hands every batch of its spans to a thread pool: a day-long chronogram then takes
// hundreds of milliseconds to paint. Here such a series is rasterised column by column into
// one image (each column's covered stretch, anti-aliased at its ends, overlaps counted once as in
// a single stroke) and that image is drawn in one call. Vector devices (the PDF) and anything
// else keep the ordinary painting, so the picture is the same wherever it goes.
#pragma once

#include "charts/plot_marks.h"

#include <QImage>
#include <QRect>
#include <QTransform>

namespace rythmora::plot {

// The coverage of a line mark's stroke within a rectangle of device pixels, as an image of that
// rectangle's size in the stroke's colour (premultiplied); the transform maps the mark's units to
// device pixels (scale and translation only). Dashes are not drawn: callers rasterise plain lines.
QImage rasterizeLine(const LineMark &mark, const QTransform &toDevice, const QRect &deviceArea);

// Whether a painter can take rasterised lines: a raster device and a transform without rotation
// or shear.
bool canRasterizeLines(const QPainter &painter);

// paintMarks, with runs of plain lines and rules of one stroke rasterised together when they hold
// many segments and the painter allows it, and square rectangles filled directly.
void paintMarksFast(QPainter &painter, const Marks &marks, const SymbolPainter &symbols = {});

} // namespace rythmora::plot
