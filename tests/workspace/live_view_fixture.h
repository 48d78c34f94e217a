// A view model with a strap connected through the simulated radio, for the live view, its markers
// and the recordings made from it.
#pragma once

#include "tests/workspace/view_model_fixture.h"
#include "workspace/rr_text_file.h"

#include <QFile>

#include <chrono>

namespace rythmora::testsupport {

inline const DiscoveredStrap kLiveStrap{
    QUuid::fromString(QStringLiteral("{0000000a-0000-4000-8000-00000000000a}")),
    QStringLiteral("Polar H10 A1B2"), -60};

class LiveViewFixture : public ViewModelFixture {
  public:
    // A view model over the workspace prepared so far, with the strap connected.
    void open(ViewModelOptions options = {}) {
        vm = makeViewModel(std::move(options));
        nextTurn();
        radio->simulateConnectionSuccess(kLiveStrap);
        nextTurn();
    }
    // One notification of the strap, taken in at once.
    void beats(const QList<double> &intervals) { radio->simulateRR(intervals, 0); }
    void disconnect() {
        radio->simulateDisconnection(kLiveStrap.id);
        nextTurn();
    }
    // Ends the running recording as "Stop and Save" does, and lets the view model take it in.
    void stopAndSave() {
        vm->recordingCoordinator().stopEarly();
        nextTurn();
    }
    void tick() { clock.advance(std::chrono::seconds(1)); }

    QList<double> historyTimes() const {
        QList<double> times;
        for (const RRPoint &point : vm->rrHistory())
            times.append(point.time);
        return times;
    }

    std::optional<QUrl> completedFile() const {
        const auto *completed = vm->recordingCoordinator().state().as<RecordingSessionState::Completed>();
        return completed ? std::optional<QUrl>(completed->fileURL) : std::nullopt;
    }
    static QString readText(const QUrl &url) {
        QFile file(url.toLocalFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static ParsedRRFile readBack(const QUrl &url) { return parseRRText(readText(url)); }

    std::unique_ptr<HeartRateViewModel> vm;
};

} // namespace rythmora::testsupport
