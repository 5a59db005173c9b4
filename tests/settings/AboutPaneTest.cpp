/*
 * Checks the About pane that makeAboutPane builds from a SettingsFixture context. SetUp points
 * XDG_DATA_HOME at a folder in the fixture's temporary directory, so the pane's data folder path
 * is known in advance. It then replaces openUrl with a lambda that records each URL and returns an
 * answer the test controls, and builds and shows the pane. TearDown restores the variable. The
 * tests find controls by object name or through named, click them with QTest and read the label
 * texts.
 */
#include "settings/AboutPane.h"

#include "PaneProbe.h"
#include "SettingsFixture.h"
#include "settings/UpdateCheck.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

namespace tesk::test {
namespace {

struct AboutPane : ::testing::Test {
    SettingsFixture fixture;
    SettingsContext context = fixture.context();
    QString dataHome = fixture.dir.file(QStringLiteral("data home"));
    // Read when the fixture is built, before SetUp changes the variable, so TearDown can put it
    // back.
    QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    std::vector<QUrl> opened;
    // Returned by the openUrl lambda; false makes the pane believe nothing took the URL.
    bool fileManagerAnswers = true;
    std::unique_ptr<QWidget> pane;

    void SetUp() override {
        // Set before the pane is built, so the data folder path it shows lies under dataHome.
        qputenv("XDG_DATA_HOME", dataHome.toUtf8());
        context.services.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return fileManagerAnswers;
        };
        pane.reset(makeAboutPane(context));
        pane->show();
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", savedDataHome); }

    // Collects the text of every label in the pane, hidden or shown.
    QStringList texts() const {
        QStringList all;
        for (const QLabel* label : pane->findChildren<QLabel*>())
            all << label->text();
        return all;
    }
    QLabel* error() const { return pane->findChild<QLabel*>(QStringLiteral("dataFolderError")); }
};

TEST_F(AboutPane, ShowsTheVersionAndTheDataFolder) {
    EXPECT_EQ(pane->findChild<QLabel*>(QStringLiteral("version"))->text(),
              QStringLiteral("Version " TESK_VERSION));
    EXPECT_TRUE(texts().contains(dataHome + QStringLiteral("/Vimo")));
    EXPECT_TRUE(texts().contains(QStringLiteral("Private by design")));
    // No label may contain either of the two words below.
    for (const QString& text : texts())
        EXPECT_FALSE(text.contains(QStringLiteral("Mac")) ||
                     text.contains(QStringLiteral("Keychain")))
            << text.toStdString();
}

TEST_F(AboutPane, ChecksForUpdatesInPlaceAndOpensTheSupportPage) {
    // Without an update check or a support page the cards are left out.
    EXPECT_EQ(named<QAbstractButton>(pane.get(), QStringLiteral("Check for updates")), nullptr);
    EXPECT_EQ(named<QAbstractButton>(pane.get(), QStringLiteral("Contact us")), nullptr);

    // With this check and a support URL in the context, the rebuilt pane shows both cards.
    UpdateCheck updates(QString(), QVersionNumber(1, 0));
    context.updates = &updates;
    context.supportUrl = QStringLiteral("https://example.org/help");
    // The cards are decided when the pane is built, so it is rebuilt after the context changes.
    pane.reset(makeAboutPane(context));
    pane->show();
    auto* check = named<QAbstractButton>(pane.get(), QStringLiteral("Check for updates"));
    ASSERT_NE(check, nullptr);
    QTest::mouseClick(check, Qt::LeftButton);
    auto* answer = pane->findChild<QLabel*>(QStringLiteral("updateAnswer"));
    // Polled rather than read at once, and the button must be enabled again once the answer is in.
    ASSERT_TRUE(eventually([&] { return answer->text() == UpdateCheck::packageManaged; }));
    EXPECT_TRUE(check->isEnabled());

    auto* contact = named<QAbstractButton>(pane.get(), QStringLiteral("Contact us"));
    ASSERT_NE(contact, nullptr);
    QTest::mouseClick(contact, Qt::LeftButton);
    // The support page goes through the same openUrl service as the data folder.
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(QStringLiteral("https://example.org/help"))}));
}

TEST_F(AboutPane, TheButtonMakesTheFolderAndHandsItToTheFileManager) {
    const QString folder = dataHome + QStringLiteral("/Vimo");
    auto* open = named<QAbstractButton>(pane.get(),
                                        QStringLiteral("Open the data folder in the file manager"));
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    // The click creates the folder before handing it on, so the file manager never gets a missing
    // path.
    EXPECT_TRUE(QDir(folder).exists());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(folder));
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("file"));
    EXPECT_FALSE(error()->isVisibleTo(pane.get()));

    // Nothing took the folder: say so, with the path to go by hand.
    fileManagerAnswers = false;
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_TRUE(error()->isVisibleTo(pane.get()));
    // The error names the folder so the user can find it by hand.
    EXPECT_TRUE(error()->text().contains(folder));
}

// For each bundled work, the licence text widget must not exist before its toggle is first
// clicked. The first click shows it with the expected licence wording, and the second click hides
// it.
TEST_F(AboutPane, EachBundledWorkShowsItsLicence) {
    struct Work {
        const char* name;
        const char* licence;
        const char* inText;
    };
    for (const Work& work :
         {Work{"Tabler Icons", "MIT License", "MIT License"},
          Work{"Nunito", "SIL Open Font License 1.1", "SIL OPEN FONT LICENSE"},
          Work{"Source Serif 4", "SIL Open Font License 1.1", "SIL OPEN FONT LICENSE"}}) {
        const QString name = QString::fromUtf8(work.name);
        const QString textName = QStringLiteral("Licence of ") + name;
        auto* toggle =
            named<QAbstractButton>(pane.get(), QStringLiteral("Show the licence of ") + name);
        ASSERT_NE(toggle, nullptr) << work.name;
        // The text widget is created lazily by the first click.
        EXPECT_EQ(named<QPlainTextEdit>(pane.get(), textName), nullptr) << work.name;
        QTest::mouseClick(toggle, Qt::LeftButton);
        auto* text = named<QPlainTextEdit>(pane.get(), textName);
        ASSERT_NE(text, nullptr) << work.name;
        EXPECT_TRUE(text->isVisibleTo(pane.get()));
        EXPECT_TRUE(
            text->toPlainText().contains(QString::fromUtf8(work.inText), Qt::CaseInsensitive))
            << work.name;
        EXPECT_TRUE(texts().filter(QString::fromUtf8(work.licence)).size() > 0) << work.name;
        QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_FALSE(text->isVisibleTo(pane.get())) << work.name;
    }
}

}  // namespace
}  // namespace tesk::test
