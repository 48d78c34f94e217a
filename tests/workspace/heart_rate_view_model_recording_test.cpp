// A recording taken in by the view model when it ends: its file rewritten in full with the
// breathing results, the markers placed during it, and the record it becomes, which must match
// its own file so that the next launch finds nothing to rebuild.
#include "tests/engine/synthetic_recording.h"
#include "tests/workspace/live_view_fixture.h"
#include "workspace/recording_completion.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>

namespace rythmora {
namespace {

using testsupport::LiveViewFixture;
using testsupport::ViewModelOptions;

class RecordingCompletionFlow : public LiveViewFixture {
  public:
    void startRecording(std::optional<int> minutes = 5) {
        vm->startRecording(minutes);
        nextTurn();
    }
    const OpenedRecord &onlyRecord() const {
        EXPECT_EQ(vm->openedRecords().size(), 1);
        return *vm->openedRecords().last();
    }
};

// What a re-read of the record's file compares: the file's values against the record's, with
// breathing results at the header's precision and marker identifiers left out.
void expectFileAgreesWithRecord(const ParsedRRFile &file, const OpenedRecord &record) {
    const ClinicalAnalysisSession &session = record.session();
    EXPECT_EQ(file.intervals, record.intervals());
    EXPECT_TRUE(sameInHeader(file.respiration, session.respirationMetrics()));
    EXPECT_TRUE(sameInHeader(file.coherence, session.respirationCoherence()));
    EXPECT_EQ(file.profile, session.profile());
    EXPECT_EQ(file.confoundingFactors, session.confoundingFactors());
    ASSERT_EQ(file.markers.size(), session.markers().size());
    for (qsizetype i = 0; i < file.markers.size(); ++i)
        EXPECT_TRUE(file.markers[i].hasSameContent(session.markers()[i])) << "marker " << i;
}

// The strap's clock, as the synthetic recording runs it: seconds since its first sample.
double secondsOf(uint64_t timestampNs) {
    return static_cast<double>(timestampNs - synthetic::kOriginNs) * 1e-9;
}

TEST_F(RecordingCompletionFlow,
       ATimedRecordingBecomesAFullFileAndADisplayedRecordThatTheNextLaunchRestoresAsItWas) {
    // Three minutes of breathing at 15 per minute, seen by the accelerometer, the ECG and the
    // heart, which speeds up and slows down with it.
    synthetic::RecordingOptions options;
    options.seconds = 185;
    options.breathing_hz = 0.25;
    options.with_ecg = true;
    const synthetic::Recording strap = synthetic::make_recording(options);

    open();
    startRecording(3);
    std::size_t acc = 0, ecg = 0, beat = 0;
    double beatEnd = strap.start_seconds - synthetic::kOriginSeconds;
    QList<double> recorded;
    std::optional<ChronogramMarker> atBeat, placed;
    for (int second = 0; second < 180; ++second) {
        // Everything the strap measured within this second, then the countdown's tick.
        QList<AccSample> accFrame;
        for (; acc < strap.acc.size() && secondsOf(strap.acc[acc].timestamp_ns) < second + 1; ++acc)
            accFrame.append(
                {strap.acc[acc].timestamp_ns, strap.acc[acc].x, strap.acc[acc].y, strap.acc[acc].z});
        QList<EcgSample> ecgFrame;
        for (; ecg < strap.ecg.size() && secondsOf(strap.ecg[ecg].timestamp_ns) < second + 1; ++ecg)
            ecgFrame.append({strap.ecg[ecg].timestamp_ns, strap.ecg[ecg].microvolts});
        radio->simulateAcc(accFrame);
        radio->simulateEcg(ecgFrame);
        for (; beat < strap.rr_ms.size() && beatEnd + strap.rr_ms[beat] / 1000 < second + 1; ++beat) {
            beatEnd += strap.rr_ms[beat] / 1000;
            beats({strap.rr_ms[beat]});
            recorded.append(strap.rr_ms[beat]);
        }
        if (second == 60) atBeat = vm->addMarkerAtCurrentTime(QString());
        if (second == 120) {
            placed = vm->addMarker(vm->cumulativeTimeSeconds() - 20, QString());
            vm->renameMarker(placed->id, QStringLiteral(" Deep breath\n"));
        }
        tick();
    }
    nextTurn();
    ASSERT_TRUE(atBeat && placed && atBeat->beatIndex && placed->beatIndex);

    // The file, in the recording folder, in full form with the breathing lines.
    const std::optional<QUrl> file = completedFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(QFileInfo(file->toLocalFile()).absolutePath(), recordingFolder);
    const QString text = readText(*file);
    EXPECT_TRUE(text.startsWith(QStringLiteral("# Rythmora R-R Recording\n# Date: ")))
        << qPrintable(text.left(200));
    for (const char *line : {"\n# Device: Polar H10 A1B2\n", "\n# RespirationRateCpm: ",
                             "\n# RespirationCoherenceLF: ", "\n# RespirationSpectrumBins: ",
                             "\n# DemographicAgeBracket: 35-44\n", "\n# ConfoundingPriorRest: true\n",
                             "\n# Marker: ", "\n# --------------------------------------------------\n"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    const ParsedRRFile parsed = readBack(*file);
    ASSERT_TRUE(parsed.respiration);
    EXPECT_NEAR(parsed.respiration->respirationRateCpm, 15, 1);
    ASSERT_TRUE(parsed.coherence);

    // A new record, displayed, made from exactly what the file holds, and analysed.
    const OpenedRecord &record = onlyRecord();
    QList<double> whole;
    for (double interval : recorded)
        whole.append(std::round(interval));
    EXPECT_EQ(record.intervals(), whole);
    EXPECT_EQ(record.origin(), RecordOrigin::recorded);
    EXPECT_EQ(record.displayName(), file->fileName());
    EXPECT_EQ(record.fileURL(), file);
    EXPECT_TRUE(record.bookmarkData());
    EXPECT_EQ(vm->selectedRecordID(), record.id());
    EXPECT_EQ(vm->analysisSession(), &record.session());
    EXPECT_EQ(vm->importedFileName(), std::nullopt);
    const ClinicalAnalysisSession &session = record.session();
    EXPECT_EQ(session.report().beats().size(), whole.size());
    EXPECT_NEAR(session.report().timeDomain().meanRR, 900, 10);
    ASSERT_TRUE(session.respirationMetrics());
    EXPECT_FALSE(session.respirationMetrics()->waveformPoints.isEmpty()); // in full, not as the header reads
    ASSERT_TRUE(session.respirationCoherence());
    EXPECT_EQ(session.profile(), DemographicProfile(QUuid(), AgeBracket::age35_44, BiologicalSex::male));
    EXPECT_EQ(session.confoundingFactors(), ClinicalAnalysisSession::defaultConfoundingFactors());
    EXPECT_EQ(session.bandCutoffs(), FrequencyBandCutoffs::taskForceStandard());
    // The markers on the recording's own axis, tied to their beats, in time order.
    ASSERT_EQ(session.markers().size(), 2);
    EXPECT_EQ(session.markers()[0].id, atBeat->id);
    EXPECT_EQ(session.markers()[0].beatIndex, atBeat->beatIndex);
    EXPECT_EQ(session.markers()[0].timeSeconds, session.beatTimesSeconds()[*atBeat->beatIndex]);
    EXPECT_EQ(session.markers()[1].id, placed->id);
    EXPECT_EQ(session.markers()[1].label, QStringLiteral("Deep breath"));
    EXPECT_EQ(session.markers()[1].timeSeconds, session.beatTimesSeconds()[*placed->beatIndex]);
    expectFileAgreesWithRecord(parsed, record);
    EXPECT_TRUE(vm->liveMarkers().isEmpty());
    EXPECT_TRUE(vm->savedMarkers().isEmpty());
    ASSERT_EQ(stored().records.size(), 1);
    EXPECT_EQ(stored().selectedRecordID, record.id());

    // The next launch over the same folders: the same record, not rebuilt from its file (which
    // would draw new marker identifiers and drop the breathing waveform).
    const QUuid id = record.id();
    const QList<double> intervals = record.intervals();
    const QList<ChronogramMarker> markers = session.markers();
    const auto metrics = session.respirationMetrics();
    const auto coherence = session.respirationCoherence();
    const TimeDomainMetrics timeDomain = session.report().timeDomain();
    vm.reset();
    vm = makeViewModel();
    nextTurn();
    const OpenedRecord &restored = onlyRecord();
    EXPECT_EQ(restored.id(), id);
    EXPECT_EQ(vm->selectedRecordID(), id);
    ASSERT_EQ(vm->analysisSession(), &restored.session());
    EXPECT_EQ(restored.intervals(), intervals);
    EXPECT_EQ(restored.session().markers(), markers);
    EXPECT_EQ(restored.session().respirationMetrics(), metrics);
    EXPECT_EQ(restored.session().respirationCoherence(), coherence);
    EXPECT_EQ(restored.session().report().timeDomain(), timeDomain);
    expectFileAgreesWithRecord(readBack(*file), restored);
}

// A disconnection ends the recording before the view model hears of the end: the markers placed
// during it must still reach the file and the record.
TEST_F(RecordingCompletionFlow, ARecordingEndedByADisconnectionKeepsItsMarkers) {
    open();
    startRecording();
    beats({800, 810, 790});
    const auto atBeat = vm->addMarkerAtCurrentTime(QStringLiteral("Cough"));
    const auto placed = vm->addMarker(0.5, QStringLiteral("Start"));
    ASSERT_TRUE(atBeat && placed);
    ASSERT_EQ(placed->beatIndex, 0);

    disconnect();
    ASSERT_TRUE(completedFile());
    EXPECT_TRUE(vm->liveMarkers().isEmpty());
    const OpenedRecord &record = onlyRecord();
    const QList<ChronogramMarker> expected{{placed->id, 0.8, 0, QStringLiteral("Start")},
                                           {atBeat->id, 2.4, 2, QStringLiteral("Cough")}};
    EXPECT_EQ(record.session().markers(), expected);
    const ParsedRRFile parsed = readBack(*completedFile());
    ASSERT_EQ(parsed.markers.size(), 2);
    expectFileAgreesWithRecord(parsed, record);
    EXPECT_TRUE(vm->savedMarkers().isEmpty());
}

// The first two header lines of a recorded file: its date and its device.
QString provenanceLines(const QString &text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    return lines.mid(1, 2).join(QLatin1Char('\n'));
}

// A recording made on 3 March with one strap and annotated on 10 March with another strap (then
// none) connected still says 3 March and the strap that recorded it, across a restart too.
TEST_F(RecordingCompletionFlow, ARecordingKeepsItsOwnDateAndStrapThroughLaterRewrites) {
    QDateTime now = testsupport::utc(2025, 3, 3, 9, 26, 53);
    const auto options = [&now] {
        ViewModelOptions o;
        o.clock = [&now] { return now; };
        return o;
    };
    open(options());
    startRecording();
    beats(testsupport::sampleIntervals(40, 820));
    stopAndSave();
    const std::optional<QUrl> file = completedFile();
    ASSERT_TRUE(file);
    const QString firstWrite = provenanceLines(readText(*file));
    ASSERT_EQ(firstWrite, QStringLiteral("# Date: 2025-03-03T09:26:53Z\n# Device: Polar H10 A1B2"));

    // A week later, with another strap connected, a marker.
    now = now.addDays(7);
    disconnect();
    const DiscoveredStrap other{QUuid::fromString(QStringLiteral("{0000000b-0000-4000-8000-00000000000b}")),
                                QStringLiteral("Polar Verity C9"), -50};
    radio->simulateConnectionSuccess(other);
    nextTurn();
    ASSERT_EQ(vm->connectedStrapID(), other.id);
    vm->analysisSession()->addMarker(12, QStringLiteral("Nap"));
    nextTurn();
    QString text = readText(*file);
    EXPECT_EQ(provenanceLines(text), firstWrite);
    EXPECT_TRUE(text.contains(QStringLiteral("\n# Marker: 12.000;;Nap\n"))) << qPrintable(text.left(600));
    expectFileAgreesWithRecord(parseRRText(text), onlyRecord());

    // After a restart, with no strap connected, a confounding factor.
    vm.reset();
    now = now.addDays(1);
    vm = makeViewModel(options());
    nextTurn();
    ASSERT_TRUE(vm->analysisSession());
    vm->analysisSession()->setConfoundingFactors({false, true, false, false, false});
    nextTurn();
    text = readText(*file);
    EXPECT_EQ(provenanceLines(text), firstWrite);
    const ParsedRRFile parsed = parseRRText(text);
    EXPECT_EQ(parsed.confoundingFactors, (ConfoundingFactors{false, true, false, false, false}));
    ASSERT_EQ(parsed.markers.size(), 1);
    expectFileAgreesWithRecord(parsed, onlyRecord());
}

// The file holds whole milliseconds; a record of the unrounded intervals would differ from it and
// be rebuilt, with other metrics, at the next launch.
TEST_F(RecordingCompletionFlow, TheRecordHoldsTheIntervalsAsTheFileDoes) {
    open();
    startRecording();
    beats({812.4, 812.5, 1000.7});
    const auto marker = vm->addMarkerAtCurrentTime(QString());
    vm->renameMarker(marker->id, QStringLiteral("Up"));
    vm->recordingCoordinator().stopEarly();
    nextTurn();

    const QString text = readText(*completedFile());
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n812\n813\n1001\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n# Marker: 2.626;2;Up\n")));
    const OpenedRecord &record = onlyRecord();
    EXPECT_EQ(record.intervals(), (QList<double>{812, 813, 1001}));
    EXPECT_EQ(record.session().rawRRIntervals(), (QList<double>{812, 813, 1001}));
    ASSERT_EQ(record.session().markers().size(), 1);
    EXPECT_EQ(record.session().markers()[0].timeSeconds, 2.626);
    expectFileAgreesWithRecord(readBack(*completedFile()), record);
}

TEST_F(RecordingCompletionFlow, BelowTenSecondsOfSamplesTheRecordingHasNoBreathingResults) {
    open();
    startRecording();
    QList<AccSample> acc;
    for (uint64_t i = 0; i < 249; ++i)
        acc.append({i * 40'000'000ull, 0, 0, static_cast<int16_t>(1000 + (i % 50))});
    QList<EcgSample> ecg;
    for (uint64_t i = 0; i < 1299; ++i)
        ecg.append({i * 7'692'308ull, static_cast<int32_t>(i % 130 == 0 ? 1200 : 0)});
    radio->simulateAcc(acc);
    radio->simulateEcg(ecg);
    beats(testsupport::sampleIntervals(12, 830));
    stopAndSave();

    EXPECT_FALSE(readText(*completedFile()).contains(QStringLiteral("Respiration")));
    const ClinicalAnalysisSession &session = onlyRecord().session();
    EXPECT_EQ(session.respirationMetrics(), std::nullopt);
    EXPECT_EQ(session.respirationCoherence(), std::nullopt);
}

// A file already open as a record (the same location, or the same name with the same intervals)
// is selected, not opened twice, and shows what its own file holds (read on its first display);
// the markers are cleared all the same.
TEST_F(RecordingCompletionFlow, ARecordingOfAFileAlreadyOpenSelectsItsRecord) {
    const QDateTime finished = QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0));
    const QString name = RecordingSessionCoordinator::fileName(finished);
    const QList<double> intervals{800, 810};
    struct Case {
        const char *name;
        QString displayName;
        QString path;
        QList<double> intervals;
        bool selectsIt;
    };
    const Case cases[] = {
        {"the same location",
         QStringLiteral("old name.txt"),
         recordingFolder + QLatin1Char('/') + name,
         {900, 910},
         true},
        {"the same name and intervals", name,
         makeFolder(QStringLiteral("elsewhere")) + QLatin1Char('/') + name, intervals, true},
        {"the same name, other intervals",
         name,
         makeFolder(QStringLiteral("elsewhere")) + QLatin1Char('/') + name,
         {800, 811},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(recordingFolder + QLatin1Char('/') + name);
        PersistedOpenedRecord existing = testsupport::storedRecord(c.displayName, RecordOrigin::recorded);
        existing.intervals = c.intervals;
        existing.fileURL = QUrl::fromLocalFile(c.path);
        if (!c.path.startsWith(recordingFolder)) {
            QFile other(c.path);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QStringList lines;
            for (double interval : c.intervals)
                lines << QString::number(interval);
            other.write(lines.join(QLatin1Char('\n')).toUtf8());
        }
        prepare({{existing}, std::nullopt, std::nullopt, std::nullopt});

        RecordingSessionCoordinator::Environment environment;
        environment.timerScheduler = &clock;
        environment.dateProvider = [finished] { return QDateTime(finished); };
        environment.notifier = &notices;
        open({.recordingCoordinator = std::make_unique<RecordingSessionCoordinator>(environment)});
        startRecording();
        beats(intervals);
        ASSERT_TRUE(vm->addMarkerAtCurrentTime(QStringLiteral("Here")));
        stopAndSave();
        ASSERT_EQ(completedFile(), QUrl::fromLocalFile(recordingFolder + QLatin1Char('/') + name));

        EXPECT_EQ(vm->openedRecords().size(), c.selectsIt ? 1 : 2);
        EXPECT_EQ(vm->selectedRecordID() == existing.id, c.selectsIt);
        const OpenedRecord &first = *vm->openedRecords()[0];
        EXPECT_EQ(first.intervals(), readBack(*first.fileURL()).intervals);
        EXPECT_TRUE(vm->liveMarkers().isEmpty());
        EXPECT_TRUE(vm->savedMarkers().isEmpty());
        vm.reset();
    }
}

} // namespace
} // namespace rythmora
