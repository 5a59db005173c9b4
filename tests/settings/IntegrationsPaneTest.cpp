/*
 * Drives the Integrations settings pane through its visible controls, as a user would, and checks
 * what reaches the integrations store, the keyring session, the preferences and the defaults file.
 * Fixture tests click and type by accessible name, then read labels found by object name such as
 * connectionStatus, editorProblem or cardStatus. Stats records are published into the fixture's
 * app state to see how the pane turns them into status lines, and a free-standing test checks
 * connectionStatus directly with one record per provider kind. Hooks in context.services are
 * swapped before the pane is rebuilt, to observe test calls and opened links, and a subclass
 * repeats the saving path with a locked keyring.
 */
#include "integrations/IntegrationsStore.h"
#include "integrations/ProviderParameter.h"
#include "platform/SecretServiceKeychain.h"
#include "preferences/PreferencesStore.h"
#include "settings/ConnectionEditor.h"
#include "settings/CountdownsCard.h"
#include "settings/GeneralPane.h"
#include "settings/IntegrationCatalogue.h"
#include "settings/IntegrationsPane.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsController.h"
#include "settings/SettingsWindow.h"
#include "support/Eventually.h"
#include "support/KeyringSession.h"
#include "wallpaper/Icons.h"
#include "wallpaper/StatFraming.h"

#include "IntegrationsPaneFixture.h"
#include "WidgetFinders.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QUrlQuery>
#include <memory>

namespace tesk::test {
namespace {

// Shared update time given to records that count as fetched; in the status-line cases, records
// without it give no connected line.
const QDateTime kUpdated(QDate(2026, 3, 2), QTime(9, 15));

class IntegrationsPaneTest : public IntegrationsPaneFixture {
protected:
    using IntegrationsPaneFixture::IntegrationsPaneFixture;

    // Every text a widget of the pane holds or offers to assistive tools.
    QStringList everyText() const {
        // Collects the accessible name, description and tool tip of every widget, plus label text,
        // line-edit text and placeholder, or button text by widget kind, so one search covers all
        // a screen reader or a glance could reveal.
        QStringList texts;
        for (const QWidget* w : pane->findChildren<QWidget*>()) {
            texts << w->accessibleName() << w->accessibleDescription() << w->toolTip();
            if (const auto* label = qobject_cast<const QLabel*>(w))
                texts << label->text();
            if (const auto* edit = qobject_cast<const QLineEdit*>(w))
                texts << edit->text() << edit->placeholderText();
            if (const auto* button = qobject_cast<const QAbstractButton*>(w))
                texts << button->text();
        }
        return texts;
    }

    // Reads what the keyring session holds for the connection's account under the
    // integration-secrets service; the removal check treats an empty result as nothing stored.
    QString storedSecret(const QUuid& id) const {
        return session.lookUp(IntegrationSecrets::service, secretAccount(id));
    }
};

// Follows one account from start to end: the new editor keeps Save disabled until something is
// typed, a key typed with two leading spaces and one trailing space is stored trimmed, the stored
// secret survives a later rename, and Remove drops both the connection and its keyring entry.
TEST_F(IntegrationsPaneTest, AStripeAccountIsAddedShownRenamedAndRemovedWithItsKey) {
    click(QStringLiteral("Stripe"));
    click(QStringLiteral("Add another account"));
    ASSERT_EQ(store->connections(QStringLiteral("stripe")).size(), 1u);
    const QUuid id = store->connections(QStringLiteral("stripe")).front().id;
    EXPECT_FALSE(control(QStringLiteral("Save"))->isEnabled());

    const QString key = QStringLiteral("rk_live_51Hq7Secret");
    type(QStringLiteral("API key"), QStringLiteral("  ") + key + QStringLiteral(" "));
    click(QStringLiteral("Save"));
    ASSERT_TRUE(eventually([&] { return store->hasSecret(id); }));
    EXPECT_EQ(storedSecret(id), key);
    // The key may reach only the keyring: neither the defaults file nor any text of the pane may
    // carry it, and the field's description only says a key is stored.
    EXPECT_FALSE(defaultsFile().contains(key.toUtf8()));
    // Saving the first account also sets the revenue widget's placement to always.
    EXPECT_EQ(fixture.prefs.placement(WidgetKind::revenue), WidgetPlacement::always);
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("API key"))->accessibleDescription(),
              QStringLiteral("A key is stored"));
    for (const QString& text : everyText())
        EXPECT_FALSE(text.contains(QStringLiteral("51Hq7Secret"))) << text.toStdString();

