// Saves the Integrations pane and its editors as PNG files, in a light and a
// dark palette: settings_integrations_screenshots <folder>. The scale comes
// from QT_SCALE_FACTOR; the file names carry it.

#include "integrations/CustomAPIService.h"
#include "integrations/IntegrationsStore.h"
#include "settings/IntegrationCatalogue.h"
#include "settings/IntegrationsPane.h"
#include "settings/SettingsController.h"
#include "settings/SettingsWindow.h"

#include "ScreenshotSetup.h"
#include "support/Eventually.h"
#include "wallpaper/WallpaperFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMutex>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {

// Secrets kept in memory: the pictures need no keyring.
class MemoryKeychain final : public tesk::Keychain {
public:
    // An absent account yields an empty read; a present one yields its secret with no error.
    tesk::KeychainRead get(const QString& account) override {
        QMutexLocker lock(&mutex_);
        if (!items_.contains(account))
            return {};
        return {items_.value(account), std::nullopt};
    }
    tesk::KeychainResult set(const QString& account, const QString& secret) override {
        QMutexLocker lock(&mutex_);
        items_.insert(account, secret);
        return {};
    }
    tesk::KeychainResult remove(const QString& account) override {
        QMutexLocker lock(&mutex_);
        items_.remove(account);
        return {};
    }
    // Lists nothing, whatever has been stored.
    tesk::KeychainItems items() override { return {}; }

private:
    // Guards the map, so calls from any thread work on the one copy.
    QMutex mutex_;
    QHash<QString, QString> items_;
};

// Twenty rounds of event processing let layouts and queued signals settle before a picture is
// taken.
void settle() {
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// Clicks every button carrying this accessible name, not only the first, and none when nothing
// matches.
void clickNamed(QWidget& root, const QString& name) {
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>())
        if (button->accessibleName() == name)
            button->click();
}

// Walks up the parent chain to tell whether a widget sits inside a scroll area.
bool insideScrollArea(const QWidget* widget) {
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QScrollArea*>(w))
            return true;
    return false;
}

// For each visible scroll area not nested in another, the content widget is resized to its
// preferred height so the picture shows the whole pane instead of only the visible part; every
// such area saves under the same name.
void saveWholePane(tesk::SettingsWindow& window, const QString& name) {
    settle();
    for (QScrollArea* scroll : window.findChildren<QScrollArea*>()) {
        // The pane's own scroll area, not one inside it.
        if (!scroll->isVisible() || insideScrollArea(scroll))
            continue;
        QWidget* content = scroll->widget();
        content->resize(content->width(), content->sizeHint().height());
        settle();
        content->grab().save(name);
    }
}

// The editor of `id` after saving it with `typed` (field name, text) in it.
void saveAfterSaving(tesk::SettingsWindow& window, tesk::IntegrationsPane& pane, const QUuid& id,
                     const std::pair<QString, QString>& typed, const QString& name) {
    // Shows the editor, sets every field whose accessible name matches, clicks Save, then takes
    // the picture, for instance of a refused feed address or a saved username.
    pane.showConnection(id);
    for (QLineEdit* field : pane.findChildren<QLineEdit*>())
        if (field->accessibleName() == typed.first)
            field->setText(typed.second);
    clickNamed(pane, QStringLiteral("Save"));
    saveWholePane(window, name);
}

// The window as it shows the end of the pane.
void saveScrolledToEnd(tesk::SettingsWindow& window, const QString& name) {
    settle();
    for (QScrollArea* scroll : window.findChildren<QScrollArea*>())
        if (scroll->isVisible())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    window.grab().save(name);
}

// Answer that the endpoint test-call hook flattens into leaves; data.signups_today and
// data.total_revenue are the two picked later through their Add buttons.
const char* const kEndpointAnswer = R"({"data": {"signups_today": 42, "total_revenue": 1285.5,
    "plan": "pro", "items": [{"name": "Starter", "count": 12}, {"name": "Team", "count": 3}]},
    "updated_at": "2026-03-02T09:15:00Z"})";

// Adds two custom endpoints: one named, with a single field reading data.signups_today, and one
// with no name and an address that is not a URL; pending keyring work is then waited for.
void addEndpoints(tesk::IntegrationsStore& store) {
    store.upsertCustomAPI(
        {QUuid::createUuid(),
         QStringLiteral("Signups"),
         QStringLiteral("https://api.example.com/v1/stats"),
         {},
         {{QUuid::createUuid(), QStringLiteral("Today"), QStringLiteral("data.signups_today")}}});
    store.upsertCustomAPI({QUuid::createUuid(), {}, QStringLiteral("not an address yet"), {}, {}});
    store.waitForKeyring();
    settle();
}

