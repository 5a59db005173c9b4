#include "platform/SecretServiceKeychain.h"
#include "support/KeyringSession.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tesk {

void PrintTo(const KeychainError& error, std::ostream* os) {
    *os << int(error.kind) << " " << error.message.toStdString();
}

}  // namespace tesk

namespace tesk::test {

namespace {

const QString service = QStringLiteral("com.tesk.integrations");

TEST(SecretServiceKeychain, KeepsReplacesAndRemovesSecretsThatAnotherClientReads) {
    KeyringSession session;
    ASSERT_TRUE(session.isReady()) << session.lastError().toStdString();
    SecretServiceKeychain keychain(service);

    EXPECT_TRUE(keychain.set(QStringLiteral("integration.A"), QStringLiteral("sk_test_1")).ok());
    EXPECT_EQ(session.lookUp(service, QStringLiteral("integration.A")),
              QStringLiteral("sk_test_1"));
    EXPECT_TRUE(keychain.set(QStringLiteral("integration.A"), QStringLiteral("sk_tést_2")).ok());
    EXPECT_EQ(keychain.get(QStringLiteral("integration.A")).secret, QStringLiteral("sk_tést_2"));
    EXPECT_EQ(session.lookUp(service, QStringLiteral("integration.A")),
              QStringLiteral("sk_tést_2"));

    const KeychainItems items = keychain.items();
    ASSERT_TRUE(items.ok());
    EXPECT_EQ(items.items, (std::vector<KeychainItem>{
                               {QStringLiteral("integration.A"), QStringLiteral("sk_tést_2")}}));

    EXPECT_TRUE(keychain.remove(QStringLiteral("integration.A")).ok());
    EXPECT_EQ(session.lookUp(service, QStringLiteral("integration.A")), QString());
    const KeychainRead gone = keychain.get(QStringLiteral("integration.A"));
    EXPECT_TRUE(gone.ok());
    EXPECT_EQ(gone.secret, std::nullopt);
    EXPECT_TRUE(keychain.remove(QStringLiteral("never.stored")).ok());
}

TEST(SecretServiceKeychain, KeepsServicesApart) {
    KeyringSession session;
    ASSERT_TRUE(session.isReady()) << session.lastError().toStdString();
    ASSERT_TRUE(session.store(QStringLiteral("com.vimo.integrations"), QStringLiteral("stripe"),
                              QStringLiteral("old")));
    SecretServiceKeychain current(service);
    SecretServiceKeychain old(QStringLiteral("com.vimo.integrations"));
    EXPECT_EQ(current.get(QStringLiteral("stripe")).secret, std::nullopt);
    EXPECT_EQ(old.get(QStringLiteral("stripe")).secret, QStringLiteral("old"));
    EXPECT_TRUE(current.items().items.empty());
}

TEST(SecretServiceKeychain, AnswersFromSeveralThreadsAtOnce) {
    KeyringSession session;
    ASSERT_TRUE(session.isReady()) << session.lastError().toStdString();
    SecretServiceKeychain keychain(service);
    std::vector<int> stored(8, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            const QString account = QStringLiteral("a%1").arg(i);
            stored[i] = keychain.set(account, QString::number(i)).ok() &&
                        keychain.get(account).secret == QString::number(i);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(stored, std::vector<int>(8, 1));
}

TEST(SecretServiceKeychain, SaysSoWhenNoKeyringIsOnTheBus) {
    KeyringSession session(KeyringSession::Keyring::none);
    ASSERT_TRUE(session.isReady()) << session.lastError().toStdString();
    SecretServiceKeychain keychain(service);
    const KeychainError expected{KeychainError::Kind::unavailable,
                                 QStringLiteral("No system keyring is available: install and start "
                                                "gnome-keyring or KWallet")};
    EXPECT_EQ(keychain.set(QStringLiteral("a"), QStringLiteral("s")).error, expected);
    EXPECT_EQ(keychain.get(QStringLiteral("a")).error, expected);
    EXPECT_EQ(keychain.remove(QStringLiteral("a")).error, expected);
    EXPECT_EQ(keychain.items().error, expected);
}

TEST(SecretServiceKeychain, SaysSoWhenTheKeyringIsLocked) {
    KeyringSession session(KeyringSession::Keyring::locked);
    ASSERT_TRUE(session.isReady()) << session.lastError().toStdString();
    SecretServiceKeychain keychain(QStringLiteral("test"));
    EXPECT_EQ(keychain.get(QStringLiteral("first")).error->kind, KeychainError::Kind::locked);
    const KeychainResult refused = keychain.set(QStringLiteral("first"), QStringLiteral("new"));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind, KeychainError::Kind::locked);
    EXPECT_TRUE(refused.error->message.startsWith(QStringLiteral("The system keyring is locked")));
}

TEST(SecretServiceKeychain, SaysSoWithoutASessionBus) {
    ScopedEnvironment environment({{"DBUS_SESSION_BUS_ADDRESS", QString()}});
    SecretServiceKeychain keychain(service);
    EXPECT_EQ(keychain.get(QStringLiteral("a")).error->kind, KeychainError::Kind::unavailable);
}

}  // namespace

}  // namespace tesk::test
