// The file name half of ReportPDFComposer.
#include "report/report_pdf_composer.h"

#include <unicode/brkiter.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <limits>
#include <memory>

namespace rythmora {

namespace {

constexpr int kMaximumNameCharacters = 64;
constexpr qsizetype kMaximumFileNameBytes = 255; // the usual limit of a name in a folder

std::unique_ptr<icu::Transliterator> makeTransliterator(const char *id) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance(icu::UnicodeString(id), UTRANS_FORWARD, status));
    if (U_FAILURE(status)) return nullptr;
    return t;
}

icu::UnicodeString toIcu(const QString &text) {
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString &text) {
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Latin script, then without combining marks; none when either transform is unavailable.
std::optional<QString> latinWithoutDiacritics(const QString &text) {
    // Built once: loading the rules costs far more than applying them.
    static const std::unique_ptr<icu::Transliterator> toLatin = makeTransliterator("Any-Latin");
    static const std::unique_ptr<icu::Transliterator> stripMarks =
        makeTransliterator("NFD; [:Nonspacing Mark:] Remove; NFC");
    if (!toLatin || !stripMarks) return std::nullopt;
    icu::UnicodeString u = toIcu(text);
    toLatin->transliterate(u);
    stripMarks->transliterate(u);
    if (u.isBogus()) return std::nullopt;
    return fromIcu(u);
}

bool isAllowed(char32_t c) {
    if (c == U'-' || c == U'_') return true;
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// The longest prefix of whole grapheme clusters, at most `clusters` of them and `bytes` bytes of UTF-8.
QString graphemePrefix(const QString &text, int clusters,
                       qsizetype bytes = std::numeric_limits<qsizetype>::max()) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) return {};
    const icu::UnicodeString u = toIcu(text);
    it->setText(u);
    int32_t end = 0;
    int count = 0;
    for (int32_t next = it->next(); next != icu::BreakIterator::DONE && count < clusters;
         next = it->next(), ++count) {
        if (bytes < std::numeric_limits<qsizetype>::max() &&
            QStringView(text).left(next).toUtf8().size() > bytes)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace

QString ReportPDFComposer::sanitizedFileNameComponent(const QString &patientName) {
    const QString trimmed = patientName.trimmed();
    if (trimmed.isEmpty()) return {};
    const QString latin = latinWithoutDiacritics(trimmed).value_or(trimmed);

    QString replaced;
    replaced.reserve(latin.size());
    for (qsizetype i = 0; i < latin.size(); ++i) {
        char32_t c = latin.at(i).unicode();
        const bool pair =
            QChar::isHighSurrogate(c) && i + 1 < latin.size() && latin.at(i + 1).isLowSurrogate();
        if (pair) {
            c = QChar::surrogateToUcs4(latin.at(i), latin.at(i + 1));
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate is no character: it goes, and the name stays valid UTF-16.
            c = QChar::ReplacementCharacter;
        }
        if (isAllowed(c)) {
            replaced.append(pair ? latin.mid(i, 2) : QString(QChar(static_cast<char16_t>(c))));
        } else {
            replaced.append(QLatin1Char('-'));
        }
        if (pair) ++i;
    }
    const QString collapsed = replaced.split(QLatin1Char('-'), Qt::SkipEmptyParts).join(QLatin1Char('-'));
    return graphemePrefix(collapsed, kMaximumNameCharacters);
}

QString ReportPDFComposer::suggestedFileName(const QString &patientName, const QDateTime &examDate) {
    // QDate's own format is locale-free and Gregorian.
    const QString date = examDate.toLocalTime().date().toString(u"yyyy-MM-dd");
    const QString prefix = QStringLiteral("Rapport-HRV-");
    const QString suffix = date + QStringLiteral(".pdf");
    QString part = sanitizedFileNameComponent(patientName);
    if (part.isEmpty()) return prefix + suffix;
    // One character can take many bytes (a base with a long run of enclosing marks): keep whole
    // characters while the name stays within what a folder accepts.
    const qsizetype room = kMaximumFileNameBytes - (prefix + QLatin1Char('-') + suffix).toUtf8().size();
    part = graphemePrefix(part, kMaximumNameCharacters, room);
    if (part.isEmpty()) return prefix + suffix;
    return prefix + part + QLatin1Char('-') + suffix;
}

} // namespace rythmora