    // Worked numbers: 12345 cents must read $123.45 today and 250000 cents $2,500 MRR, as the
    // exact line checked below expects.
    StripeStats record;
    record.connectionId = id;
    record.todayRevenueCents = 12345;
    record.mrrCents = 250000;
    record.updated = kUpdated;
    fixture.state.setStripeStats({record});
    // The first wait only requires the label to exist with the connected prefix; the exact text is
    // required afterwards.
    ASSERT_TRUE(eventually([&] {
        QLabel* status = labelNamed(QStringLiteral("connectionStatus"));
        return status && status->text().startsWith(QStringLiteral("Connected \u00b7 "));
    }));
    // The saved flash gives way to the record's line.
    ASSERT_TRUE(eventually([&] {
        return labelNamed(QStringLiteral("connectionStatus"))->text() ==
               QStringLiteral("Connected \u00b7 $123.45 today, $2,500 MRR");
    }));

    type(QStringLiteral("Display name"), QStringLiteral("Main store"));
    ASSERT_TRUE(control(QStringLiteral("Save"))->isEnabled());
    click(QStringLiteral("Save"));
    // The rename reaches the store and the defaults file, while the key saved earlier stays
    // unchanged without being typed again.
    EXPECT_EQ(store->connection(id)->name, QStringLiteral("Main store"));
    EXPECT_TRUE(defaultsFile().contains("Main store"));
    EXPECT_EQ(storedSecret(id), key);

    click(QStringLiteral("Remove"));
    EXPECT_FALSE(store->connection(id).has_value());
    // Pending keyring work is waited for before polling, and the entry must then read back empty.
    store->waitForKeyring();
    EXPECT_TRUE(eventually([&] { return storedSecret(id).isEmpty(); }));
    // After removal the pane again offers to add an account.
    EXPECT_NE(control(QStringLiteral("Add another account")), nullptr);
}

