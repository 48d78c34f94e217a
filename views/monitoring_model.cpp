#include "views/monitoring_model.h"

namespace rythmora {

double upperRegionHeight(double detailHeight) {
    const double share = kUpperRegionShare * detailHeight;
    // Written so that a height that is not a number gives the floor.
    return share > kUpperRegionFloor ? share : kUpperRegionFloor;
}

} // namespace rythmora
