// The custom endpoint editor in the Integrations pane, on a real keyring on a
// private bus, calling a loopback server.

#include "integrations/CurlCommand.h"
#include "integrations/IntegrationsStore.h"
#include "platform/SecretServiceKeychain.h"
#include "preferences/PreferencesStore.h"
#include "settings/CustomAPIEditor.h"
#include "settings/IntegrationsPane.h"
#include "settings/SettingsController.h"
#include "settings/SettingsWindow.h"
#include "support/Eventually.h"
#include "support/KeyringSession.h"
#include "support/LoopbackServer.h"

#include "IntegrationsPaneFixture.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QThreadPool>
#include <memory>
#include <nlohmann/json.hpp>

namespace tesk::test {
namespace {

// The header value the loopback route requires. Tests also check that it never appears in the
// defaults file.
const std::string kSecret = "Bearer s3cr3t-header-0042";

class CustomAPIEditorTest : public IntegrationsPaneFixture {
protected:
    // The test call service and the server route are both in place before the base fixture's SetUp
    // is called.
    void SetUp() override {
        context.services.testEndpoint = [](const CustomAPIConfig& config) {
            // A real HTTP call with default options, so the editor reaches the loopback server.
            return CustomAPIService::testCall(config, HttpOptions{});
        };
        // Without the exact header the route answers 401. With it, the route returns nested JSON
        // whose leaves are data.users, data.plan and data.total_revenue.
        server.on("/stats", [](const httplib::Request& request, httplib::Response& response) {
            if (request.get_header_value("Authorization") != kSecret) {
                response.status = 401;
                return;
            }
            const nlohmann::json body = {
                {"data", {{"users", 1234}, {"plan", "pro"}, {"total_revenue", 99.5}}}};
            response.set_content(body.dump(), "application/json");
        });
        IntegrationsPaneFixture::SetUp();
    }

    // Typed key by key, as the editor hears a user.
    void typeKeys(const QString& field, const QString& text) {
        auto* edit = control<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << field.toStdString();
        // Selecting first makes the typed text replace the field's content instead of adding to
        // it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    void pasteCurl(const QString& command) {
        click(QStringLiteral("Import from cURL"));
        auto* text = control<QPlainTextEdit>(QStringLiteral("cURL command"));
        ASSERT_NE(text, nullptr);
        text->setPlainText(command);
        click(QStringLiteral("Import"));
    }

    QString labelText(const QString& objectName) const {
        // Pending events are processed first so the label reflects the latest clicks.
        QCoreApplication::processEvents();
        const auto* label = pane->findChild<QLabel*>(objectName);
        // A missing or hidden label reads as empty, so tests only see what a user could see.
        return label && label->isVisibleTo(pane.get()) ? label->text() : QString();
    }

    bool testCallSays(const QString& text) const {
        // Polls, since the test call answers some time after the click.
        return eventually([&] { return labelText(QStringLiteral("testStatus")) == text; });
    }

    // As a browser's developer tools copy a request.
    QString curlCommand() const {
        // A URL on the first line, a backslash-newline continuation, then the header.
        return QStringLiteral("curl '%1/stats' \\\n  -H 'Authorization: %2'")
            .arg(server.base(), QString::fromStdString(kSecret));
    }

    LoopbackServer server;
};

TEST_F(CustomAPIEditorTest, APastedCommandIsCalledAndTwoPickedValuesAreSaved) {
    click(QStringLiteral("Add custom API"));
    // Both buttons stay disabled until there is an endpoint to call and a value to save.
    EXPECT_FALSE(control(QStringLiteral("Run test call"))->isEnabled());
    EXPECT_FALSE(control(QStringLiteral("Add integration"))->isEnabled());
    typeKeys(QStringLiteral("Endpoint name"), QStringLiteral("Signups"));
    pasteCurl(curlCommand());
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("API Endpoint"))->text(),
              server.base() + QStringLiteral("/stats"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("Header 1 name"))->text(),
              QStringLiteral("Authorization"));
    // A successful import closes the panel and clears what was pasted.
    EXPECT_FALSE(control(QStringLiteral("cURL command"))->isVisibleTo(pane.get()));
    EXPECT_TRUE(control<QPlainTextEdit>(QStringLiteral("cURL command"))->toPlainText().isEmpty());