// For three keyless providers, a value their service cannot use is refused on Save: the problem
// label is visible and holds the text parameterProblem gives for that value, the connection stays
// not ready, and its extra is not set to the refused value.
TEST_F(IntegrationsPaneTest, AKeylessProviderRefusesAParameterItsServiceCannotKnow) {
    struct Case {
        QString provider;
        QString card;
        QString field;
        QString value;
    };
    const Case cases[] = {
        {"rss", "RSS feed", "Feed URL", "my blog"},
        {"currency", "Exchange rate", "Pair", "dollars"},
        {"hackernews", "Hacker News", "Username", "two words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider.toStdString());
        // Each case starts from the catalogue so the next provider's card is on screen to click.
        pane->showCatalogue();
        click(c.card);
        click(QStringLiteral("Add another account"));
        // back() takes the connection just added for this provider.
        const IntegrationConnection added = store->connections(c.provider).back();
        type(c.field, c.value);
        click(QStringLiteral("Save"));
        QLabel* problem = labelNamed(QStringLiteral("editorProblem"));
        ASSERT_NE(problem, nullptr);
        // The expected message must exist, which also checks that each chosen value counts as a
        // problem.
        const std::optional<QString> expected = parameterProblem(c.provider, c.value);
        ASSERT_TRUE(expected.has_value());
        EXPECT_TRUE(problem->isVisibleTo(pane.get()));
        EXPECT_TRUE(problem->text().contains(*expected)) << problem->text().toStdString();
        EXPECT_FALSE(store->isReady(*store->connection(added.id)));
        EXPECT_NE(store->connection(added.id)->extra, c.value);
    }
}

// A keyless provider shows no API key field; its username, trimmed from " pg " to "pg", alone
// makes the connection ready, and the catalogue card then reads 1 connected.
TEST_F(IntegrationsPaneTest, AKeylessProviderIsReadyWithItsParameterAlone) {
    click(QStringLiteral("Hacker News"));
    click(QStringLiteral("Add another account"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("API key")), nullptr);
    type(QStringLiteral("Username"), QStringLiteral(" pg "));
    click(QStringLiteral("Save"));
    const IntegrationConnection saved = store->connections(QStringLiteral("hackernews")).front();
    EXPECT_TRUE(store->isReady(saved));
    EXPECT_EQ(saved.extra, QStringLiteral("pg"));
    pane->showCatalogue();
    auto* card = pane->findChild<QWidget*>(QStringLiteral("providerCard.hackernews"));
    ASSERT_NE(card, nullptr);
    const auto* status = card->findChild<QLabel*>(QStringLiteral("cardStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("1 connected"));
}

// An account added straight into the store shows today's counts from its analytics record: 12
// visitors and 40 pageviews. Republishing the same record with its update time cleared and an
// error set turns the line into the error text alone, with no connected prefix.
TEST_F(IntegrationsPaneTest, APlausibleAccountShowsTodaysVisitorsAndPageviews) {
    const IntegrationConnection site =
        store->addConnection(QStringLiteral("plausible"), {}, QStringLiteral("example.com"));
    AnalyticsStats record;
    record.id = site.id;
    record.visitorsToday = 12;
    record.pageviewsToday = 40;
    record.updated = kUpdated;
    fixture.state.setAnalyticsStats({record});
    pane->showProvider(QStringLiteral("plausible"));
    QLabel* status = labelNamed(QStringLiteral("accountStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("Connected \u00b7 12 visitors, 40 pageviews today"));

    record.updated.reset();
    record.error = QStringLiteral("Invalid API key");
    fixture.state.setAnalyticsStats({record});
    EXPECT_TRUE(eventually([&] {
        QLabel* line = labelNamed(QStringLiteral("accountStatus"));
        return line && line->text() == QStringLiteral("Invalid API key");
    }));
}

// The quote switch mirrors the store's flag and one click flips it, whatever its starting value.
TEST_F(IntegrationsPaneTest, TheQuoteSwitchIsTheStores) {
    click(QStringLiteral("Quote of the Day"));
    auto* toggle = control<QAbstractButton>(QStringLiteral("Show quote of the day"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->isChecked(), store->quoteEnabled());
    const bool before = store->quoteEnabled();
    toggle->click();
    EXPECT_EQ(store->quoteEnabled(), !before);
}

// A Test click must call the testConnection hook away from the GUI thread with the provider id and
// the typed key, show the returned message in the problem label and store no secret; once the hook
// answers nothing, a second Test shows Test passed and hides the problem label.
TEST_F(IntegrationsPaneTest, ATestCallRunsOffTheMainThreadAndShowsTheServicesOwnError) {
    struct Call {
        QString provider;
        QString key;
        bool onMainThread = true;
    };
    // The hook runs on another thread, so the mutex guards both the record of the call and the
    // answer the hook returns.
    QMutex mutex;
    std::optional<Call> made;
    std::optional<QString> answer = QStringLiteral("Invalid API Key provided: rk_live_****wxyz");
    // Returning a message means failure; an empty optional, set by the reset below, means the call
    // passed.
    context.services.testConnection = [&](const IntegrationConnection& c, const QString& key) {
        QMutexLocker lock(&mutex);
        made = Call{c.provider, key, QThread::currentThread() == qApp->thread()};
        return answer;
    };
    // The pane is rebuilt so it is constructed from the context holding the replaced hook.
    pane = std::make_unique<IntegrationsPane>(context, *store);
    pane->show();
    click(QStringLiteral("Stripe"));
    click(QStringLiteral("Add another account"));
    // Test stays disabled until a key has been typed.
    EXPECT_FALSE(control(QStringLiteral("Test"))->isEnabled());
    type(QStringLiteral("API key"), QStringLiteral("rk_live_typedwxyz"));
    click(QStringLiteral("Test"));
    ASSERT_TRUE(eventually([&] {
        QLabel* problem = labelNamed(QStringLiteral("editorProblem"));
        return problem && problem->text() == *answer;
    }));
    {
        QMutexLocker lock(&mutex);
        ASSERT_TRUE(made.has_value());
        EXPECT_EQ(made->provider, QStringLiteral("stripe"));
        EXPECT_EQ(made->key, QStringLiteral("rk_live_typedwxyz"));
        EXPECT_FALSE(made->onMainThread);
        answer.reset();
    }
    // A test stores nothing.
    EXPECT_FALSE(store->hasSecret(store->connections(QStringLiteral("stripe")).front().id));

    click(QStringLiteral("Test"));
    EXPECT_TRUE(eventually([&] {
        return labelNamed(QStringLiteral("connectionStatus"))
            ->text()
            .contains(QStringLiteral("Test passed"));
    }));
    EXPECT_FALSE(labelNamed(QStringLiteral("editorProblem"))->isVisibleTo(pane.get()));
}

// The key-page link hands the provider's new-token page to the openUrl hook, which records each
// address instead of opening it; the page must carry the read:user and repo scopes.
TEST_F(IntegrationsPaneTest, TheKeyPageLinkOpensTheProvidersPage) {
    QList<QUrl> opened;
    context.services.openUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    pane = std::make_unique<IntegrationsPane>(context, *store);
    pane->show();
    click(QStringLiteral("GitHub"));
    click(QStringLiteral("Add another account"));
    click(QStringLiteral("Where to find your token"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].path(), QStringLiteral("/settings/tokens/new"));
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue(QStringLiteral("scopes")),
              QStringLiteral("read:user,repo"));

    // The contribution graph's note offers the same preset token page.
    control<QAbstractButton>(QStringLiteral("Show my contribution graph on the wallpaper"))
        ->click();
    // Turning on the contribution graph reveals a second link, which must open exactly the same
    // address, making two recorded addresses in all.
    click(QStringLiteral("Create a token (preset, no expiry) \u2192"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], opened[0]);
}

// A record filled by `fill`, published alone through the snapshot's `set`.
template <typename Record>
std::function<void(AppState&)> one(void (AppState::*set)(std::vector<Record>),
                                   std::function<void(Record&)> fill) {
    // Captures the member pointer and the filler by value, so each run of the returned function
    // builds a fresh record and passes it to the chosen setter as a one-element vector.
    return [set, fill](AppState& state) {
        Record record;
        fill(record);
        (state.*set)({record});
    };
}

// The status line of one connection from what the fetchers published, for
// each kind of record; providers without a line ignore every record.
TEST(IntegrationStatusLine, FollowsEachProvidersOwnRecord) {
    // Feeds connectionStatus one published snapshot per case and compares its text and error flag;
    // the number style comes from the fixture's preferences, so amounts are formatted as the pane
    // would format them.
    SettingsFixture fixture;
    const framing::NumberStyle style = framing::numberStyle(fixture.prefs);
    const QUuid id = QUuid::createUuid();
    // Builds a simple record for the shared id, one chip per text under the same icon name;
    // updated decides whether it gets the shared update time.
    const auto simple = [&](std::vector<QString> chips, bool updated) {
        SimpleIntegrationStats r;
        r.id = id;
        for (const QString& chip : chips)
            r.chips.push_back({QStringLiteral("star"), chip});
        if (updated)
            r.updated = kUpdated;
        return r;
    };
    // Builds an updated revenue record for the shared id, leaving out any figure given as nullopt.
    const auto revenue = [&](std::optional<qint64> mrr, std::optional<qint64> paid,
                             std::optional<qint64> total) {
        RevenueStats r;
        r.id = id;
        r.mrrCents = mrr;
        r.paidCustomers = paid;
        r.totalRevenueCents = total;
        r.updated = kUpdated;
        return r;
    };
    struct Case {
        QString provider;
        std::function<void(AppState&)> publish;
        std::optional<QString> line;
        bool isError = false;
    };
    const QString refused = QStringLiteral("Invalid API key");
    // Worked cases: no record, or a record with neither update time nor error, gives no line;
    // 250000, 12 and 1000000 cents give $2,500 MRR, 12 paid, $10,000 all-time; only 7 paid gives
    // just that part, and none of the three gives no line; 12.5 dollars prints as $12.50; 5
    // visitors with no pageviews shows 0 pageviews; three chips show only the first two; a simple
    // record never updated gives no line; an error record gives the error text with isError set.
    const std::vector<Case> cases = {
        {"stripe", [](AppState&) {}, std::nullopt},
        {"stripe",
         one<StripeStats>(&AppState::setStripeStats, [&](StripeStats& r) { r.connectionId = id; }),
         std::nullopt},
        {"stripe",
         one<StripeStats>(&AppState::setStripeStats,
                          [&](StripeStats& r) {
                              r.connectionId = id;
                              r.error = refused;
                          }),
         refused, true},
        {"github",
         one<GitHubStats>(&AppState::setGithubStats,
                          [&](GitHubStats& r) {
                              r.connectionId = id;
                              r.totalStars = 1200;
                              r.followers = 45;
                              r.openPRs = 3;
                              r.updated = kUpdated;
                          }),
         QStringLiteral("Connected \u00b7 1200 stars, 45 followers, 3 open PRs")},
        {"github",
         one<GitHubStats>(&AppState::setGithubStats,
                          [&](GitHubStats& r) {
                              r.connectionId = id;
                              r.error = refused;
                          }),
         refused, true},
        {"chartmogul", [&](AppState& s) { s.setRevenueStats({revenue(250000, 12, 1000000)}); },
         QStringLiteral("Connected \u00b7 $2,500 MRR, 12 paid, $10,000 all-time")},
        {"lemonsqueezy",
         [&](AppState& s) { s.setRevenueStats({revenue(std::nullopt, 7, std::nullopt)}); },
         QStringLiteral("Connected \u00b7 7 paid")},
        {"dodo",
         [&](AppState& s) {
             s.setRevenueStats({revenue(std::nullopt, std::nullopt, std::nullopt)});
         },
         std::nullopt},
        {"openai",
         one<AIUsageStats>(&AppState::setAiUsage,
                           [&](AIUsageStats& r) {
                               r.id = id;
                               r.monthCostUSD = 12.5;
                           }),
         QStringLiteral("Connected \u00b7 $12.50 spent this month")},
        {"claude",
         one<AIUsageStats>(&AppState::setAiUsage,
                           [&](AIUsageStats& r) {
                               r.id = id;
                               r.updated = kUpdated;
                           }),
         std::nullopt},
        {"plausible",
         one<AnalyticsStats>(&AppState::setAnalyticsStats,
                             [&](AnalyticsStats& r) {
                                 r.id = id;
                                 r.visitorsToday = 5;
                                 r.updated = kUpdated;
                             }),
         QStringLiteral("Connected \u00b7 5 visitors, 0 pageviews today")},
        {"reddit",
         [&](AppState& s) {
             s.setSimpleStats({simple({"1.2K karma", "300 followers", "extra"}, true)});
         },
         QStringLiteral("Connected \u00b7 1.2K karma, 300 followers")},
        {"hackernews", [&](AppState& s) { s.setSimpleStats({simple({"812 karma"}, true)}); },
         QStringLiteral("Connected \u00b7 812 karma")},
        {"ahrefs", [&](AppState& s) { s.setSimpleStats({simple({"DR 71"}, false)}); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider.toStdString());
        // Each case gets a fresh snapshot so a record published for one provider cannot answer for
        // the next.
        AppState state(kUpdated);
        c.publish(state);
        IntegrationConnection connection;
        connection.id = id;
        connection.provider = c.provider;
        const std::optional<ConnectionStatus> status = connectionStatus(connection, state, style);
        // A case without an expected line must yield no status at all, not an empty one.
        ASSERT_EQ(status.has_value(), c.line.has_value());
        if (status) {
            EXPECT_EQ(status->text, *c.line);
            EXPECT_EQ(status->isError, c.isError);
        }
    }
    // One snapshot carrying an updated simple record, a failing simple record and a revenue
    // record, all under the same id, must still give no status for any of these six providers.
    AppState everything(kUpdated);
    SimpleIntegrationStats failing = simple({}, false);
    failing.error = refused;
    everything.setSimpleStats({simple({"9 followers"}, true), failing});
    everything.setRevenueStats({revenue(100, 1, 100)});
    for (const char* provider : {"producthunt", "bluesky", "currency", "rss", "gumroad", "polar"}) {
        IntegrationConnection connection;
        connection.id = id;
        connection.provider = QString::fromLatin1(provider);
        EXPECT_FALSE(connectionStatus(connection, everything, style).has_value()) << provider;
    }
}

// The card counts only connections marked ready: three unready accounts leave its status empty,
// marking the first gives 1 connected, and marking the third gives 2 connected while the second
// stays uncounted.
TEST_F(IntegrationsPaneTest, AProviderCardCountsOnlyItsReadyConnections) {
    // Returns to the catalogue and processes events before each read, so the card reflects the
    // latest store change; a missing card or label reads as empty text.
    const auto cardStatus = [&]() -> QString {
        pane->showCatalogue();
        QCoreApplication::processEvents();
        auto* card = pane->findChild<QWidget*>(QStringLiteral("providerCard.stripe"));
        const auto* status =
            card ? card->findChild<QLabel*>(QStringLiteral("cardStatus")) : nullptr;
        return status ? status->text() : QString();
    };
    std::vector<QUuid> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(store->addConnection(QStringLiteral("stripe"), {}, std::nullopt).id);
    EXPECT_EQ(cardStatus(), QString());
    store->markReady(ids[0]);
    EXPECT_EQ(cardStatus(), QStringLiteral("1 connected"));
    store->markReady(ids[2]);
    EXPECT_EQ(cardStatus(), QStringLiteral("2 connected"));
}

// The catalogue puts the keyring note, then the number-format switch, then the revenue group, and
// ends with the events section, whose subtitle directly follows its heading. The switch shares one
// preference with the General pane's copy, each reflecting the other's click, and adding a
// connection leaves a half-typed countdown with its widget and text, which add() then saves as the
// title.
TEST_F(IntegrationsPaneTest, TheCatalogueEndsWithTheNumberFormatInStepWithGeneralAndTheCountdowns) {
    const QStringList texts = textsIn(pane.get());
    // Returns a text's position in widget order and fails the test when the text is absent.
    const auto at = [&](const QString& text) {
        const qsizetype i = texts.indexOf(text);
        EXPECT_GE(i, 0) << text.toStdString();
        return i;
    };
    EXPECT_LT(at(QStringLiteral("API keys live in your desktop's keyring")),
              at(QStringLiteral("Use my region's number format")));
    EXPECT_LT(at(QStringLiteral("Use my region's number format")),
              at(QStringLiteral("Revenue & payments")));
    EXPECT_LT(at(QStringLiteral("A little something every day")), at(QStringLiteral("Events")));
    EXPECT_EQ(at(QStringLiteral("Events")) + 1,
              at(QStringLiteral("Countdowns to launches, birthdays, and deadlines")));
    EXPECT_LT(at(QStringLiteral("Events")), at(QStringLiteral("Event countdowns")));

    // A General pane built from the same context, so both switches work on the same preferences.
    std::unique_ptr<QWidget> general(makeGeneralPane(context));
    const QString numbers = QStringLiteral("Use my region's number format");
    auto* here = control<QAbstractButton>(numbers);
    auto* there = named<QAbstractButton>(general.get(), numbers);
    ASSERT_TRUE(here && there);
    here->click();
    EXPECT_TRUE(fixture.prefs.useSystemNumberFormat());
    EXPECT_TRUE(there->isChecked());
    there->click();
    EXPECT_FALSE(fixture.prefs.useSystemNumberFormat());
    EXPECT_FALSE(here->isChecked());

    // A change of the connections redraws the cards, not what is typed below them.
    auto* event = control<QLineEdit>(QStringLiteral("Event name"));
    ASSERT_NE(event, nullptr);
    QTest::keyClicks(event, QStringLiteral("Launch day"));
    // A connection is added while the event name holds text; afterwards the same QLineEdit must
    // still be found.
    store->addConnection(QStringLiteral("stripe"), {}, std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("Event name")), event);
    EXPECT_EQ(event->text(), QStringLiteral("Launch day"));
    pane->findChild<EventCountdownsCard*>()->add();
    ASSERT_EQ(fixture.prefs.countdowns().size(), 1u);
    EXPECT_EQ(fixture.prefs.countdowns().front().title, QStringLiteral("Launch day"));
}

// Opening a new connection's editor shows a wallpaper placement row for providers with a widget
// kind and none for plausible. In that row the note speaks of saving and connecting an account,
// and clicking segment 1 sets the placement to always while segment 0 sets it to off, straight in
// the preferences.
TEST_F(IntegrationsPaneTest, TheEditorPlacesTheProvidersWidgetAtOnce) {
    struct Case {
        QString provider;
        std::optional<WidgetKind> kind;
    };
    const Case cases[] = {
        {"stripe", WidgetKind::revenue},
        {"hackernews", WidgetKind::hackernews},
        {"github", WidgetKind::github},
        {"plausible", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider.toStdString());
        pane->showConnection(store->addConnection(c.provider, {}, std::nullopt).id);
        QCoreApplication::processEvents();
        const bool labelled = textsIn(pane.get()).contains(QStringLiteral("Show on wallpaper"));
        EXPECT_EQ(labelled, c.kind.has_value());
        if (!c.kind)
            continue;
        // The row's object name is widgetRow. followed by the raw value of the widget kind.
        auto* row = pane->findChild<QWidget*>(QStringLiteral("widgetRow.") + rawValue(*c.kind));
        ASSERT_NE(row, nullptr);
        // The account is not connected yet; the note speaks of it, not of a pane.
        auto* note = row->findChild<QLabel*>(QStringLiteral("connectionNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(
            note->text(),
            QStringLiteral("Shown on your wallpaper once an account is saved and connected."));
        auto* placement = named<SegmentedControl>(row, title(*c.kind));
        ASSERT_NE(placement, nullptr);
        QTest::mouseClick(placement->segment(1), Qt::LeftButton);
        EXPECT_EQ(fixture.prefs.placement(*c.kind), WidgetPlacement::always);
        QTest::mouseClick(placement->segment(0), Qt::LeftButton);
        EXPECT_EQ(fixture.prefs.placement(*c.kind), WidgetPlacement::off);
    }
}

// The quote page has no preview until a quote is published; the preview then holds exactly two
// texts, the quote in curly quotes and the author after a dash.
TEST_F(IntegrationsPaneTest, TheQuotePageShowsThePublishedQuote) {
    pane->showQuote();
    EXPECT_EQ(pane->findChild<QWidget*>(QStringLiteral("quotePreview")), nullptr);
    fixture.state.setQuote(QuoteInfo{QStringLiteral("Stay hungry."), QStringLiteral("Someone")});
    // Events are processed on each poll so the page can rebuild after the quote is set.
    ASSERT_TRUE(eventually([&] {
        QCoreApplication::processEvents();
        auto* preview = pane->findChild<QWidget*>(QStringLiteral("quotePreview"));
        return preview &&
               textsIn(preview) == QStringList{QStringLiteral("\u201cStay hungry.\u201d"),
                                               QStringLiteral("- Someone")};
    }));
}

// Every button icon shown on the catalogue, on each provider page and on each new connection's
// editor must resolve to a file in the icon set, and so must each provider card's icon.
TEST_F(IntegrationsPaneTest, EverySymbolThePaneShowsIsInTheIconSet) {
    QStringList pages;
    const auto checkButtons = [&](const QString& page) {
        QCoreApplication::processEvents();
        for (const QAbstractButton* button : pane->findChildren<QAbstractButton*>()) {
            if (button->icon().isNull())
                continue;
            EXPECT_TRUE(iconFile(button->icon().name()).has_value())
                << page.toStdString() << ": " << button->icon().name().toStdString();
        }
    };
    checkButtons(QStringLiteral("catalogue"));
    // plausible and vercel are checked in addition to every provider in the catalogue's groups.
    QStringList providers{QStringLiteral("plausible"), QStringLiteral("vercel")};
    for (const IntegrationGroup& group : integrationGroups())
        providers << group.ids;
    for (const QString& provider : providers) {
        EXPECT_TRUE(iconFile(providerCard(provider).icon).has_value()) << provider.toStdString();
        // The quote entry gets its card icon checked but no provider page or editor.
        if (provider == QLatin1String("quote"))
            continue;
        pane->showProvider(provider);
        checkButtons(provider);
        pane->showConnection(store->addConnection(provider, {}, std::nullopt).id);
        checkButtons(provider + QStringLiteral(" editor"));
    }
}

// Typed text of an account editor outlives its window: the next window opens
// on the same editor with it, each account keeps its own, and the key is
// never written anywhere but the keyring.
TEST_F(IntegrationsPaneTest, AnEditorsTypedFieldsSurviveClosingTheWindow) {
    // The fixture's own pane is dropped so that only the controller's window shows the
    // integrations pane.
    pane.reset();
    const QUuid shopId = store->addConnection(QStringLiteral("trustmrr"), {}, std::nullopt).id;
    const QUuid otherId =
        store->addConnection(QStringLiteral("trustmrr"), QStringLiteral("Other"), std::nullopt).id;
    // Each open builds a window through the controller; the helpers below find the pane in it, or
    // close the window and wait until it is destroyed, so every reopen starts from a new widget
    // tree.
    SettingsController controller(context);
    const auto openOn = [&] {
        controller.open();
        controller.window()->showTab(SettingsTab::integrations);
        QCoreApplication::processEvents();
        return controller.window()->findChild<IntegrationsPane*>();
    };
    const auto close = [&] {
        QPointer<SettingsWindow> window = controller.window();
        window->close();
        ASSERT_TRUE(eventually([&] { return window.isNull(); }));
    };
    // Selecting the current text first makes the typed keys replace it rather than append to it.
    const auto typeInto = [&](IntegrationsPane* shown, const QString& field, const QString& text) {
        auto* edit = named<QLineEdit>(shown, field);
        ASSERT_NE(edit, nullptr) << field.toStdString();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    const auto textOf = [&](IntegrationsPane* shown, const QString& field) {
        auto* edit = named<QLineEdit>(shown, field);
        // A missing field reads as a marker text that no expected value equals.
        return edit ? edit->text() : QStringLiteral("<no field>");
    };
    const QString key = QStringLiteral("tmrr_DraftOnly77");

    // The catalogue's countdown form is not the General pane's.
    IntegrationsPane* shown = openOn();
    ASSERT_NE(shown, nullptr);
    typeInto(shown, QStringLiteral("Event name"), QStringLiteral("Launch"));
    close();
    shown = openOn();
    EXPECT_EQ(textOf(shown, QStringLiteral("Event name")), QStringLiteral("Launch"));
    controller.window()->showTab(SettingsTab::general);
    // Exactly one Event name field lies outside the integrations pane, and it must stay empty, so
    // the General pane's countdown form does not share the catalogue's draft.
    int generalFields = 0;
    for (const QLineEdit* field : controller.window()->findChildren<QLineEdit*>()) {
        if (field->accessibleName() != QStringLiteral("Event name") || shown->isAncestorOf(field))
            continue;
        ++generalFields;
        EXPECT_EQ(field->text(), QString());
    }
    EXPECT_EQ(generalFields, 1);
    controller.window()->showTab(SettingsTab::integrations);

    shown->showConnection(shopId);
    typeInto(shown, QStringLiteral("Display name"), QStringLiteral("My startup"));
    typeInto(shown, QStringLiteral("Startup slug"), QStringLiteral("my-startup"));
    typeInto(shown, QStringLiteral("API key"), key);
    close();
    // Closing the window must not write the drafted key to the defaults file.
    EXPECT_FALSE(defaultsFile().contains("DraftOnly77"));

    shown = openOn();
    ASSERT_NE(shown, nullptr);
    // The reopened pane returns to the first account's editor, holding all three drafted texts.
    EXPECT_EQ(shown->selection().view, IntegrationsPane::View::connection);
    EXPECT_EQ(shown->selection().connection, shopId);
    EXPECT_EQ(textOf(shown, QStringLiteral("Display name")), QStringLiteral("My startup"));
    EXPECT_EQ(textOf(shown, QStringLiteral("Startup slug")), QStringLiteral("my-startup"));
    EXPECT_EQ(textOf(shown, QStringLiteral("API key")), key);
    // Saving the restored draft stores the key in the keyring and the name and slug on the
    // connection.
    named<QAbstractButton>(shown, QStringLiteral("Save"))->click();
    ASSERT_TRUE(eventually([&] { return store->hasSecret(shopId); }));
    EXPECT_EQ(storedSecret(shopId), key);
    EXPECT_EQ(store->connection(shopId)->name, QStringLiteral("My startup"));
    EXPECT_EQ(store->connection(shopId)->extra, QStringLiteral("my-startup"));
    close();
    EXPECT_FALSE(defaultsFile().contains("DraftOnly77"));

    // Saved, nothing is left as a draft; the other account was never touched.
    shown = openOn();
    // After saving, the key field reopens empty while the saved name remains.
    EXPECT_EQ(textOf(shown, QStringLiteral("API key")), QString());
    EXPECT_EQ(textOf(shown, QStringLiteral("Display name")), QStringLiteral("My startup"));
    // The other account's editor still shows its own name, untouched by the first account's draft.
    shown->showConnection(otherId);
    EXPECT_EQ(textOf(shown, QStringLiteral("Display name")), QStringLiteral("Other"));
}

class LockedKeyringPaneTest : public IntegrationsPaneTest {
protected:
    // Builds the same fixture with the keyring session locked.
    LockedKeyringPaneTest() : IntegrationsPaneTest(KeyringSession::Keyring::locked) {}
};

// With a locked keyring, saving a key shows the store's last error for that connection in the
// problem label, stores no secret, keeps the key out of the defaults file and leaves the typed key
// in its field.
TEST_F(LockedKeyringPaneTest, ALockedKeyringSaysSoInTheEditorAndNothingIsWrittenElsewhere) {
    click(QStringLiteral("Stripe"));
    click(QStringLiteral("Add another account"));
    const QUuid id = store->connections(QStringLiteral("stripe")).front().id;
    const QString key = QStringLiteral("rk_live_LockedOut42");
    type(QStringLiteral("API key"), key);
    click(QStringLiteral("Save"));
    QLabel* problem = nullptr;
    ASSERT_TRUE(eventually([&] {
        problem = labelNamed(QStringLiteral("editorProblem"));
        return problem && !problem->text().isEmpty();
    }));
    ASSERT_TRUE(store->lastError(id).has_value());
    EXPECT_EQ(problem->text(), *store->lastError(id));
    EXPECT_FALSE(store->hasSecret(id));
    EXPECT_FALSE(defaultsFile().contains(key.toUtf8()));
    // What was typed is kept for another try.
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("API key"))->text(), key);
}

}  // namespace
}  // namespace tesk::test
