#include "platform/WaylandActivity.h"
#include "platform/WaylandClient.h"
#include "support/Eventually.h"
#include "support/HeadlessSway.h"
#include "support/TempDir.h"
#include "support/VirtualPointer.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace tesk {
namespace {

using test::eventually;
using test::HeadlessSway;

class WaylandActivityTest : public ::testing::Test {
protected:
    void SetUp() override {
        sway_ = std::make_unique<HeadlessSway>();
        if (!sway_->isReady())
            GTEST_SKIP() << "no headless sway here: " << sway_->problem().toStdString();
        client_ = std::make_unique<WaylandClient>(sway_->socket());
        ASSERT_TRUE(client_->isConnected());
    }

    std::unique_ptr<HeadlessSway> sway_;
    std::unique_ptr<WaylandClient> client_;
};

TEST_F(WaylandActivityTest, TheApplicationInFrontFollowsTheFocusBetweenTwoClients) {
    test::TempDir applications;
    QFile entry(QDir(applications.path()).filePath(QStringLiteral("org.example.One.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Editor One\nExec=one\nIcon=one\n");
    entry.close();
    WaylandFrontmostApp source(*client_,
                               DesktopEntryIndex({applications.path()}, QStringLiteral("C")));
    ASSERT_TRUE(source.isAvailable());
    QStringList activations;
    source.setActivationCallback([&](const QString& id) { activations << id; });
    const auto inFront = [&]() -> QString {
        const auto app = source.frontmost();
        return app ? app->bundleID : QString();
    };

    sway_->start(QStringLiteral("foot"), {QStringLiteral("--app-id=org.example.One")});
    ASSERT_TRUE(eventually([&] { return inFront() == QLatin1String("org.example.One"); }));
    EXPECT_EQ(source.frontmost()->name, QStringLiteral("Editor One"));
    sway_->start(QStringLiteral("foot"), {QStringLiteral("--app-id=two")});
    ASSERT_TRUE(eventually([&] { return inFront() == QLatin1String("two"); }))
        << "an app id no installed application has stands for itself";

    ASSERT_TRUE(sway_->command(QStringLiteral("[app_id=\"org.example.One\"] focus")));
    ASSERT_TRUE(eventually([&] { return inFront() == QLatin1String("org.example.One"); }));
    EXPECT_EQ(activations, QStringList({QStringLiteral("org.example.One"), QStringLiteral("two"),
                                        QStringLiteral("org.example.One")}));
}

TEST_F(WaylandActivityTest, IdleTimeRunsFromTheLastInputAndStopsAtTheNext) {
    auto now = std::chrono::steady_clock::now();
    WaylandIdleSource idle(*client_, [&] { return now; });
    ASSERT_TRUE(idle.isAvailable()) << "sway tells idleness";
    test::VirtualPointer device(sway_->socket(), QSize(640, 480));
    ASSERT_TRUE(device.isReady());
    device.moveTo(QPoint(10, 10));

    ASSERT_TRUE(eventually([&] { return idle.secondsSinceLastInput() > 0; }));
    const double told = idle.secondsSinceLastInput();
    EXPECT_DOUBLE_EQ(told, 1.0) << "told a second after the last input";
    now += std::chrono::seconds(5);
    EXPECT_DOUBLE_EQ(idle.secondsSinceLastInput(), 6.0);

    device.moveTo(QPoint(200, 200));
    EXPECT_TRUE(eventually([&] { return idle.secondsSinceLastInput() == 0; }));
}

}  // namespace
}  // namespace tesk
