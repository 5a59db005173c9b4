/*
 * Passes each fix with in-range coordinates to the handler, if one is set.
 */
#include "context/LocationProvider.h"

namespace tesk {

void LocationProvider::deliver(const Coordinate& fix) {
    if (fix.isValid() && onFix_)
        onFix_(fix);
}

}  // namespace tesk