    click(QStringLiteral("Run test call"));
    ASSERT_TRUE(testCallSays(QStringLiteral("Click + to add a value to your widget:")))
        << labelText(QStringLiteral("testStatus")).toStdString();
    // The header taken from the command reached the server unchanged.
    EXPECT_EQ(server.requests().front().headers.find("Authorization")->second, kSecret);
    // Without a value to show there is nothing to save, and the editor says why.
    EXPECT_FALSE(control(QStringLiteral("Add integration"))->isEnabled());
    EXPECT_FALSE(labelText(QStringLiteral("saveHint")).isEmpty());
    // Picks two leaves; the label of each defaults from its leaf, so data.total_revenue becomes
    // "Total Revenue".
    click(QStringLiteral("Add data.total_revenue"));
    click(QStringLiteral("Add data.users"));
    // The second pick, data.users, gets its label typed by hand, replacing the default.
    typeKeys(QStringLiteral("Display name 2"), QStringLiteral("People"));
    click(QStringLiteral("Add integration"));

    ASSERT_TRUE(eventually([&] { return store->customAPIs().size() == 1; }));
    const CustomAPIConfig saved = store->customAPIs().front();
    EXPECT_EQ(saved.name, QStringLiteral("Signups"));
    EXPECT_EQ(saved.urlString, server.base() + QStringLiteral("/stats"));
    ASSERT_EQ(saved.headers.size(), 1u);
    EXPECT_EQ(saved.headers[0].value.toStdString(), kSecret);
    ASSERT_EQ(saved.fields.size(), 2u);
    EXPECT_EQ(saved.fields[0].label, QStringLiteral("Total Revenue"));
    EXPECT_EQ(saved.fields[0].jsonPath, QStringLiteral("data.total_revenue"));
    EXPECT_EQ(saved.fields[1].label, QStringLiteral("People"));
    // Saving a custom API turns its widget on.
    EXPECT_EQ(fixture.prefs.placement(WidgetKind::customAPIs), WidgetPlacement::always);
    // The header value is kept out of the defaults file.
    EXPECT_FALSE(defaultsFile().contains(QByteArray::fromStdString(kSecret)));

    // Back on the catalogue: the endpoint's card, by its name and host.
    ASSERT_TRUE(eventually([&] { return control(QStringLiteral("Signups")) != nullptr; }));
    click(QStringLiteral("Signups"));
    EXPECT_NE(control(QStringLiteral("Save changes")), nullptr);
    EXPECT_NE(control(QStringLiteral("Delete")), nullptr);
}

TEST_F(CustomAPIEditorTest, ACommandThatCannotBeImportedSaysWhyAndChangesNothing) {
    click(QStringLiteral("Add custom API"));
    typeKeys(QStringLiteral("API Endpoint"), QStringLiteral("https://api.example.com/v1/stats"));
    click(QStringLiteral("Add header"));
    typeKeys(QStringLiteral("Header 1 name"), QStringLiteral("X-Key"));
    // Three commands that parseCurl rejects: one without a URL, one with a method and body, and
    // one whose header value refers to a shell variable.
    const QString commands[] = {
        QStringLiteral("curl -H 'Authorization: Bearer x'"),
        QStringLiteral("curl -X POST -d '{\"a\":1}' https://api.example.com/v1/items"),
        QStringLiteral("curl -H \"X-Key: $TOKEN\" https://api.example.com/v1/items"),
    };
    for (const QString& command : commands) {
        SCOPED_TRACE(command.toStdString());
        const std::optional<QString> reason = CustomAPIService::parseCurl(command).error;
        ASSERT_TRUE(reason.has_value());
        pasteCurl(command);
        // The editor shows exactly the reason parseCurl gives.
        EXPECT_EQ(labelText(QStringLiteral("curlError")), *reason);
        // The rejected command stays in the box so the user can correct it.
        EXPECT_EQ(control<QPlainTextEdit>(QStringLiteral("cURL command"))->toPlainText(), command);
        EXPECT_EQ(control<QLineEdit>(QStringLiteral("API Endpoint"))->text(),
                  QStringLiteral("https://api.example.com/v1/stats"));
        EXPECT_EQ(control<QLineEdit>(QStringLiteral("Header 1 name"))->text(),
                  QStringLiteral("X-Key"));
        // The header list keeps its single row; a failed import adds none.
        EXPECT_EQ(control(QStringLiteral("Header 2 name")), nullptr);
        click(QStringLiteral("Import from cURL"));  // closes the panel again
    }
    EXPECT_TRUE(store->customAPIs().empty());

    // A header that could not be sent is named, never its value.
    typeKeys(QStringLiteral("Header 1 name"), QStringLiteral("X Key"));
    // The problem text equals headerProblem's output for the name alone, with an empty value.
    EXPECT_EQ(labelText(QStringLiteral("headerProblem")),
              *CustomAPIService::headerProblem(QStringLiteral("X Key"), {}));
}

