/*
 * Tests IntegrationsStore against a real defaults file in a private folder and the session's
 * system keyring. They check that connections, their secrets, the custom endpoints list and the
 * quote switch are saved, read back and carried over from older layouts. Each test writes its
 * starting defaults and keyring items first and only then calls open(), because the store reads
 * them when it is built. Keyring work answers later through callbacks, so tests wait with waitFor,
 * eventually or waitForKeyring before looking at the keyring or the file. Notifications counted in
 * posts_ likewise arrive only after the call that caused them has returned.
 */
#include "integrations/IntegrationsStore.h"
#include "platform/SecretServiceKeychain.h"
#include "support/Eventually.h"
#include "support/Files.h"
#include "support/KeyringSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <memory>
#include <thread>

namespace tesk::test {
namespace {

// The two service names under which keyring items are placed and looked up: tests seed the legacy
// one to check that items move over to the current one.
const QString current = IntegrationSecrets::service;
const QString legacy = IntegrationSecrets::legacyService;

// Refuses every write; reads go to the keychain it wraps.
class RefusingKeychain final : public Keychain {
public:
    // Passed to open() in place of the real keychain, so that a refused write can be checked
    // against a key already stored through the real one.
    explicit RefusingKeychain(Keychain& inner) : inner_(inner) {}
    KeychainRead get(const QString& account) override { return inner_.get(account); }
    KeychainResult set(const QString&, const QString&) override { return {refusal()}; }
    KeychainResult remove(const QString&) override { return {refusal()}; }
    KeychainItems items() override { return inner_.items(); }
    static KeychainError refusal() {
        return {KeychainError::Kind::failed, QStringLiteral("The system keyring refused")};
    }

private:
    Keychain& inner_;
};

// A store on a defaults file in a private folder and the session's keyring.
class StoreTest : public ::testing::Test {
protected:
    // The keyring kind lets NoKeyringTest start a session with no keyring while every other test
    // gets an unlocked one.
    explicit StoreTest(KeyringSession::Keyring keyring = KeyringSession::Keyring::unlocked)
        : session_(keyring) {}

    // Every check below needs the private folder and keyring, so a session that failed to start
    // stops the test and prints the session's error.
    void SetUp() override { ASSERT_TRUE(session_.isReady()) << session_.lastError().toStdString(); }

    QString defaultsPath() const {
        return session_.folder() + QStringLiteral("/Vimo/defaults.json");
    }

