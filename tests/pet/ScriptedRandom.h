#pragma once

#include "pet/PetRandom.h"

#include <deque>

namespace tesk::test {

// Hands out scripted fractions of each requested range, in order, then the
// middle of every range.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<double> fractions) : fractions_(std::move(fractions)) {}

    double closed(double low, double high) override { return low + next() * (high - low); }
    double halfOpen(double low, double high) override { return low + next() * (high - low); }
    std::size_t left() const { return fractions_.size(); }

private:
    double next() {
        if (fractions_.empty())
            return 0.5;
        const double value = fractions_.front();
        fractions_.pop_front();
        return value;
    }

    std::deque<double> fractions_;
};

}  // namespace tesk::test