TEST_F(CustomAPIEditorTest, AnswersThatCannotBeReadAreToldWhileTheWindowKeepsWorking) {
    server.reply("/page", 200, "<!doctype html><html><body>Sign in</body></html>", "text/html");
    server.reply("/missing", 404, R"({"message": "Not Found"})");
    // A body of ten MiB of spaces followed by one digit, expected to be refused as too large.
    server.reply("/huge", 200, std::string(10 * 1024 * 1024, ' ') + "1");
    server.reply("/empty", 200, "{}");
    // The route blocks until the test releases it, for at most 30 seconds, then answers 404.
    server.on("/slow", [this](const httplib::Request&, httplib::Response& response) {
        server.waitForRelease(std::chrono::seconds(30));
        response.status = 404;
    });
    // Each path paired with the exact status text the editor should show after the test call.
    const struct {
        std::string path;
        QString shown;
    } cases[] = {
        {"/page", WebError{WebError::Kind::notJson}.text() +
                      QStringLiteral(" The address answered with a web page, not JSON: check "
                                     "that it is the API's address, and whether the API needs a "
                                     "key in a header.")},
        {"/missing", QStringLiteral("HTTP 404")},
        {"/huge", WebError{WebError::Kind::tooLarge}.text()},
        {"/empty", QStringLiteral("The response had no readable values.")},
        {"/slow", QStringLiteral("HTTP 404")},
    };
    click(QStringLiteral("Add custom API"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        typeKeys(QStringLiteral("API Endpoint"), server.base() + QString::fromStdString(c.path));
        click(QStringLiteral("Run test call"));
        // During the held call the status says it is calling, the run button is disabled, and the
        // fields still take typing.
        if (c.path == "/slow") {
            // The server holds the answer: the window goes on working.
            EXPECT_EQ(labelText(QStringLiteral("testStatus")),
                      QStringLiteral("Calling the endpoint\u2026"));
            EXPECT_FALSE(control(QStringLiteral("Run test call"))->isEnabled());
            typeKeys(QStringLiteral("Endpoint name"), QStringLiteral("Still typing"));
            EXPECT_EQ(control<QLineEdit>(QStringLiteral("Endpoint name"))->text(),
                      QStringLiteral("Still typing"));
            // Releases the held answer so the status can settle on HTTP 404.
            server.release();
        }
        EXPECT_TRUE(testCallSays(c.shown)) << labelText(QStringLiteral("testStatus")).toStdString();
        // The value picker stays hidden after any failed call.
        EXPECT_FALSE(pane->findChild<QWidget*>(QStringLiteral("leaves"))->isVisibleTo(pane.get()));
    }
}

TEST_F(CustomAPIEditorTest, ATestCallThatAnswersAfterTheEditorClosedChangesNothing) {
    // Set by the server thread once it has answered, so it is atomic.
    std::atomic<bool> answered = false;
    server.on("/slow", [this, &answered](const httplib::Request&, httplib::Response& response) {
        server.waitForRelease(std::chrono::seconds(30));
        response.set_content(R"({"n": 1})", "application/json");
        answered = true;
    });
    click(QStringLiteral("Add custom API"));
    typeKeys(QStringLiteral("API Endpoint"), server.base() + QStringLiteral("/slow"));
    click(QStringLiteral("Run test call"));
    // Waits until the request has reached the server before the editor is destroyed.
    ASSERT_TRUE(eventually([&] { return server.countPath("/slow") == 1; }));
    // The editor is destroyed while the server still holds its answer.
    pane.reset();
    server.release();
    ASSERT_TRUE(eventually([&] { return answered.load(); }));
    // The call's answer is queued for the editor that is gone.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
    // Delivers whatever was queued, with no editor left to receive it; the test asserts nothing
    // more.
    QCoreApplication::processEvents();
}

TEST_F(CustomAPIEditorTest, DeletingAnEndpointRemovesItFromTheStore) {
    CustomAPIConfig config{QUuid::createUuid(),
                           QStringLiteral("Orders"),
                           QStringLiteral("https://shop.example.com/api/orders"),
                           {},
                           {{QUuid::createUuid(), QStringLiteral("Open"), QStringLiteral("open")}}};
    // Stores the endpoint directly, then waits for its keyring write before looking for its card.
    store->upsertCustomAPI(config);
    store->waitForKeyring();
    ASSERT_TRUE(eventually([&] { return store->customAPIs().size() == 1; }));
    // Switches the pane back to the catalogue so the new card is built.
    pane->showCatalogue();
    auto* card = control<QAbstractButton>(QStringLiteral("Orders"));
    ASSERT_NE(card, nullptr);
    QStringList cardTexts;
    for (const QLabel* label : card->findChildren<QLabel*>())
        cardTexts << label->text();
    // The card shows the endpoint's host, not its full URL.
    EXPECT_TRUE(cardTexts.contains(QStringLiteral("shop.example.com")))
        << cardTexts.join(u'|').toStdString();
    EXPECT_TRUE(cardTexts.contains(QStringLiteral("Connected")));

    // A stored result with an error text, which the editor shows as its last fetch.
    fixture.state.setCustomResults({{config.id, config.name, {}, QStringLiteral("HTTP 500")}});
    click(QStringLiteral("Orders"));
    EXPECT_EQ(labelText(QStringLiteral("lastFetch")), QStringLiteral("Last fetch: HTTP 500"));
    click(QStringLiteral("Delete"));
    ASSERT_TRUE(eventually([&] { return store->customAPIs().empty(); }));
    // Waits for the keyring removal to finish before checking the catalogue.
    store->waitForKeyring();
    EXPECT_TRUE(eventually([&] { return control(QStringLiteral("Orders")) == nullptr; }));
    EXPECT_NE(control(QStringLiteral("Add custom API")), nullptr);
}

// A draft typed in the settings window, including a header value, must come back after the window
// is closed and reopened. It must not be saved to the store or to the defaults file until Add
// integration is pressed.
TEST_F(CustomAPIEditorTest, AnUnsavedEndpointOutlivesTheSettingsWindow) {
    // The fixture's pane is dropped so the only editor is the one in the controller's window.
    pane.reset();
    SettingsController controller(context);
    // Processes pending events, then searches the current window by name, so each lookup sees the
    // latest state.
    const auto find = [&controller](const QString& name) {
        QCoreApplication::processEvents();
        return named<QWidget>(controller.window(), name);
    };
    const auto field = [&find](const QString& name) {
        return qobject_cast<QLineEdit*>(find(name));
    };
    const auto press = [&find](const QString& name) {
        QWidget* button = find(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    };
    controller.open();
    controller.window()->showTab(SettingsTab::integrations);
    press(QStringLiteral("Add custom API"));
    QTest::keyClicks(field(QStringLiteral("Endpoint name")), QStringLiteral("MRR"));
    QTest::keyClicks(field(QStringLiteral("API Endpoint")),
                     server.base() + QStringLiteral("/stats"));
    press(QStringLiteral("Add header"));
    QTest::keyClicks(field(QStringLiteral("Header 1 name")), QStringLiteral("Authorization"));
    QTest::keyClicks(field(QStringLiteral("Header 1 value")), QString::fromStdString(kSecret));
    press(QStringLiteral("Run test call"));
    ASSERT_TRUE(eventually([&] { return find(QStringLiteral("Add data.users")) != nullptr; }));
    press(QStringLiteral("Add data.users"));

    controller.window()->close();
    // Closing is not immediate: the controller drops its window only after events are processed.
    ASSERT_TRUE(eventually([&] { return controller.window() == nullptr; }));
    controller.open();
    controller.window()->showTab(SettingsTab::integrations);
    ASSERT_NE(field(QStringLiteral("Endpoint name")), nullptr);
    EXPECT_EQ(field(QStringLiteral("Endpoint name"))->text(), QStringLiteral("MRR"));
    EXPECT_EQ(field(QStringLiteral("API Endpoint"))->text(),
              server.base() + QStringLiteral("/stats"));
    EXPECT_EQ(field(QStringLiteral("Header 1 value"))->text().toStdString(), kSecret);
    // The picked leaf data.users got its default label "Users" from the leaf name.
    EXPECT_EQ(field(QStringLiteral("Display name 1"))->text(), QStringLiteral("Users"));
    EXPECT_TRUE(store->customAPIs().empty());
    // The draft's secret is held in memory only, never in the defaults file.
    EXPECT_FALSE(defaultsFile().contains(QByteArray::fromStdString(kSecret)));

    press(QStringLiteral("Add integration"));
    ASSERT_TRUE(eventually([&] { return store->customAPIs().size() == 1; }));
    ASSERT_TRUE(eventually([&] { return find(QStringLiteral("MRR")) != nullptr; }));
    // Saved: the next new endpoint starts empty.
    press(QStringLiteral("Add custom API"));
    // After a save the draft is cleared, so a new endpoint starts with empty fields.
    EXPECT_TRUE(field(QStringLiteral("Endpoint name"))->text().isEmpty());
}

}  // namespace
}  // namespace tesk::test
