#include "platform/DefaultsStore.h"
#include "wallpaper/PictureFiles.h"
#include "wallpaper/PictureKeeper.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <map>

namespace tesk {
namespace {

QImage filled(QColor color) {
    QImage image(64, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

TEST(PictureFiles, WritesWholeFilesUnderTwoNamesInTurnAndSkipsTheSameImage) {
    QTemporaryDir dir;
    PictureFiles files(dir.filePath(QStringLiteral("pictures")));
    const PictureFiles::Written first = files.write(QStringLiteral("HDMI-1"), filled(Qt::red));
    ASSERT_TRUE(first.changed) << first.error.toStdString();
    EXPECT_EQ(QImage(first.path).convertToFormat(QImage::Format_ARGB32_Premultiplied),
              filled(Qt::red));

    const PictureFiles::Written again = files.write(QStringLiteral("HDMI-1"), filled(Qt::red));
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.path, first.path);

    const PictureFiles::Written second = files.write(QStringLiteral("HDMI-1"), filled(Qt::blue));
    ASSERT_TRUE(second.changed);
    EXPECT_NE(second.path, first.path);
    const PictureFiles::Written third = files.write(QStringLiteral("HDMI-1"), filled(Qt::green));
    EXPECT_EQ(third.path, first.path);

    // Nothing half written is left beside the two files.
    EXPECT_EQ(QDir(files.folder()).entryList(QDir::Files).size(), 2);
}

TEST(PictureFiles, TheNameAnEarlierRunLeftShownIsNotTheFirstWritten) {
    QTemporaryDir dir;
    const PictureFiles::Written left =
        PictureFiles(dir.path()).write(QStringLiteral("DP-1"), filled(Qt::red));
    ASSERT_TRUE(left.changed);

    PictureFiles next(dir.path());
    next.shownAlready(QStringLiteral("DP-1"), left.path);
    const PictureFiles::Written first = next.write(QStringLiteral("DP-1"), filled(Qt::red));
    EXPECT_TRUE(first.changed);
    EXPECT_NE(first.path, left.path);
}

TEST(PictureFiles, OddOutputNamesStayInTheFolderAndOnlyOwnFilesAreRemoved) {
    QTemporaryDir dir;
    PictureFiles files(dir.path());
    const PictureFiles::Written written =
        files.write(QStringLiteral("../../x/ y"), filled(Qt::red));
    ASSERT_TRUE(written.changed);
    EXPECT_EQ(QFileInfo(written.path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(files.isOwnFile(written.path));

    const QString users = dir.filePath(QStringLiteral("holiday.png"));
    filled(Qt::blue).save(users);
    EXPECT_FALSE(files.isOwnFile(users));
    files.removeAll();
    EXPECT_FALSE(QFile::exists(written.path));
    EXPECT_TRUE(QFile::exists(users));
}

TEST(PictureFiles, AFolderThatCannotBeMadeIsReported) {
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile(blocker).open(QIODevice::WriteOnly);
    PictureFiles files(blocker + QStringLiteral("/pictures"));
    const PictureFiles::Written written = files.write(QStringLiteral("eDP-1"), filled(Qt::red));
    EXPECT_FALSE(written.changed);
    EXPECT_TRUE(written.path.isEmpty());
    EXPECT_FALSE(written.error.isEmpty());
}

// A desktop's picture kept in memory: what it shows per output.
class MemoryPicture : public DesktopPicture {
public:
    explicit MemoryPicture(bool perOutput) : perOutput_(perOutput) {}

    bool perOutput() const override { return perOutput_; }
    std::optional<QString> current(const QString& output) override {
        if (unreadable)
            return std::nullopt;
        return shown[slot(output)].path;
    }
    PictureChange set(const QString& output, const QString& path) override {
        shown[slot(output)] = {path, {}, QStringLiteral("spanned"), {}};
        return PictureChange::success();
    }
    std::optional<SavedPicture> saved(const QString& output) override {
        if (unreadable)
            return std::nullopt;
        return shown[slot(output)];
    }
    PictureChange restore(const QString& output, const SavedPicture& picture) override {
        if (refuseRestore)
            return PictureChange::failure(QStringLiteral("xfconfd is not running"));
        shown[slot(output)] = picture;
        return PictureChange::success();
    }

    QString slot(const QString& output) const {
        return perOutput_ ? output : QStringLiteral("all");
    }

    std::map<QString, SavedPicture> shown;
    bool unreadable = false;
    bool refuseRestore = false;

private:
    bool perOutput_;
};

// What the app does, in the keeper's steps: the desktop's picture is read and
// kept, then Tesk's set; on the way out each kept one is given back.
bool showTesks(PictureKeeper& keeper, MemoryPicture& picture, const QString& output,
               const QString& path) {
    return keeper.keepShown(output, picture.saved(output)) && picture.set(output, path).done();
}

QStringList giveBack(PictureKeeper& keeper, MemoryPicture& picture) {
    const std::vector<PictureKeeper::Kept> kept = keeper.keptPictures();
    const std::vector<PictureChange> restored = restoreKept(picture, kept);
    keeper.settle(kept, restored);
    QStringList failed;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (!restored[i].done())
            failed << kept[i].output;
    return failed;
}

bool holdsPictures(PictureKeeper& keeper) {
    return !keeper.keptPictures().empty();
}

class PictureKeeperTest : public ::testing::TestWithParam<bool> {
protected:
    bool ownFile(const QString& path) const {
        return path.startsWith(QStringLiteral("/run/tesk/"));
    }
    PictureKeeper keeper(MemoryPicture& picture) {
        return PictureKeeper(picture, defaults, [this](const QString& p) { return ownFile(p); });
    }

    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("defaults.json"));
    DefaultsStore defaults{file};
    const SavedPicture holiday{
        QStringLiteral("/home/ana/holiday.jpg"),
        QStringLiteral("/home/ana/night.jpg"),
        QStringLiteral("zoom"),
        {QStringLiteral("/home/ana/holiday.jpg"), QStringLiteral("/home/ana/work day.png")}};
};

TEST_P(PictureKeeperTest, TheUsersPictureIsKeptBeforeTheFirstChangeAndGivenBack) {
    MemoryPicture picture(GetParam());
    picture.shown[picture.slot(QStringLiteral("HDMI-1"))] = holiday;
    PictureKeeper keeping = keeper(picture);
    ASSERT_TRUE(
        showTesks(keeping, picture, QStringLiteral("HDMI-1"), QStringLiteral("/run/tesk/a.png")));
    ASSERT_TRUE(
        showTesks(keeping, picture, QStringLiteral("HDMI-1"), QStringLiteral("/run/tesk/b.png")));
    EXPECT_EQ(picture.current(QStringLiteral("HDMI-1")), QStringLiteral("/run/tesk/b.png"));
    EXPECT_TRUE(holdsPictures(keeping));

    EXPECT_TRUE(giveBack(keeping, picture).isEmpty());
    EXPECT_EQ(picture.shown[picture.slot(QStringLiteral("HDMI-1"))], holiday);
    EXPECT_FALSE(holdsPictures(keeping));
}

TEST_P(PictureKeeperTest, AKilledTeskGivesThePictureBackAtItsNextStart) {
    MemoryPicture picture(GetParam());
    picture.shown[picture.slot(QStringLiteral("DP-2"))] = holiday;
    {
        PictureKeeper first = keeper(picture);
        ASSERT_TRUE(
            showTesks(first, picture, QStringLiteral("DP-2"), QStringLiteral("/run/tesk/a.png")));
        // Killed here: nothing given back.
    }
    DefaultsStore reread(file);
    PictureKeeper next(picture, reread, [this](const QString& p) { return ownFile(p); });
    EXPECT_TRUE(holdsPictures(next));
    ASSERT_TRUE(
        showTesks(next, picture, QStringLiteral("DP-2"), QStringLiteral("/run/tesk/b.png")));
    EXPECT_TRUE(giveBack(next, picture).isEmpty());
    EXPECT_EQ(picture.shown[picture.slot(QStringLiteral("DP-2"))], holiday);
}

TEST_P(PictureKeeperTest, APictureTheUserChoosesMeanwhileIsTheOneGivenBack) {
    MemoryPicture picture(GetParam());
    picture.shown[picture.slot(QStringLiteral("eDP-1"))] = holiday;
    PictureKeeper keeping = keeper(picture);
    ASSERT_TRUE(
        showTesks(keeping, picture, QStringLiteral("eDP-1"), QStringLiteral("/run/tesk/a.png")));
    const SavedPicture mountains{
        QStringLiteral("/home/ana/mountains.png"), {}, QStringLiteral("stretched"), {}};
    picture.shown[picture.slot(QStringLiteral("eDP-1"))] = mountains;
    ASSERT_TRUE(
        showTesks(keeping, picture, QStringLiteral("eDP-1"), QStringLiteral("/run/tesk/b.png")));
    EXPECT_TRUE(giveBack(keeping, picture).isEmpty());
    EXPECT_EQ(picture.shown[picture.slot(QStringLiteral("eDP-1"))], mountains);
}

TEST_P(PictureKeeperTest, AnUnreadablePictureIsLeftAloneAndAFailedGiveBackIsKeptForLater) {
    MemoryPicture picture(GetParam());
    picture.shown[picture.slot(QStringLiteral("HDMI-1"))] = holiday;
    picture.unreadable = true;
    PictureKeeper keeping = keeper(picture);
    EXPECT_FALSE(
        showTesks(keeping, picture, QStringLiteral("HDMI-1"), QStringLiteral("/run/tesk/a.png")));
    EXPECT_EQ(picture.shown[picture.slot(QStringLiteral("HDMI-1"))], holiday);

    picture.unreadable = false;
    ASSERT_TRUE(
        showTesks(keeping, picture, QStringLiteral("HDMI-1"), QStringLiteral("/run/tesk/a.png")));
    picture.refuseRestore = true;
    EXPECT_EQ(giveBack(keeping, picture).size(), 1);
    EXPECT_TRUE(holdsPictures(keeping));
    picture.refuseRestore = false;
    EXPECT_TRUE(giveBack(keeping, picture).isEmpty());
    EXPECT_EQ(picture.shown[picture.slot(QStringLiteral("HDMI-1"))], holiday);
}

INSTANTIATE_TEST_SUITE_P(Desktops, PictureKeeperTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "OnePicturePerOutput" : "OnePictureForAll");
});

}  // namespace
}  // namespace tesk