    // Must run before open(), since the store reads the file when it is built; mkpath is needed
    // because QFile creates no folders.
    void writeDefaults(const char* json) {
        QDir().mkpath(session_.folder() + QStringLiteral("/Vimo"));
        QFile file(defaultsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    // A missing or unreadable file gives an empty object, so checks for absent keys also pass
    // before anything was saved.
    QJsonObject storedDefaults() const {
        QFile file(defaultsPath());
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // The store is destroyed before the secrets it was built on, then both are rebuilt on a fresh
    // DefaultsStore, so a second call reads the file and keyring anew. A non-null keychain
    // replaces the current one; the legacy keychain is always the real one.
    IntegrationsStore& open(Keychain* currentKeychain = nullptr) {
        store_.reset();
        secrets_.reset();
        defaults_ = std::make_unique<DefaultsStore>(defaultsPath());
        secrets_ = std::make_unique<IntegrationSecrets>(
            currentKeychain ? *currentKeychain : keychain_, legacyKeychain_);
        store_ = std::make_unique<IntegrationsStore>(
            *defaults_, bus_, *secrets_,
            [this](const QString& event, const auto&) { events_ << event; });
        QObject::connect(&bus_, &NotificationBus::posted, [this](const QString& name) {
            if (name == notifications::integrationsChanged)
                ++posts_;
        });
        return *store_;
    }

    // Waits for the keyring's answer to one call.
    static std::optional<KeychainError> waitFor(
        const std::function<void(IntegrationsStore::Done)>& call) {
        // If no answer comes in time, the EXPECT fails and the function still returns nullopt, so
        // a caller comparing with nullopt is flagged by the failed EXPECT rather than by its own
        // check.
        bool answered = false;
        std::optional<KeychainError> error;
        call([&](const std::optional<KeychainError>& e) {
            error = e;
            answered = true;
        });
        EXPECT_TRUE(eventually([&] { return answered; }));
        return error;
    }

    // The secret as a worker thread of the app reads it.
    KeychainRead secretOnWorker(const QUuid& id) {
        // The store refuses to read a secret on the main thread, so the read runs on a
        // std::thread; capturing by reference is fine because join() returns before read is used.
        KeychainRead read;
        std::thread worker([&] { read = store_->secret(id); });
        worker.join();
        return read;
    }

    KeyringSession session_;
    SecretServiceKeychain keychain_{current};
    SecretServiceKeychain legacyKeychain_{legacy};
    NotificationBus bus_;
    std::unique_ptr<DefaultsStore> defaults_;
    std::unique_ptr<IntegrationSecrets> secrets_;
    std::unique_ptr<IntegrationsStore> store_;
    QStringList events_;
    int posts_ = 0;
};

// Names and extras are trimmed. A blank name becomes the provider's display name, with a number
// once that provider already has a connection. A missing extra stays missing, while an extra of
// spaces becomes an empty string.
TEST_F(StoreTest, AddsConnectionsWithTrimmedOrNumberedNames) {
    IntegrationsStore& store = open();
    store.addConnection(QStringLiteral("reddit"), QStringLiteral("  Mine \n"),
                        QStringLiteral(" spez "));
    const IntegrationConnection second =
        store.addConnection(QStringLiteral("reddit"), QStringLiteral("   "), std::nullopt);
    const IntegrationConnection gumroad =
        store.addConnection(QStringLiteral("gumroad"), QString(), QStringLiteral("  "));
    EXPECT_EQ(store.connections().front().name, QStringLiteral("Mine"));
    EXPECT_EQ(store.connections().front().extra, QStringLiteral("spez"));
    EXPECT_EQ(second.name, QStringLiteral("Reddit 2"));
    EXPECT_EQ(second.extra, std::nullopt);
    EXPECT_EQ(gumroad.name, QStringLiteral("Gumroad"));
    EXPECT_EQ(gumroad.extra, QString());
    EXPECT_EQ(store.connections(QStringLiteral("reddit")).size(), 2u);
    EXPECT_EQ(events_, QStringList(3, QStringLiteral("integration_added")));

    // The three adds have returned but no notification has been posted yet; each one is posted
    // later.
    EXPECT_EQ(posts_, 0);  // announced once the change has returned
    EXPECT_TRUE(eventually([&] { return posts_ == 3; }));
    const QJsonArray stored = storedDefaults()[integrationKeys::connections].toArray();
    ASSERT_EQ(stored.size(), 3);
    // Connections are stored in the order they were added, with ids in the form storedId gives.
    EXPECT_EQ(stored[1][QStringLiteral("id")].toString(), storedId(second.id));

    // After "Mine" is deleted one reddit connection remains, and the new one is again named
    // "Reddit 2", the same as the one still there.
    store.deleteConnection(store.connections().front().id);
    EXPECT_EQ(store.addConnection(QStringLiteral("reddit"), {}, {}).name,
              QStringLiteral("Reddit 2"));
}

TEST_F(StoreTest, ASecretSavedIsReadByAnotherClientAndGoesWithItsConnection) {
    IntegrationsStore& store = open();
    IntegrationConnection stripe = store.addConnection(QStringLiteral("stripe"), {}, {});
    // Disabled before any secret exists, to show that saving a secret turns the connection back
    // on.
    stripe.enabled = false;
    store.updateConnection(stripe);
    EXPECT_FALSE(store.isReady(stripe));

    EXPECT_EQ(waitFor([&](auto done) {
                  store.setSecret(stripe.id, QStringLiteral(" sk_live_1 \n"), done);
              }),
              std::nullopt);
    // The secret is trimmed before it is stored, and the connection counts as ready and enabled
    // again.
    EXPECT_TRUE(store.hasSecret(stripe.id));
    EXPECT_TRUE(store.isReady(*store.connection(stripe.id)));
    EXPECT_TRUE(store.connection(stripe.id)->enabled);
    EXPECT_EQ(session_.lookUp(current, secretAccount(stripe.id)), QStringLiteral("sk_live_1"));
    EXPECT_EQ(secretOnWorker(stripe.id).secret, QStringLiteral("sk_live_1"));
    // The same read that succeeds on a worker thread fails on the main thread.
    EXPECT_FALSE(store.secret(stripe.id).ok());  // never on the main thread

    EXPECT_EQ(waitFor([&](auto done) { store.deleteConnection(stripe.id, done); }), std::nullopt);
    EXPECT_EQ(store.connection(stripe.id), std::nullopt);
    EXPECT_EQ(session_.lookUp(current, secretAccount(stripe.id)), QString());
    EXPECT_EQ(secretOnWorker(stripe.id).secret, std::nullopt);
    // Deleting the connection removes its keyring item but leaves its readiness key in the
    // defaults file.
    EXPECT_TRUE(storedDefaults().contains(integrationKeys::readinessFlag(stripe.id)));
}

TEST_F(StoreTest, ASecretOfSpacesRemovesTheKeyAndLeavesTheSwitch) {
    IntegrationsStore& store = open();
    IntegrationConnection c = store.addConnection(QStringLiteral("openai"), {}, {});
    waitFor([&](auto done) { store.setSecret(c.id, QStringLiteral("sk-1"), done); });
    c = *store.connection(c.id);
    c.enabled = false;
    store.updateConnection(c);
    // A secret of whitespace only deletes the keyring item instead of saving it, and unlike a real
    // secret it does not turn the switch back on.
    EXPECT_EQ(waitFor([&](auto done) { store.setSecret(c.id, QStringLiteral("  \n"), done); }),
              std::nullopt);
    EXPECT_FALSE(store.hasSecret(c.id));
    EXPECT_FALSE(store.connection(c.id)->enabled);
    EXPECT_EQ(session_.lookUp(current, secretAccount(c.id)), QString());
}

TEST_F(StoreTest, AddingWithASecretAddsOnlyOnceTheKeyringHasIt) {
    IntegrationsStore& store = open();
    std::optional<IntegrationConnection> added;
    bool answered = false;
    store.addConnection(QStringLiteral("plausible"), {}, QStringLiteral("example.org"),
                        QStringLiteral("key-1"),
                        [&](const std::optional<IntegrationConnection>& c, const KeychainResult&) {
                            added = c;
                            answered = true;
                        });
    // While the keyring has not answered, nothing is listed; the connection appears only together
    // with its stored key.
    EXPECT_TRUE(store.connections().empty());
    ASSERT_TRUE(eventually([&] { return answered; }));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->name, QStringLiteral("Plausible"));
    EXPECT_TRUE(store.isReady(*added));
    EXPECT_EQ(session_.lookUp(current, secretAccount(added->id)), QStringLiteral("key-1"));
}

TEST_F(StoreTest, AWriteTheKeyringRefusesKeepsTheOldKeyAndTheFlag) {
    IntegrationsStore& store = open();
    const IntegrationConnection c = store.addConnection(QStringLiteral("vercel"), {}, {});
    waitFor([&](auto done) { store.setSecret(c.id, QStringLiteral("old"), done); });
    // The first store is dropped before the second is opened on the same file and keyring items.
    store_.reset();

    RefusingKeychain refusing(keychain_);
    IntegrationsStore& again = open(&refusing);
    // The refusal reaches the caller, is kept as the connection's last error, and the old key and
    // the has-secret flag stay as they were.
    EXPECT_EQ(waitFor([&](auto done) { again.setSecret(c.id, QStringLiteral("new"), done); }),
              RefusingKeychain::refusal());
    EXPECT_TRUE(again.hasSecret(c.id));
    EXPECT_EQ(again.lastError(c.id), RefusingKeychain::refusal().message);
    EXPECT_EQ(secretOnWorker(c.id).secret, QStringLiteral("old"));
    EXPECT_EQ(session_.lookUp(current, secretAccount(c.id)), QStringLiteral("old"));
}

TEST_F(StoreTest, TakesOverTheEarlierLayoutAndTheOldServiceName) {
    // Old per-provider keys: stripe, github, chartmogul and plausible each have a flag set, while
    // reddit's configured flag is false and it must not become a connection.
    writeDefaults(R"({
        "vimo.integrations.stripe.configured": true, "vimo.integrations.stripe.enabled": false,
        "vimo.integrations.github.username": " octocat", "vimo.integrations.github.enabled": true,
        "vimo.integrations.github.hasToken": false,
        "vimo.integrations.chartmogul.configured": true, "vimo.integrations.chartmogul.enabled": true,
        "vimo.integrations.plausible.configured": true, "vimo.integrations.plausible.enabled": true,
        "vimo.integrations.plausible.extra": "example.org",
        "vimo.integrations.reddit.configured": false})");
    // Secrets under the legacy service, under the current service by provider name, and the custom
    // endpoints under the legacy service all have to move.
    ASSERT_TRUE(session_.store(legacy, QStringLiteral("stripe"), QStringLiteral("sk_old")));
    ASSERT_TRUE(session_.store(current, QStringLiteral("chartmogul"), QStringLiteral("cm_key")));
    ASSERT_TRUE(session_.store(legacy, QStringLiteral("custom_apis"), QStringLiteral("[]")));

    IntegrationsStore& store = open();
    // The takeover finishes asynchronously, so the test waits until all four connections are
    // listed.
    ASSERT_TRUE(eventually([&] { return store.connections().size() == 4; }));
    const std::vector<IntegrationConnection>& c = store.connections();
    EXPECT_EQ(c[0].provider, QStringLiteral("stripe"));
    EXPECT_FALSE(c[0].enabled);
    EXPECT_EQ(c[1].provider, QStringLiteral("github"));
    // A migrated extra keeps its leading space; only new input is trimmed.
    EXPECT_EQ(c[1].extra, QStringLiteral(" octocat"));
    EXPECT_EQ(c[2].name, QStringLiteral("ChartMogul"));
    EXPECT_EQ(c[3].extra, QStringLiteral("example.org"));
    EXPECT_EQ(std::vector<bool>({store.hasSecret(c[0].id), store.hasSecret(c[1].id),
                                 store.hasSecret(c[2].id), store.hasSecret(c[3].id)}),
              std::vector<bool>({true, true, true, false}));
    // Keyring moves are still running after the list appears; the lookups below are only
    // meaningful once they are done.
    store.waitForKeyring();
    EXPECT_EQ(session_.lookUp(current, secretAccount(c[0].id)), QStringLiteral("sk_old"));
    EXPECT_EQ(session_.lookUp(current, secretAccount(c[2].id)), QStringLiteral("cm_key"));
    EXPECT_EQ(session_.lookUp(current, QStringLiteral("custom_apis")), QStringLiteral("[]"));
    // Each item is copied to its new account and then removed from its old service and name.
    EXPECT_EQ(session_.lookUp(legacy, QStringLiteral("stripe")), QString());
    EXPECT_EQ(session_.lookUp(current, QStringLiteral("chartmogul")), QString());
    EXPECT_EQ(session_.lookUp(legacy, QStringLiteral("custom_apis")), QString());
    // The service flag is written after the keyring moves, so it is awaited; the connections flag
    // and list are checked after it.
    ASSERT_TRUE(eventually(
        [&] { return storedDefaults()[integrationKeys::serviceMigrated] == QJsonValue(true); }));
    EXPECT_EQ(storedDefaults()[integrationKeys::connectionsMigrated], QJsonValue(true));
    EXPECT_EQ(storedDefaults()[integrationKeys::connections].toArray().size(), 4);
}

TEST_F(StoreTest, AnExistingListOnlyMarksTheEarlierLayoutTakenOver) {
    // When a connection list already exists, the old per-provider keys are not turned into
    // connections; the store only records that the takeover is done.
    writeDefaults(R"({"vimo.integrations.connections": [{"provider": "rss", "name": "Blog"}],
                      "vimo.integrations.stripe.configured": true})");
    IntegrationsStore& store = open();
    store.waitForKeyring();
    EXPECT_EQ(store.connections().size(), 1u);
    EXPECT_EQ(storedDefaults()[integrationKeys::connectionsMigrated], QJsonValue(true));
}

TEST_F(StoreTest, RemovesRetiredConnectionsWithTheirKeysAndFlags) {
    // The list holds a connection for a retired provider, with its own readiness key, plus one
    // that stays.
    writeDefaults(R"({"vimo.integrations.v2": true, "vimo.integrations.connections": [
        {"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "provider": "cursor", "name": "Cursor"},
        {"provider": "rss", "name": "Blog"}],
        "vimo.integrations.6F9619FF-8B86-D011-B42D-00CF4FC964FF.configured": true})");
    const QString account = QStringLiteral("integration.6F9619FF-8B86-D011-B42D-00CF4FC964FF");
    // A keyring item under that connection's account, which must be removed along with it.
    ASSERT_TRUE(session_.store(current, account, QStringLiteral("cur")));
    IntegrationsStore& store = open();
    store.waitForKeyring();
    ASSERT_EQ(store.connections().size(), 1u);
    EXPECT_EQ(store.connections().front().provider, QStringLiteral("rss"));
    EXPECT_EQ(session_.lookUp(current, account), QString());
    const QJsonObject stored = storedDefaults();
    EXPECT_FALSE(stored.contains(
        QStringLiteral("vimo.integrations.6F9619FF-8B86-D011-B42D-00CF4FC964FF.configured")));
    // A marker records that the removal ran.
    EXPECT_EQ(stored[integrationKeys::cursorRemoved], QJsonValue(true));
}

TEST_F(StoreTest, KeepsWhatItCannotReadThroughItsSaves) {
    // The second entry has a number as its name and cannot be read; it is dropped from
    // connections() but must survive a save.
    writeDefaults(R"({"vimo.integrations.connections": [
        {"provider": "rss", "name": "Blog"}, {"provider": "rss", "name": 7}]})");
    IntegrationsStore& store = open();
    ASSERT_EQ(store.connections().size(), 1u);
    store.addConnection(QStringLiteral("reddit"), {}, QStringLiteral("spez"));
    const QJsonArray stored = storedDefaults()[integrationKeys::connections].toArray();
    ASSERT_EQ(stored.size(), 3);
    // Entries that cannot be read are written back after the readable ones, so it moves from index
    // 1 to index 2.
    EXPECT_EQ(stored[2], QJsonDocument::fromJson(R"({"provider": "rss", "name": 7})").object());
}

