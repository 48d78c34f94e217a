// What a painting function draws, on a white image of the given size, for comparing drawings
// pixel by pixel.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>

#include <functional>

namespace rythmora::testsupport {

inline QImage drawnImage(QSize size, const std::function<void(QPainter &)> &paint) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
    return image;
}

} // namespace rythmora::testsupport