// setText alone does not emit textEdited, so the signal is emitted by hand to stand for a user's
// edit.
void typeInto(QWidget& root, const QString& name, const QString& text) {
    for (QLineEdit* field : root.findChildren<QLineEdit*>())
        if (field->accessibleName() == name) {
            field->setText(text);
            emit field->textEdited(text);
        }
}

// A new endpoint empty, with the leaves of a test call and two of them
// picked, and with a cURL command that cannot be imported.
void saveEndpointEditors(tesk::SettingsWindow& window, tesk::IntegrationsPane& pane,
                         const QString& base) {
    // Three pictures: an empty new endpoint; a filled one with a header, a run test call and two
    // leaves picked; and a cURL import of a POST with a body.
    pane.showNewCustomAPI();
    saveWholePane(window, base + QStringLiteral("endpoint-new.png"));
    pane.showNewCustomAPI();
    typeInto(pane, QStringLiteral("Endpoint name"), QStringLiteral("Signups"));
    typeInto(pane, QStringLiteral("API Endpoint"),
             QStringLiteral("https://api.example.com/v1/stats"));
    clickNamed(pane, QStringLiteral("Add header"));
    settle();
    typeInto(pane, QStringLiteral("Header 1 name"), QStringLiteral("Authorization"));
    typeInto(pane, QStringLiteral("Header 1 value"), QStringLiteral("Bearer sk_live_0042"));
    clickNamed(pane, QStringLiteral("Run test call"));
    // Waits until the leaves list from the test call is visible before picking from it.
    tesk::test::eventually([&] {
        QApplication::processEvents();
        return pane.findChild<QWidget*>(QStringLiteral("leaves"))->isVisible();
    });
    clickNamed(pane, QStringLiteral("Add data.signups_today"));
    clickNamed(pane, QStringLiteral("Add data.total_revenue"));
    saveWholePane(window, base + QStringLiteral("endpoint-leaves.png"));
    pane.showNewCustomAPI();
    clickNamed(pane, QStringLiteral("Import from cURL"));
    for (QPlainTextEdit* text : pane.findChildren<QPlainTextEdit*>())
        text->setPlainText(QStringLiteral(
            "curl -X POST https://api.example.com/v1/items \\\n  -d '{\"name\": \"x\"}'"));
    clickNamed(pane, QStringLiteral("Import"));
    saveWholePane(window, base + QStringLiteral("endpoint-import-error.png"));
}

}  // namespace

