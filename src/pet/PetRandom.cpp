/*
 * Draws uniform doubles from a seeded 64-bit Mersenne Twister, with the range ends handled
 * explicitly.
 */
#include "pet/PetRandom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tesk {

std::uint64_t SeededRandom::freshSeed() {
    std::random_device device;
    // Combines two draws of the device into one 64-bit seed.
    return (std::uint64_t(device()) << 32) ^ device();
}

double SeededRandom::closed(double low, double high) {
    // An empty, reversed or NaN range gives low.
    if (!(high > low))
        return low;
    // The bound is moved one representable step past high, so high itself can be drawn. min clamps
    // anything above it.
    const double above = std::nextafter(high, std::numeric_limits<double>::infinity());
    return std::min(std::uniform_real_distribution<double>(low, above)(engine_), high);
}

double SeededRandom::halfOpen(double low, double high) {
    if (!(high > low))
        return low;
    const double value = std::uniform_real_distribution<double>(low, high)(engine_);
    // The distribution may round up to `high` for some ranges.
    return value < high ? value : std::nextafter(high, low);
}

}  // namespace tesk