TEST_F(StoreTest, KeepsAStoredValueThatIsNoListAside) {
    // A stored value that is an object rather than a list is moved to its own key and a new list
    // is started.
    writeDefaults(R"({"vimo.integrations.connections": {"provider": "rss"}})");
    IntegrationsStore& store = open();
    EXPECT_TRUE(store.connections().empty());
    store.addConnection(QStringLiteral("rss"), {}, QStringLiteral("https://example.org/feed"));
    const QJsonObject stored = storedDefaults();
    EXPECT_EQ(stored[integrationKeys::unreadableConnections],
              QJsonDocument::fromJson(R"({"provider": "rss"})").object());
    EXPECT_EQ(stored[integrationKeys::connections].toArray().size(), 1);
}

TEST_F(StoreTest, KeepsTheCustomEndpointsInTheKeyringAsAWhole) {
    IntegrationsStore& store = open();
    // Stored as one keyring item under customAccount, byte for byte, headers included.
    const QByteArray endpoints =
        R"([{"name": "Signups", "headers": {"Authorization": "Bearer x"}}])";
    EXPECT_EQ(waitFor([&](auto done) { store.setCustomEndpointsData(endpoints, done); }),
              std::nullopt);
    // The defaults file holds only whether endpoints exist, never their contents.
    EXPECT_EQ(storedDefaults()[integrationKeys::customExists], QJsonValue(true));
    EXPECT_EQ(session_.lookUp(current, IntegrationsStore::customAccount),
              QString::fromUtf8(endpoints));
    store_.reset();

    IntegrationsStore& again = open();
    // After reopening, the list is read from the keyring asynchronously.
    ASSERT_TRUE(eventually([&] { return again.customEndpointsData() == endpoints; }));
    // An empty list is still written to the keyring, but the exists flag turns false.
    EXPECT_EQ(waitFor([&](auto done) { again.setCustomEndpointsData("[]", done); }), std::nullopt);
    EXPECT_EQ(session_.lookUp(current, IntegrationsStore::customAccount), QStringLiteral("[]"));
    EXPECT_EQ(storedDefaults()[integrationKeys::customExists], QJsonValue(false));
}

