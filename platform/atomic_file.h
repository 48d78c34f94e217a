// Replacing a file's contents so that a failure never leaves half a file or harms the one there.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace rythmora {

// Writes the bytes beside the file and renames them over it. Returns the system's reason on
// failure: a full disk says so rather than "Unknown error".
std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace rythmora
