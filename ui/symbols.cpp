/*
 * Loads every SVG drawing from the resource folder once and keys it by file name, recolours a
 * drawing by replacing its single drawing colour, and caches one renderer per name and colour on
 * each thread. paintSymbol fits the drawing into a rectangle, centred, and applies the colour's
 * alpha through the painter's opacity. The icon engine works out the colour for each mode every
 * time it draws, and rasterises at the device scale. A name that has no drawing is warned about
 * once per thread and draws nothing.
 */
#include "ui/symbols.h"

#include "ui/ui_log.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSet>
#include <QSvgRenderer>

#include <memory>

namespace rythmora {

namespace {

const QString kFolder = QStringLiteral(":/rythmora/symbols");
// The one colour of every drawing, replaced by the requested colour when it is loaded.
const QByteArray kDrawingColor = QByteArrayLiteral("#000000");

// The function-local static is built on the first call only. Each key is the file name without its
// last four characters, so "battery.25.svg" becomes "battery.25". Files that cannot be opened are
// skipped.
const QHash<QString, QByteArray> &drawings() {
    static const QHash<QString, QByteArray> table = [] {
        QHash<QString, QByteArray> loaded;
        const QStringList files = QDir(kFolder).entryList({QStringLiteral("*.svg")}, QDir::Files);
        for (const QString &file : files) {
            QFile svg(kFolder + u'/' + file);
            if (svg.open(QIODevice::ReadOnly)) loaded.insert(file.chopped(4), svg.readAll());
        }
        return loaded;
    }();
    return table;
}

void warnMissing(const QString &name) {
    // The set is per thread, so each thread warns at most once for a given name.
    thread_local QSet<QString> warned;
    if (warned.contains(name)) return;
    warned.insert(name);
    qCWarning(uiLog).noquote() << QStringLiteral("[Symbols] no drawing for \"%1\"").arg(name);
}

// One renderer per name and opaque colour; the opacity is applied by the painter. Each thread
// has its own: a report page is also painted on a worker thread, and a renderer is no object two
// threads may draw with at once.
QSvgRenderer *renderer(const QString &name, const QColor &color) {
    // The cache is keyed by name and "#rrggbb". The alpha is dropped from the key, so colours that
    // differ only in opacity share one renderer. An invalid colour uses the drawing colour itself.
    thread_local QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    const auto found = drawings().constFind(name);
    if (found == drawings().constEnd()) {
        warnMissing(name);
        return nullptr;
    }
    const QString rgb = color.isValid() ? color.toRgb().name(QColor::HexRgb) : QStringLiteral("#000000");
    const QString key = name + u'|' + rgb;
    auto cached = cache.constFind(key);
    if (cached != cache.constEnd()) return cached->get();
    // The replacement is made on a copy, so the shared table keeps its original colour for the
    // next request.
    QByteArray source = *found;
    source.replace(kDrawingColor, rgb.toLatin1());
    auto created = std::make_shared<QSvgRenderer>(source);
    // Entries are never removed, so the returned pointer stays valid for the life of the thread.
    cache.insert(key, created);
    return created.get();
}

// Keeps the aspect ratio and centres the result. For example, a 24×12 drawing fitted into a 20×20
// rect at the origin gives 20×10 at (0, 5). Either size being empty gives an empty rect.
QRectF fitted(const QSizeF &natural, const QRectF &rect) {
    if (natural.isEmpty() || rect.isEmpty()) return {};
    const QSizeF size = natural.scaled(rect.size(), Qt::KeepAspectRatio);
    return QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

class SymbolIconEngine : public QIconEngine {
  public:
    SymbolIconEngine(QString name, std::optional<QColor> tint)
        : name_(std::move(name)), tint_(std::move(tint)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        paintSymbol(*painter, name_, QRectF(rect), colorFor(mode));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // A requested 16×16 at scale 2.0 is drawn into a 32×32 image; the device pixel ratio set below
    // makes it lay out as 16×16.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const QSize pixels = (QSizeF(size) * scale).toSize();
        if (pixels.isEmpty()) return {};
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // Drawn opaque, then faded as a whole: strokes that cross do not darken where they meet.
            QColor color = colorFor(mode);
            const qreal alpha = color.alphaF();
            // paintSymbol would otherwise apply this alpha itself as painter opacity, so it is set
            // to opaque here and applied only once, below.
            color.setAlphaF(1.0);
            QPainter painter(&image);
            paintSymbol(painter, name_, QRectF(QPointF(), QSizeF(pixels)), color);
            if (alpha < 1.0) {
                // DestinationIn multiplies every pixel's alpha by the fill's alpha, so the symbol
                // is faded evenly.
                painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                painter.fillRect(image.rect(), QColor(0, 0, 0, qRound(alpha * 255)));
            }
        }
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    // Vector drawings fit any size, so the requested size is reported back unchanged.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new SymbolIconEngine(name_, tint_); }
    QString key() const override { return QStringLiteral("rythmora.symbol"); }
    QString iconName() override { return name_; }

  private:
    // Without a tint, the palette is read at each call, so palette changes are picked up. Disabled
    // divides the alpha by three, so a tint at 0.6 is drawn at 0.2.
    QColor colorFor(QIcon::Mode mode) const {
        QColor color = tint_.value_or(QGuiApplication::palette().color(
            QPalette::Active, mode == QIcon::Selected ? QPalette::HighlightedText : QPalette::WindowText));
        if (mode == QIcon::Disabled) color.setAlphaF(color.alphaF() / 3);
        return color;
    }

    QString name_;
    std::optional<QColor> tint_;
};

QIcon makeIcon(const QString &name, std::optional<QColor> tint) {
    // An unknown name gives a null icon straight away, instead of an engine that would never draw
    // anything.
    if (!hasSymbol(name)) {
        warnMissing(name);
        return QIcon();
    }
    return QIcon(new SymbolIconEngine(name, std::move(tint)));
}

} // namespace

QStringList symbolNames() {
    QStringList names = drawings().keys();
    // QHash has no set order, so the names are sorted to give a stable list.
    names.sort();
    return names;
}

bool hasSymbol(const QString &name) { return drawings().contains(name); }

QIcon symbolIcon(const QString &name) { return makeIcon(name, std::nullopt); }

QIcon symbolIcon(const QString &name, const QColor &tint) { return makeIcon(name, tint); }

void paintSymbol(QPainter &painter, const QString &name, const QRectF &rect, const QColor &color) {
    QSvgRenderer *svg = renderer(name, color);
    // Nothing is drawn for an unknown name or for a drawing the renderer could not parse.
    if (!svg || !svg->isValid()) return;
    const QRectF target = fitted(svg->viewBoxF().size(), rect);
    if (target.isEmpty()) return;
    // save and restore keep the antialiasing hint and the changed opacity from reaching the
    // caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour's alpha is multiplied into any opacity the caller has already set; an invalid
    // colour counts as opaque.
    painter.setOpacity(painter.opacity() * (color.isValid() ? color.alphaF() : 1.0));
    svg->render(&painter, target);
    painter.restore();
}

QSizeF symbolSize(const QString &name, qreal height) {
    const auto found = drawings().constFind(name);
    // Both an unknown name and a height of zero or less give an empty size.
    if (found == drawings().constEnd() || height <= 0) return {};
    // The width follows the viewBox proportions: a 30×15 viewBox at a height of 10 gives 20×10.
    const QSizeF natural = renderer(name, QColor(Qt::black))->viewBoxF().size();
    if (natural.isEmpty()) return {};
    return QSizeF(natural.width() * height / natural.height(), height);
}

} // namespace rythmora
