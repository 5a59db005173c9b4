#include "app/PictureMode.h"
#include "support/Eventually.h"
#include "wallpaper/WallpaperFixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QGuiApplication>
#include <QMutex>
#include <QScreen>
#include <QThread>
#include <map>

namespace tesk {
namespace {

using test::eventually;

// A desktop's picture in memory that records each call and the thread it ran on.
class RecordingPicture : public DesktopPicture {
public:
    struct Call {
        QString what;
        QString path;
        QThread* thread = nullptr;
    };

    RecordingPicture(bool perOutput, SavedPicture users) : perOutput_(perOutput), users_(users) {}

    bool perOutput() const override { return perOutput_; }
    std::optional<QString> current(const QString& output) override {
        return record(QStringLiteral("current"), output).path;
    }
    PictureChange set(const QString& output, const QString& path) override {
        QMutexLocker lock(&mutex_);
        calls_.push_back({QStringLiteral("set"), path, QThread::currentThread()});
        if (refusals_ > 0) {
            --refusals_;
            return PictureChange::failure(QStringLiteral("not now"));
        }
        shown_[output] = {path, {}, QStringLiteral("spanned"), {}};
        return PictureChange::success();
    }
    // The next `count` pictures are not taken.
    void refuse(int count) {
        QMutexLocker lock(&mutex_);
        refusals_ = count;
    }
    std::optional<SavedPicture> saved(const QString& output) override {
        return record(QStringLiteral("saved"), output);
    }
    PictureChange restore(const QString& output, const SavedPicture& picture) override {
        QMutexLocker lock(&mutex_);
        calls_.push_back({QStringLiteral("restore"), picture.path, QThread::currentThread()});
        shown_[output] = picture;
        return PictureChange::success();
    }

    std::vector<Call> calls() const {
        QMutexLocker lock(&mutex_);
        return calls_;
    }
    std::vector<QString> setPaths() const {
        std::vector<QString> paths;
        for (const Call& call : calls())
            if (call.what == QLatin1String("set"))
                paths.push_back(call.path);
        return paths;
    }
    SavedPicture shown(const QString& output) const {
        QMutexLocker lock(&mutex_);
        const auto found = shown_.find(output);
        return found == shown_.end() ? users_ : found->second;
    }

private:
    SavedPicture record(const QString& what, const QString& output) {
        const SavedPicture picture = shown(output);
        QMutexLocker lock(&mutex_);
        calls_.push_back({what, picture.path, QThread::currentThread()});
        return picture;
    }

    mutable QMutex mutex_;
    bool perOutput_;
    SavedPicture users_;
    std::map<QString, SavedPicture> shown_;
    std::vector<Call> calls_;
    int refusals_ = 0;
};

class PictureModeTest : public ::testing::TestWithParam<bool> {
protected:
    PictureModeTest() {
        QImage holiday(64, 48, QImage::Format_RGB32);
        holiday.fill(Qt::red);
        holiday.save(users.path);
        auto recording = std::make_unique<RecordingPicture>(GetParam(), users);
        picture = recording.get();
        mode = std::make_unique<PictureMode>(
            PictureModeParts{[] { return std::vector<QScreen*>{QGuiApplication::primaryScreen()}; },
                             [this] { return day.sources(); }, day.prefs, day.state, day.bus,
                             day.defaults, std::move(recording), folder()},
            PictureModeTimings{10, 10, 10});
        QObject::connect(mode.get(), &PictureMode::settled, [this] { ++settled; });
    }

    QString folder() const { return day.dir.file(QStringLiteral("pictures")); }
    QString lastSet() const {
        const std::vector<QString> paths = picture->setPaths();
        return paths.empty() ? QString() : paths.back();
    }
    bool keepsAPicture() const {
        for (const QString& key : day.defaults.keys())
            if (key.startsWith(QStringLiteral("vimo.desktopPicture.")))
                return true;
        return false;
    }

    test::WallpaperFixture day;
    const SavedPicture users{
        day.dir.file(QStringLiteral("holiday.png")), {}, QStringLiteral("zoom"), {}};
    RecordingPicture* picture = nullptr;
    std::unique_ptr<PictureMode> mode;
    int settled = 0;
};

TEST_P(PictureModeTest, ShowsTesksFileOffTheMainThreadAndGivesTheUsersBackOnFinish) {
    mode->start();
    ASSERT_TRUE(eventually([this] { return !lastSet().isEmpty(); }));
    const QString shown = lastSet();
    EXPECT_TRUE(shown.startsWith(folder() + QLatin1Char('/'))) << shown.toStdString();
    const QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(QImage(shown).size(), screen->geometry().size() * screen->devicePixelRatio());
    EXPECT_TRUE(keepsAPicture());

    mode->finish();
    EXPECT_EQ(picture->calls().back().what, QStringLiteral("restore"));
    EXPECT_EQ(picture->calls().back().path, users.path);
    EXPECT_FALSE(keepsAPicture());
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
    for (const RecordingPicture::Call& call : picture->calls())
        EXPECT_NE(call.thread, QThread::currentThread()) << call.what.toStdString();
}

TEST_P(PictureModeTest, OnlyAChangeOfWhatIsDrawnSetsANewPicture) {
    mode->start();
    ASSERT_TRUE(eventually([this] { return settled == 1; }));
    ASSERT_EQ(picture->setPaths().size(), 1u);

    mode->refresh();
    ASSERT_TRUE(eventually([this] { return settled == 2; }));
    EXPECT_EQ(picture->setPaths().size(), 1u);

    // Transparent, the wallpaper is drawn over the user's own (red) picture.
    day.prefs.setBackgroundMode(BackgroundMode::transparent);
    ASSERT_TRUE(eventually([this] { return picture->setPaths().size() == 2; }));
    const QColor corner = QImage(lastSet()).pixelColor(0, 0);
    EXPECT_GT(corner.red(), corner.green() + 20);
    EXPECT_GT(corner.red(), corner.blue() + 20);
}

TEST_P(PictureModeTest, AChangeOfTheDayIsDrawnAtTheNextTick) {
    mode->start();
    ASSERT_TRUE(eventually([this] { return settled == 1; }));
    day.state.setCurrentAppName(QStringLiteral("Terminal"));
    EXPECT_TRUE(eventually([this] { return settled == 2; }));
}

// A picture the desktop did not take is offered again, though nothing
// drawn changed.
TEST_P(PictureModeTest, APictureTheDesktopRefusedIsOfferedAgain) {
    picture->refuse(2);
    mode->start();
    ASSERT_TRUE(eventually([this] { return settled == 3; }));
    const std::vector<QString> paths = picture->setPaths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], paths[2]);
    mode->refresh();
    ASSERT_TRUE(eventually([this] { return settled == 4; }));
    EXPECT_EQ(picture->setPaths().size(), 3u) << "taken: not offered again";
}

INSTANTIATE_TEST_SUITE_P(Desktops, PictureModeTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "OnePicturePerOutput" : "OnePictureForAll");
});

}  // namespace
}  // namespace tesk
