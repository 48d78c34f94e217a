// The recently-used list is written by every program of the desktop: whatever it holds, adding
// our entry must give a list that reads, that has our entry, and that a second addition only
// refreshes.
#include "platform/recent_documents.h"

#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>

using namespace rythmora;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

const QString kHref = QStringLiteral("file:///data/rr/R%C3%A9sum%C3%A9%201.txt");

// How many entries of the root name kHref; -1 when the list does not read.
int entriesOf(const QByteArray &list) {
    QXmlStreamReader in(list);
    int depth = 0;
    int entries = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            ++depth;
            if (depth == 2 && in.name() == u"bookmark" &&
                in.attributes().value(QLatin1String("href")) == kHref)
                ++entries;
        } else if (in.isEndElement()) {
            --depth;
        }
    }
    return in.hasError() ? -1 : entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray list(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto once = recentListWith(list, kHref, QStringLiteral("2025-01-01T00:00:00.000Z"));
    if (!once) return 0;
    const int before = list.isEmpty() ? 0 : entriesOf(list);
    const int after = entriesOf(*once);
    check(after >= 1);
    check(after == (before > 0 ? before : 1));

    const auto twice = recentListWith(*once, kHref, QStringLiteral("2025-01-02T00:00:00.000Z"));
    check(twice.has_value());
    check(entriesOf(*twice) == after);
    return 0;
}
