// Qt's PDF writer keeps page sizes in whole points and always adds a document information
// dictionary; the report page is 595.2 × 841.8 pt and carries no such dictionary. This corrects
// the written bytes instead of accepting a page that is 0.2 pt off.
#pragma once

#include <QByteArray>
#include <QSizeF>

#include <optional>

namespace rythmora {

// Takes a one-page PDF as Qt's writer produced it (content drawn with y pointing down from the
// top of the written media box) and returns the same document with the media box [0 0 w h] of
// `pageSize`, the drawing moved so that it keeps its place from the top edge, and no /Info.
// None when the bytes cannot be read, hold other than one page, or the rewrite fails.
std::optional<QByteArray> withExactPageBox(const QByteArray &pdf, QSizeF pageSize);

} // namespace rythmora