TEST_F(StoreTest, EditsEndpointsKeepingStoredOnesItCannotRead) {
    IntegrationsStore& store = open();
    // An entry that cannot be read as an endpoint must be kept through every edit.
    const QByteArray unreadable = R"({"id": 5, "name": "from a later version"})";
    waitFor([&](auto done) { store.setCustomEndpointsData("[" + unreadable + "]", done); });
    CustomAPIConfig config;
    config.id = QUuid::createUuid();
    config.name = QStringLiteral("Signups");
    config.urlString = QStringLiteral("https://example.org/stats");
    EXPECT_EQ(waitFor([&](auto done) { store.upsertCustomAPI(config, done); }), std::nullopt);
    config.name = QStringLiteral("Sign-ups");
    // A second upsert with the same id replaces the entry: one endpoint remains and only the first
    // upsert reports an added event.
    EXPECT_EQ(waitFor([&](auto done) { store.upsertCustomAPI(config, done); }), std::nullopt);
    EXPECT_EQ(store.customAPIs(), std::vector<CustomAPIConfig>{config});
    EXPECT_EQ(events_, QStringList{QStringLiteral("custom_api_added")});

    EXPECT_EQ(waitFor([&](auto done) { store.deleteCustomAPI(config.id, done); }), std::nullopt);
    const QJsonDocument kept = QJsonDocument::fromJson(
        session_.lookUp(current, IntegrationsStore::customAccount).toUtf8());
    EXPECT_EQ(kept.array(), QJsonArray{QJsonDocument::fromJson(unreadable).object()});
    // The unreadable entry is all that is left, and because the list is not empty the exists flag
    // stays true.
    EXPECT_EQ(storedDefaults()[integrationKeys::customExists], QJsonValue(true));
}

