// The pet's portrait for the settings: on the spot, facing right, awake, and
// ticking only while shown and animated.

#include "pet/PetPortraitView.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace tesk {
namespace {

const QColor kAccent(110, 150, 250);

QImage grabbed(PetPortraitView& view) {
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The columns that hold any drawn pixel.
std::pair<int, int> drawnColumns(const QImage& image) {
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

TEST(PetPortraitView, TicksOnlyWhileShownAndAnimated) {
    PetPortraitView view(PetKind::cat, kAccent, 64, true);
    EXPECT_FALSE(view.isTicking());  // not shown yet
    view.resize(view.sizeHint());
    view.show();
    EXPECT_TRUE(view.isTicking());
    const double before = view.engine().pose().time;
    EXPECT_TRUE(test::eventually([&] { return view.engine().pose().time > before; }, 5000));

    view.setAnimated(false);
    EXPECT_FALSE(view.isTicking());
    view.setAnimated(true);
    EXPECT_TRUE(view.isTicking());
    view.hide();
    EXPECT_FALSE(view.isTicking());

    PetPortraitView still(PetKind::dog, kAccent, 64, false);
    still.show();
    EXPECT_FALSE(still.isTicking());
}

TEST(PetPortraitView, DrawsOnTheSpotFacingRightAndNeverSleeps) {
    for (const PetKind kind :
         {PetKind::cat, PetKind::dog, PetKind::monkey, PetKind::turtle, PetKind::rabbit}) {
        SCOPED_TRACE(int(kind));
        PetEngine::Clock::time_point now{};
        PetPortraitView view(kind, kAccent, 88, false);
        view.setClock([&] { return now; });
        view.resize(320, view.sizeHint().height());
        EXPECT_EQ(view.height(), 88 + PetPortraitView::kRoomAbove);

        // Three minutes of frames: the user counts as present throughout.
        for (int frame = 0; frame < 3 * 60 * 16; ++frame) {
            now += std::chrono::milliseconds(PetPortraitView::kTickMs);
            view.advance();
            ASSERT_NE(view.engine().behavior(), PetBehavior::sleep);
        }

        // Wherever the engine has it and whichever way it faces, the pet is
        // drawn in the middle, facing right.
        view.engine().setPosition(view.engine().maxX(), true);
        const QImage right = grabbed(view);
        view.engine().setPosition(view.engine().minX(), false);
        const QImage left = grabbed(view);
        EXPECT_EQ(left, right);
        const auto [first, last] = drawnColumns(right);
        ASSERT_LT(first, last);
        EXPECT_NEAR((first + last) / 2.0, 160, 0.5 * 88);
        EXPECT_GT(first, 0);
        EXPECT_LT(last, 319);
    }
}

TEST(PetPortraitView, DrawsInPlaceInsideAWindowAsOnItsOwn) {
    PetEngine::Clock::time_point now{};
    QWidget window;
    window.resize(400, 300);
    window.setAttribute(Qt::WA_NoSystemBackground);
    auto* view = new PetPortraitView(PetKind::cat, kAccent, 64, false, &window);
    view->setClock([&] { return now; });
    view->setGeometry(150, 180, 200, view->sizeHint().height());
    view->advance();
    const QImage alone = grabbed(*view);

    // The window drawn whole, with the view far from its corner.
    QImage whole(window.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    window.render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(whole.copy(view->geometry()), alone);
}

}  // namespace
}  // namespace tesk
