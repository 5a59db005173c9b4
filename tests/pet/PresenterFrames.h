#pragma once

#include "pet/PetRenderer.h"

#include <QImage>
#include <chrono>
#include <vector>

namespace tesk::test {

// `count` frames `step` apart from `first`, told apart by their pace (0, 1,
// ...); each has a buffer, kept when the frame goes.
inline std::vector<DrawnFrame> framesAt(PetEngine::Clock::time_point first, int count,
                                        std::chrono::milliseconds step) {
    std::vector<DrawnFrame> frames(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        DrawnFrame& frame = frames[std::size_t(i)];
        frame.due = first + i * step;
        frame.framesPerSecond = i;
        frame.sprite.image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    }
    return frames;
}

}  // namespace tesk::test