TEST_F(StoreTest, EndpointEditsMadeBeforeTheKeyringAnsweredAreAllKept) {
    IntegrationsStore& store = open();
    std::vector<CustomAPIConfig> added;
    for (const char* name : {"Signups", "Orders", "Refunds"}) {
        CustomAPIConfig config;
        config.id = QUuid::createUuid();
        config.name = QString::fromLatin1(name);
        // Upserts and the delete run without callbacks before the keyring has returned the stored
        // list; each must still be applied on top of it.
        store.upsertCustomAPI(config);
        added.push_back(config);
    }
    store.deleteCustomAPI(added[1].id);
    store.waitForKeyring();
    const std::vector<CustomAPIConfig> kept{added[0], added[2]};
    // Of the three added, the deleted middle one is gone, and the order is kept in memory and
    // after reopening.
    ASSERT_TRUE(eventually([&] { return store.customAPIs() == kept; }));
    store_.reset();
    IntegrationsStore& again = open();
    EXPECT_TRUE(eventually([&] { return again.customAPIs() == kept; }));
}

TEST_F(StoreTest, TheQuoteSwitchIsOnUnlessStoredOff) {
    // Only a stored boolean false turns the switch off; a missing key or a value of another type
    // reads as on.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"{}", true},
        {R"({"vimo.integrations.quote.enabled": "no"})", true},
        {R"({"vimo.integrations.quote.enabled": false})", false},
    };
    for (const auto& [json, enabled] : cases) {
        writeDefaults(json);
        // Each case reopens the store, since the switch is read when the store is built.
        EXPECT_EQ(open().quoteEnabled(), enabled) << json;
    }
    // Setting it on writes an explicit true rather than removing the key.
    store_->setQuoteEnabled(true);
    EXPECT_EQ(storedDefaults()[integrationKeys::quoteEnabled], QJsonValue(true));
}

