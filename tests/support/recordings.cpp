/*
 * Reads the recordings kept under the compile-time folder RYTHMORA_RECORDINGS_DIR: interval files
 * hold one number per line, and ECG files hold two comma-separated numbers per line. A file that
 * cannot be opened yields no lines and so an empty vector. Rows that do not parse are dropped
 * rather than failing the read.
 */
#include "tests/support/recordings.h"

#include <charconv>
#include <fstream>

namespace rythmora::testsupport {
namespace {

// from_chars ignores the C locale, which the locale runs set to one with a decimal comma.
bool parseNumber(std::string_view text, double &value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // The trailing '\r' removes the CR that a CRLF file leaves after getline, so "  812.5\r"
    // parses as 812.5.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be consumed: "812,5" stops at the comma and is rejected rather
    // than read as 812.
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string recordingsFolder() { return RYTHMORA_RECORDINGS_DIR; }

std::string recordingPath(std::string_view name) { return recordingsFolder() + "/" + std::string(name); }

std::vector<double> readIntervalsFile(const std::string &path) {
    std::vector<double> intervals;
    std::ifstream file(path);
    double value = 0;
    for (std::string line; std::getline(file, line);)
        if (parseNumber(line, value)) intervals.push_back(value);
    return intervals;
}

std::vector<double> readRecordingIntervals(std::string_view name) {
    return readIntervalsFile(recordingPath(name));
}

std::vector<RecordedEcgSample> readRecordingEcg(std::string_view name) {
    std::vector<RecordedEcgSample> samples;
    std::ifstream file(recordingPath(name));
    for (std::string line; std::getline(file, line);) {
        const std::size_t comma = line.find(',');
        RecordedEcgSample sample;
        if (comma == std::string::npos) continue;
        const std::string_view text(line);
        // The header "time_s,ecg_mV" has a comma but fails to parse, so it is skipped like any bad
        // row.
        if (parseNumber(text.substr(0, comma), sample.seconds) &&
            parseNumber(text.substr(comma + 1), sample.millivolts))
            samples.push_back(sample);
    }
    return samples;
}

} // namespace rythmora::testsupport
