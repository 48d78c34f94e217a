// R-R files come from anywhere: any bytes must read without crashing, everything read must be
// writable, and a file written from what was read must read back the same, whatever free text
// (here the whole input as a strap name) ends up in its header.
#include "workspace/rr_text_file.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace rythmora;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const ParsedRRFile parsed = parseRRText(text);

    QList<double> expected;
    for (double v : parsed.intervals) {
        check(std::isfinite(v) && v > 0);
        const auto line = rrBodyLine(v);
        check(line.has_value());
        // A value below half a millisecond is written as 0, which is no interval.
        const double rounded = std::round(v);
        if (rounded > 0) expected.append(rounded);
    }

    const DemographicProfile profile =
        parsed.profile ? *parsed.profile
                       : DemographicProfile(QUuid(), AgeBracket::age35_44, BiologicalSex::male);
    const ConfoundingFactors factors = parsed.confoundingFactors.value_or(ConfoundingFactors{true});
    const QString written =
        composeRRText(QDateTime(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc()), text, parsed.respiration,
                      parsed.coherence, profile, factors, parsed.markers, parsed.intervals);
    check(written.endsWith(u'\n'));
    const ParsedRRFile again = parseRRText(written);

    check(again.intervals == expected);
    check(again.markers.size() == parsed.markers.size());
    check(again.respiration.has_value() == parsed.respiration.has_value());
    check(again.coherence.has_value() == parsed.coherence.has_value());
    check(again.profile && again.profile->ageBracket() == profile.ageBracket() &&
          again.profile->sex() == profile.sex());
    check(again.confoundingFactors == factors);
    return 0;
}