TEST_F(StoreTest, TakesInConnectionsAnotherProgramWrote) {
    IntegrationsStore& store = open();
    const IntegrationConnection mine = store.addConnection(QStringLiteral("rss"), {}, {});
    ASSERT_TRUE(eventually([&] { return posts_ == 1; }));
    {
        // A second DefaultsStore on the same file stands in for another program; its block ends
        // before the reload.
        DefaultsStore other(defaultsPath());
        other.setData(
            integrationKeys::connections,
            QJsonDocument::fromJson(R"([{"provider": "reddit", "name": "Other"}])").array());
    }
    // The keys that changed on disk are passed to the store, which replaces its list: the
    // connection added earlier is gone and one more notification is posted.
    store.reload(defaults_->reload().changedKeys);
    ASSERT_EQ(store.connections().size(), 1u);
    EXPECT_EQ(store.connections().front().name, QStringLiteral("Other"));
    EXPECT_EQ(store.connection(mine.id), std::nullopt);
    EXPECT_TRUE(eventually([&] { return posts_ == 2; }));
}

TEST_F(StoreTest, TakesInEndpointsAnotherProgramWrote) {
    IntegrationsStore& store = open();
    ASSERT_EQ(
        waitFor([&](auto done) { store.setCustomEndpointsData(R"([{"name": "Mine"}])", done); }),
        std::nullopt);
    ASSERT_TRUE(eventually([&] { return posts_ == 1; }));
    // Waits for the keyring and runs the event loop twice so that any notification still pending
    // would have been counted.
    const auto settle = [&] {
        store.waitForKeyring();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };

    ASSERT_TRUE(session_.store(current, IntegrationsStore::customAccount,
                               QStringLiteral(R"([{"name": "Theirs"}])")));
    // The keyring item was changed behind the store's back; reloading picks up the new list and
    // posts once.
    store.reloadCustomEndpoints();
    ASSERT_TRUE(eventually([&] {
        return store.customAPIs().size() == 1 && store.customAPIs().front().name == u"Theirs";
    }));
    EXPECT_TRUE(eventually([&] { return posts_ == 2; }));
    // The keyring still holds the same list, so this reload must not post again.
    store.reloadCustomEndpoints();
    settle();
    EXPECT_EQ(posts_, 2) << "announced a list that did not change";

    {
        DefaultsStore other(defaultsPath());
        // With the exists flag turned off by another writer, the list empties at once on reload,
        // without waiting for the keyring.
        other.setBool(integrationKeys::customExists, false);
    }
    defaults_->reload();
    store.reloadCustomEndpoints();
    EXPECT_TRUE(store.customAPIs().empty());
    EXPECT_TRUE(eventually([&] { return posts_ == 3; }));
}