int main(int argc, char** argv) {
    // Must run before the QApplication is constructed, since the platform is chosen at
    // construction.
    tesk::test::preferOffscreen();
    QApplication app(argc, argv);
    const std::optional<QString> folder =
        tesk::test::screenshotFolder(argc, argv, "settings_integrations_screenshots");
    // Exit status 2 when no output folder is given.
    if (!folder)
        return 2;
    const QString scale = tesk::test::screenshotScale();

    // Each palette gets its own fixture, keychains and store, so the light and dark pictures start
    // from the same state.
    for (const bool dark : {false, true}) {
        tesk::test::usePalette(dark);
        tesk::test::WallpaperFixture day;
        MemoryKeychain keychain, legacy;
        tesk::IntegrationSecrets secrets(keychain, legacy);
        tesk::IntegrationsStore store(day.defaults, day.bus, secrets);
        // Two ready stripe accounts: one with sales of 12345 and 250000 cents, shown as $123.45
        // today and $2,500 MRR, and one whose record carries a refused-key error.
        const tesk::IntegrationConnection shop = store.addConnection(
            QStringLiteral("stripe"), QStringLiteral("Main store"), std::nullopt);
        store.markReady(shop.id);
        const tesk::IntegrationConnection side = store.addConnection(
            QStringLiteral("stripe"), QStringLiteral("Side project"), std::nullopt);
        store.markReady(side.id);
        tesk::StripeStats sales;
        sales.connectionId = shop.id;
        sales.todayRevenueCents = 12345;
        sales.mrrCents = 250000;
        sales.updated = day.state.now();
        tesk::StripeStats refused;
        refused.connectionId = side.id;
        refused.error = QStringLiteral("Invalid API Key provided: rk_live_****1234");
        day.state.setStripeStats({sales, refused});
        store.addConnection(QStringLiteral("hackernews"), {}, QStringLiteral("pg"));
        day.state.setQuote(
            tesk::QuoteInfo{QStringLiteral("The best way to predict the future is to invent it."),
                            QStringLiteral("Alan Kay")});
        // A countdown fourteen days after the fixture's current time fills the events section.
        tesk::CountdownEvent launch;
        launch.id = QUuid::createUuid();
        launch.title = QStringLiteral("Launch day");
        launch.date = day.state.now().addDays(14);
        day.prefs.setCountdowns({launch});

        tesk::SettingsContext context{day.prefs, day.defaults, day.state, day.bus, {}};
        context.integrations = &store;
        // Answers which providers have a ready connection and whether the quote is on, from the
        // store as it is when asked.
        context.services.integrationFacts = [&store] {
            tesk::IntegrationFacts facts;
            facts.quoteEnabled = store.quoteEnabled();
            for (const tesk::IntegrationConnection& c : store.connections())
                if (store.isReady(c))
                    facts.readyProviders.insert(c.provider);
            return facts;
        };
        // Every test call fails with the same message, so the failed-test picture always has text.
        context.services.testConnection = [](const tesk::IntegrationConnection&, const QString&) {
            return std::optional<QString>(
                QStringLiteral("Invalid API Key provided: rk_live_****1234"));
        };
        context.services.testEndpoint = [](const tesk::CustomAPIConfig&) {
            return tesk::TestCallResult{
                tesk::CustomAPIService::flatten(nlohmann::json::parse(kEndpointAnswer)),
                std::nullopt};
        };
        addEndpoints(store);
        tesk::SettingsController controller(context);
        controller.open();
        tesk::SettingsWindow* window = controller.window();
        window->showTab(tesk::SettingsTab::integrations);
        settle();
        auto* pane = window->findChild<tesk::IntegrationsPane*>();
        // File names take the form folder/light-x<scale>-window.png, with dark in the second pass.
        const QString base =
            QStringLiteral("%1/%2-x%3-")
                .arg(*folder, dark ? QStringLiteral("dark") : QStringLiteral("light"), scale);
        window->grab().save(base + QStringLiteral("window.png"));
        saveWholePane(*window, base + QStringLiteral("catalogue.png"));
        saveScrolledToEnd(*window, base + QStringLiteral("catalogue-events.png"));
        pane->showProvider(QStringLiteral("stripe"));
        saveWholePane(*window, base + QStringLiteral("stripe-accounts.png"));
        pane->showConnection(shop.id);
        saveWholePane(*window, base + QStringLiteral("stripe-editor.png"));
        pane->showConnection(side.id);
        clickNamed(*pane, QStringLiteral("Test"));
        tesk::test::eventually([&] {
            QApplication::processEvents();
            return pane->findChild<QWidget*>(QStringLiteral("editorProblem"))->isVisible();
        });
        saveWholePane(*window, base + QStringLiteral("stripe-editor-test-failed.png"));
        saveAfterSaving(*window, *pane, store.addConnection(QStringLiteral("rss"), {}, {}).id,
                        {QStringLiteral("Feed URL"), QStringLiteral("my blog")},
                        base + QStringLiteral("rss-editor-refused.png"));
        // The returned copy is changed and written back so the editor opens with the contribution
        // graph on.
        tesk::IntegrationConnection github =
            store.addConnection(QStringLiteral("github"), {}, QStringLiteral("octocat"));
        github.showContributionGraph = true;
        store.updateConnection(github);
        pane->showConnection(github.id);
        saveWholePane(*window, base + QStringLiteral("github-editor.png"));
        // One new editor per catalogue provider, skipping quote and stripe, the latter pictured
        // above.
        for (const tesk::IntegrationGroup& group : tesk::integrationGroups())
            for (const QString& provider : group.ids) {
                if (provider == QLatin1String("quote") || provider == QLatin1String("stripe"))
                    continue;
                pane->showConnection(store.addConnection(provider, {}, std::nullopt).id);
                saveWholePane(*window, base + provider + QStringLiteral("-new-editor.png"));
            }
        saveAfterSaving(*window, *pane,
                        store.addConnection(QStringLiteral("hackernews"), {}, {}).id,
                        {QStringLiteral("Username"), QStringLiteral("pg")},
                        base + QStringLiteral("hackernews-editor-saved.png"));
        pane->showQuote();
        saveWholePane(*window, base + QStringLiteral("quote.png"));
        saveEndpointEditors(*window, *pane, base);
        // Pending keyring work finishes before the store and keychains go out of scope at the end
        // of the pass.
        store.waitForKeyring();
    }
    return 0;
}
