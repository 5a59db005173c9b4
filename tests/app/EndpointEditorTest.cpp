// A custom endpoint made in the settings from a pasted cURL command, end to
// end: the settings' editor on the runtime's own store (a real keyring on a
// private bus), its test call, the runtime's fetch of the saved endpoint, the
// snapshot and the drawn wallpaper, the endpoint played by a loopback server.

#include "app/RenderCommand.h"
#include "app/Runtime.h"
#include "app/SnapshotJson.h"
#include "context/Endpoints.h"
#include "integrations/CustomAPIService.h"
#include "integrations/IntegrationEndpoints.h"
#include "settings/IntegrationsPane.h"
#include "settings/SettingsContext.h"
#include "support/Eventually.h"
#include "support/Files.h"
#include "support/KeyringSession.h"
#include "support/LoopbackServer.h"
#include "support/SessionBus.h"
#include "support/TempDir.h"
#include "wallpaper/RenderChecks.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <nlohmann/json.hpp>

namespace tesk::test {
namespace {

const std::string kAuthorization = "Bearer e2e-header-secret-0042";

// Every service of the run at the server, which answers 404 but for /stats.
QByteArray defaultsAt(const QString& base) {
    QJsonObject addresses;
    for (const std::vector<NamedAddress>& table :
         {IntegrationEndpoints{}.named(), Endpoints{}.named()})
        for (const NamedAddress& entry : table)
            addresses.insert(entry.name, base);
    return QJsonDocument(QJsonObject{{QStringLiteral("vimo.serviceAddresses"), addresses},
                                     {QStringLiteral("vimo.pet.enabled"), false}})
        .toJson();
}

template <typename Control = QWidget>
Control* control(const QWidget& root, const QString& name) {
    QCoreApplication::processEvents();
    for (Control* found : root.findChildren<Control*>())
        if (found->accessibleName() == name)
            return found;
    return nullptr;
}

void click(const QWidget& root, const QString& name) {
    auto* button = control<QAbstractButton>(root, name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

QImage render(Runtime& runtime, const QString& path) {
    const QString error = renderToFile(runtime, {path, QSize(1280, 800), 1});
    EXPECT_EQ(error, QString());
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

TEST(EndpointEditor, AnEndpointBuiltFromAPastedCommandReachesTheSnapshotAndTheWallpaper) {
    KeyringSession keyring;
    ASSERT_TRUE(keyring.isReady()) << keyring.lastError().toStdString();
    TempDir home;
    ScopedEnvironment environment({{"XDG_CONFIG_HOME", home.file(QStringLiteral("config"))},
                                   {"XDG_DATA_HOME", home.file(QStringLiteral("data"))},
                                   {"XDG_CACHE_HOME", home.file(QStringLiteral("cache"))}});
    LoopbackServer server;
    server.on("/stats", [](const httplib::Request& request, httplib::Response& response) {
        if (request.get_header_value("Authorization") != kAuthorization) {
            response.status = 401;
            return;
        }
        const nlohmann::json body = {{"data", {{"users", 48213}, {"plan", "pro"}}}};
        response.set_content(body.dump(), "application/json");
    });
    ASSERT_TRUE(writeFile(home.file(QStringLiteral("config/Vimo/defaults.json")),
                          defaultsAt(server.base())));

    Runtime runtime(PlatformSources{});
    runtime.sampleOnce(50);
    const QImage before = render(runtime, home.file(QStringLiteral("before.png")));

    SettingsContext context{
        runtime.preferences(), runtime.defaults(), runtime.state(), runtime.bus(), {}};
    context.integrations = &runtime.integrations();
    context.services.testEndpoint = [](const CustomAPIConfig& config) {
        return CustomAPIService::testCall(config, HttpOptions{});
    };
    IntegrationsPane pane(context, runtime.integrations());
    pane.resize(640, 1000);
    pane.show();
    click(pane, QStringLiteral("Add custom API"));
    QTest::keyClicks(control<QLineEdit>(pane, QStringLiteral("Endpoint name")),
                     QStringLiteral("Members"));
    click(pane, QStringLiteral("Import from cURL"));
    control<QPlainTextEdit>(pane, QStringLiteral("cURL command"))
        ->setPlainText(QStringLiteral("curl --compressed -H 'Authorization: %1' '%2/stats'")
                           .arg(QString::fromStdString(kAuthorization), server.base()));
    click(pane, QStringLiteral("Import"));
    click(pane, QStringLiteral("Run test call"));
    ASSERT_TRUE(eventually(
        [&] { return control<QAbstractButton>(pane, QStringLiteral("Add data.users")); }));
    click(pane, QStringLiteral("Add data.users"));
    click(pane, QStringLiteral("Add data.plan"));
    click(pane, QStringLiteral("Add integration"));

    QJsonObject snapshot;
    ASSERT_TRUE(eventually([&] {
        snapshot = snapshotToJson(runtime.state());
        return snapshot[QStringLiteral("customResults")][0][QStringLiteral("values")]
                   .toArray()
                   .size() == 2;
    })) << QJsonDocument(snapshot).toJson().toStdString();
    const QJsonObject result = snapshot[QStringLiteral("customResults")][0].toObject();
    EXPECT_EQ(result[QStringLiteral("name")].toString(), QStringLiteral("Members"));
    EXPECT_TRUE(result[QStringLiteral("error")].isNull());
    const QJsonArray values = result[QStringLiteral("values")].toArray();
    EXPECT_EQ(values[0][QStringLiteral("label")].toString(), QStringLiteral("Users"));
    EXPECT_EQ(values[0][QStringLiteral("value")].toString(), QStringLiteral("48213"));
    EXPECT_EQ(values[1][QStringLiteral("value")].toString(), QStringLiteral("pro"));
    const QString snapshotText = QString::fromUtf8(QJsonDocument(snapshot).toJson());
    EXPECT_FALSE(snapshotText.contains(QString::fromStdString(kAuthorization)));

    // The endpoint's card stands on the wallpaper.
    const QString after = home.file(QStringLiteral("after.png"));
    const QImage drawn = render(runtime, after);
    ASSERT_EQ(drawn.size(), before.size());
    EXPECT_GT(differingPixels(before, drawn, drawn.rect()), 3000)
        << "pixels changed by the endpoint's card";
    if (const QString dir = qEnvironmentVariable("TESK_SHOTS_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        QFile::remove(dir + QStringLiteral("/e2e-endpoint.png"));
        QFile::copy(after, dir + QStringLiteral("/e2e-endpoint.png"));
    }
    runtime.integrations().waitForKeyring();
    EXPECT_FALSE(anyFileHolds(home.path(), QByteArray::fromStdString(kAuthorization)));
}

}  // namespace
}  // namespace tesk::test
