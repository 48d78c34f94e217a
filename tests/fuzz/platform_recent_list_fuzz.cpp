// The recently-used list is written by every program of the desktop: whatever it holds, adding
// our entry must give a list that reads, that has our entry, that a second addition only
// refreshes, and in which everything else (other programs' entries with their metadata, comments,
// text) is kept as it was.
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

// Everything of a list outside our own entries, token by token; empty when the list does not read.
QStringList othersOf(const QByteArray &list) {
    QXmlStreamReader in(list);
    QStringList tokens;
    QString text;
    int depth = 0;
    int oursFrom = 0; // the depth at which our entry opened; 0 outside it
    auto flushText = [&] {
        if (!text.isEmpty()) tokens.append(QStringLiteral("text:") + text);
        text.clear();
    };
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            ++depth;
            if (!oursFrom && depth == 2 && in.name() == u"bookmark" &&
                in.attributes().value(QLatin1String("href")) == kHref)
                oursFrom = depth;
            if (oursFrom) continue;
            flushText();
            QStringList attributes;
            for (const QXmlStreamAttribute &a : in.attributes())
                attributes.append(
                    QStringList{a.namespaceUri().toString(), a.name().toString(), a.value().toString()}.join(
                        QLatin1Char('|')));
            attributes.sort();
            tokens.append(QStringList{QStringLiteral("start"), in.namespaceUri().toString(),
                                      in.name().toString(), attributes.join(QLatin1Char(' '))}
                              .join(QLatin1Char('|')));
        } else if (in.isEndElement()) {
            if (oursFrom == depth) {
                oursFrom = 0;
            } else if (!oursFrom) {
                flushText();
                tokens.append(QStringLiteral("end"));
            }
            --depth;
        } else if (oursFrom) {
            continue;
        } else if (in.isCharacters()) {
            text += in.text();
        } else if (in.isComment() || in.isProcessingInstruction() || in.isEntityReference()) {
            flushText();
            tokens.append(QStringList{in.tokenString(), in.processingInstructionTarget().toString(),
                                      in.processingInstructionData().toString(), in.name().toString(),
                                      in.text().toString()}
                              .join(QLatin1Char('|')));
        }
    }
    flushText();
    return in.hasError() ? QStringList() : tokens;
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

    // Whatever else the list held is still there, in its order.
    if (before >= 0 && !list.isEmpty()) {
        const QStringList others = othersOf(list);
        check(othersOf(*once) == others);
        check(othersOf(*twice) == others);
    }
    return 0;
}
