// Strap notifications are bytes from a radio link: any value must decode without reading past its
// end, into samples whose count follows from its length and whose times never go backwards.
#include "acquisition/strap_protocol.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace rythmora;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::span<const std::uint8_t> value(data, size);

    const strap::HeartRateMeasurement hr = strap::parseHeartRateMeasurement(value);
    check(hr.bpm >= 0 && hr.bpm <= 65535);
    check(static_cast<std::size_t>(hr.intervalsMs.size()) <= size / 2);
    for (double ms : hr.intervalsMs)
        check(std::isfinite(ms) && ms >= 0 && ms <= 65535.0 / 1024.0 * 1000.0);

    const strap::PmdSamples pmd = strap::parsePMDData(value);
    check(pmd.accSamples.isEmpty() || pmd.ecgSamples.isEmpty());
    const std::size_t payload = size >= 10 ? size - 10 : 0;
    check(static_cast<std::size_t>(pmd.ecgSamples.size()) <= payload / 3);
    check(static_cast<std::size_t>(pmd.accSamples.size()) <= payload / 6);
    for (qsizetype i = 1; i < pmd.ecgSamples.size(); ++i)
        check(pmd.ecgSamples[i].timestampNs >= pmd.ecgSamples[i - 1].timestampNs);
    for (qsizetype i = 1; i < pmd.accSamples.size(); ++i)
        check(pmd.accSamples[i].timestampNs >= pmd.accSamples[i - 1].timestampNs);
    for (const EcgSample &s : pmd.ecgSamples)
        check(s.microvolts >= -8388608 && s.microvolts <= 8388607);

    if (const auto level = strap::batteryLevelFromValue(value)) check(*level >= 0 && *level <= 255);
    return 0;
}
