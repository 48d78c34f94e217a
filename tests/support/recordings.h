#pragma once
// The real recordings that tests and benchmarks read: one folder, one reader. They live beside the
// checkout (or where RYTHMORA_RECORDINGS_DIR points), never in it, so every reader returns nothing
// when a file is absent and its caller skips.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rythmora::testsupport {

std::string recordingsFolder();
std::string recordingPath(std::string_view name);

// One interval in milliseconds per line; lines that are not a number are skipped.
std::vector<double> readIntervalsFile(const std::string &path);
std::vector<double> readRecordingIntervals(std::string_view name);

// The strap's ECG: "time_s,ecg_mV" rows under a header line.
struct RecordedEcgSample {
    double seconds = 0;
    double millivolts = 0;
};
std::vector<RecordedEcgSample> readRecordingEcg(std::string_view name);

} // namespace rythmora::testsupport

#if defined(QT_CORE_LIB)
#include <QList>
#include <QString>

namespace rythmora::testsupport {

inline QString recordingFile(const QString &name) {
    return QString::fromStdString(recordingPath(name.toStdString()));
}

inline QList<double> toList(const std::vector<double> &values) {
    return QList<double>(values.begin(), values.end());
}

inline QList<double> readRecording(const QString &name) {
    return toList(readRecordingIntervals(name.toStdString()));
}

inline QList<double> readIntervalsAt(const QString &path) {
    return toList(readIntervalsFile(path.toStdString()));
}

} // namespace rythmora::testsupport
#endif