class NoKeyringTest : public StoreTest {
protected:
    // Runs every StoreTest helper against a session that has no keyring at all.
    NoKeyringTest() : StoreTest(KeyringSession::Keyring::none) {}
};

TEST_F(NoKeyringTest, SaysSoAndWritesNothingOfTheSecret) {
    IntegrationsStore& store = open();
    const IntegrationConnection c = store.addConnection(QStringLiteral("stripe"), {}, {});
    const std::optional<KeychainError> error =
        waitFor([&](auto done) { store.setSecret(c.id, QStringLiteral("sk_live_secret"), done); });
    ASSERT_TRUE(error);
    // The error carries the keychain's own unavailable message, and no readiness flag is written
    // for a secret that was never saved.
    EXPECT_EQ(error->message, SecretServiceKeychain::unavailableMessage());
    EXPECT_FALSE(storedDefaults().contains(integrationKeys::readinessFlag(c.id)));

    bool answered = false;
    store.addConnection(
        QStringLiteral("claude"), {}, {}, QStringLiteral("sk_live_secret"),
        [&](const std::optional<IntegrationConnection>& added, const KeychainResult& result) {
            // Adding with a secret fails as a whole, so no connection is added; the one counted
            // below is the stripe connection added earlier.
            EXPECT_FALSE(added);
            EXPECT_FALSE(result.ok());
            answered = true;
        });
    ASSERT_TRUE(eventually([&] { return answered; }));
    EXPECT_EQ(store.connections().size(), 1u);
    // Checks every file in the private folder, so the secret was not written to disk anywhere as a
    // fallback.
    EXPECT_FALSE(anyFileHolds(session_.folder(), "sk_live_secret"));
}

TEST_F(NoKeyringTest, NeverWritesOverEndpointsItCouldNotRead) {
    // The flag says endpoints exist, but without a keyring they cannot be read.
    writeDefaults(R"({"vimo.integrations.custom.exists": true})");
    IntegrationsStore& store = open();
    ASSERT_TRUE(eventually([&] { return store.customEndpointsUnreadable(); }));
    // Both writes must fail (the optional holds an error) instead of replacing the stored list
    // with one built from nothing, and the flag stays set.
    EXPECT_TRUE(waitFor([&](auto done) { store.setCustomEndpointsData("[]", done); }));
    EXPECT_TRUE(waitFor([&](auto done) { store.deleteCustomAPI(QUuid::createUuid(), done); }));
    EXPECT_EQ(storedDefaults()[integrationKeys::customExists], QJsonValue(true));
}

}  // namespace
}  // namespace tesk::test
