// The strap's services and characteristics in the Bluetooth stack's type, from the UUIDs the
// acquisition layer defines, for tests and fuzz targets that play the strap.
#pragma once

#include "acquisition/strap_protocol.h"

#include <QBluetoothUuid>

namespace rythmora::testsupport::strapGatt {

inline const QBluetoothUuid heartRateService{strap::heartRateServiceUuid};
inline const QBluetoothUuid heartRateMeasurement{strap::heartRateMeasurementUuid};
inline const QBluetoothUuid batteryService{strap::batteryServiceUuid};
inline const QBluetoothUuid batteryLevel{strap::batteryLevelUuid};
inline const QBluetoothUuid pmdService{strap::pmdServiceUuid};
inline const QBluetoothUuid pmdControlPoint{strap::pmdControlPointUuid};
inline const QBluetoothUuid pmdData{strap::pmdDataUuid};

} // namespace rythmora::testsupport::strapGatt
