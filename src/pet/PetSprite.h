#pragma once

#include "pet/PetArtist.h"
#include "pet/PetLayout.h"

#include <QImage>
#include <QPoint>
#include <QRect>

namespace tesk {

// One drawn frame of the pet, ready to be laid over a view. Positions are in
// the view's device pixels, so that the image lands on whole pixels whatever
// the scale, while the pet itself keeps its fractional position.
struct PetSprite {
    QImage image;    // premultiplied, at the view's device pixel ratio
    QPoint topLeft;  // of the image in the view
    QRect covered;   // the pixels the pet touches, in the view; empty when none

    // Where the pet touches the view, in points, rounded outward.
    QRect coveredPoints() const;
};

// Draws the pet of `pose` on the placement's ground into `sprite`, whose image
// is reused from frame to frame.
void renderPetSprite(PetSprite& sprite, const PetArtist& artist, const PetPose& pose,
                     const PetPlacement& placement, double height, double dpr);

}  // namespace tesk
