#pragma once

#include <cstdint>
#include <random>

namespace tesk {

// The pet's only source of chance. Handing the engine a seeded or scripted
// source replays a run exactly.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform over [low, high], both ends included.
    virtual double closed(double low, double high) = 0;
    // Uniform over [low, high): never `high` itself (unless low == high).
    virtual double halfOpen(double low, double high) = 0;
};

class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    // Seeded from the system's entropy: a different run each time.
    static std::uint64_t freshSeed();

    double closed(double low, double high) override;
    double halfOpen(double low, double high) override;

private:
    std::mt19937_64 engine_;
};

}  // namespace tesk
