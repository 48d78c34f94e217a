// A radio delegate that writes down every event it gets, in order, as short readable lines, so a
// test states a whole sequence of events as one list.
#pragma once

#include "acquisition/strap_radio.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <ostream>

// Readable failure messages: QString as text, not as a list of code units.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace rythmora::testing {

// Short form of an identifier in the log: its first group ("{0000000a-..." gives "0000000a").
inline QString shortId(const QUuid &id) { return id.toString(QUuid::WithoutBraces).left(8); }

// Identifier with a readable first group, for tests: strapUuid(0xA) is 0000000a-0000-....
inline QUuid strapUuid(unsigned n) { return QUuid(n, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

class RadioEventLog : public StrapRadioDelegate {
  public:
    QStringList events;
    // Runs after an event is written down; lets a test call the radio back from inside an event.
    std::function<void(StrapRadio &, const QString &event)> reaction;

    void bluetoothStateChanged(StrapRadio &radio, BluetoothState state) override {
        add(radio, QStringLiteral("state %1").arg(static_cast<int>(state)));
    }
    void didDiscoverStrap(StrapRadio &radio, const DiscoveredStrap &strap) override {
        add(radio,
            QStringLiteral("discover %1 \"%2\" %3").arg(shortId(strap.id), strap.name).arg(strap.rssi));
    }
    void didConnectTo(StrapRadio &radio, const DiscoveredStrap &strap) override {
        add(radio, QStringLiteral("connect %1 \"%2\" %3").arg(shortId(strap.id), strap.name).arg(strap.rssi));
    }
    void didDisconnectFrom(StrapRadio &radio, const QUuid &id, const std::optional<QString> &error) override {
        add(radio, QStringLiteral("disconnect %1%2")
                       .arg(shortId(id), error ? QStringLiteral(" error ") + *error : QString()));
    }
    void didUpdateBatteryLevel(StrapRadio &radio, int level, const QUuid &id) override {
        add(radio, QStringLiteral("battery %1 %2").arg(level).arg(shortId(id)));
    }
    void didReceiveRRIntervals(StrapRadio &radio, const QList<double> &intervalsMs, int bpm) override {
        QStringList values;
        for (double v : intervalsMs)
            values << QString::number(v, 'f', 1);
        add(radio, QStringLiteral("rr %1 [%2]").arg(bpm).arg(values.join(u' ')));
    }
    void didReceiveAccSamples(StrapRadio &radio, const QList<AccSample> &samples) override {
        add(radio, QStringLiteral("acc %1").arg(samples.size()));
    }
    void didReceiveEcgSamples(StrapRadio &radio, const QList<EcgSample> &samples) override {
        add(radio, QStringLiteral("ecg %1").arg(samples.size()));
    }

  private:
    void add(StrapRadio &radio, const QString &event) {
        events << event;
        if (reaction) reaction(radio, event);
    }
};

} // namespace rythmora::testing
