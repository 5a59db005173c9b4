#include "settings/ConnectionEditor.h"

#include "integrations/IntegrationsStore.h"
#include "integrations/ProviderParameter.h"
#include "model/WidgetKind.h"
#include "preferences/PreferencesStore.h"
#include "settings/FieldDrafts.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsStyle.h"
#include "settings/WidgetPlacementRow.h"
#include "wallpaper/StatFraming.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QThreadPool>
#include <QTimer>

namespace tesk {

namespace {

constexpr int kSavedFlashMs = 2500;
const QColor kPassedColor(0x2f, 0xa8, 0x4f);

// Spaces and tabs only: a line break is kept, as the store keeps it.
QString trimmedOfSpaces(const QString& text) {
    int start = 0;
    int end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

QLineEdit* field(const QString& accessibleName, const QString& placeholder, const QString& text) {
    auto* edit = new QLineEdit(text);
    edit->setAccessibleName(accessibleName);
    edit->setPlaceholderText(placeholder);
    return edit;
}

QLineEdit* secretField(const QString& accessibleName) {
    QLineEdit* edit = field(accessibleName, {}, {});
    edit->setEchoMode(QLineEdit::Password);
    // The key is never offered to the clipboard or an input method's memory.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    return edit;
}

QWidget* labelled(const QString& title, QWidget* control) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(title);
    label->setFont(roundedFont(12, QFont::Medium));
    layout->addWidget(label);
    layout->addWidget(control);
    return box;
}

QWidget* switchRow(const QString& symbol, const QString& title, bool on,
                   const std::function<void(bool)>& changed) {
    QCheckBox* toggle = makeSwitch(on);
    QObject::connect(toggle, &QCheckBox::toggled, toggle, changed);
    return settingRow(symbol, title, {}, toggle);
}

QLabel* note(const QString& text) {
    QLabel* label = secondaryLabel(text, 11);
    label->setWordWrap(true);
    return label;
}

struct LayoutChoice {
    const char* raw;
    const char* label;
};
constexpr LayoutChoice kLayouts[] = {
    {"m3", QT_TRANSLATE_NOOP("IntegrationsPane", "Last 3 months")},
    {"m6", QT_TRANSLATE_NOOP("IntegrationsPane", "Last 6 months")},
    {"y1", QT_TRANSLATE_NOOP("IntegrationsPane", "Last year")},
    {"y2", QT_TRANSLATE_NOOP("IntegrationsPane", "Last 2 years (stacked)")},
    {"y3", QT_TRANSLATE_NOOP("IntegrationsPane", "Last 3 years (stacked)")},
    {"y4", QT_TRANSLATE_NOOP("IntegrationsPane", "Last 4 years (stacked)")},
};

QString feedCountText(int n) {
    return n == 1 ? IntegrationsPaneText::tr("Show latest 1 item")
                  : IntegrationsPaneText::tr("Show latest %1 items").arg(n);
}

}  // namespace

ConnectionEditor::ConnectionEditor(SettingsContext& context, IntegrationsStore& store,
                                   const IntegrationConnection& connection, QWidget* parent)
    : QWidget(parent),
      context_(context),
      store_(store),
      connection_(connection),
      meta_(providerMeta(connection.provider)) {
    FieldDrafts::setScope(*this, connection.id.toString(QUuid::WithoutBraces));
    QBoxLayout* layout = nullptr;
    auto* stack = paneStack(layout);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(stack);
    layout->addWidget(
        paneHeader(providerTitle(connection.provider),
                   IntegrationsPaneText::tr("Connect this account to your wallpaper.")));
    const QString subtitle = providerCard(connection.provider).subtitle;
    if (!subtitle.isEmpty())
        layout->addWidget(note(subtitle));

    name_ = field(IntegrationsPaneText::tr("Display name"),
                  IntegrationsPaneText::tr("e.g. Main store"), connection.name);
    layout->addWidget(labelled(IntegrationsPaneText::tr("Display name"), name_));
    if (connection.provider == QLatin1String("github"))
        addGitHubFields(layout);
    else
        addKeyAndParameter(layout);
    addProviderOptions(layout);

    layout->addWidget(statusRow());
    problem_ = problemLabel();
    problem_->setObjectName(QStringLiteral("editorProblem"));
    layout->addWidget(problem_);
    layout->addWidget(buttons());
    addPlacement(layout);

    for (QLineEdit* edit : {name_, extra_, key_})
        if (edit)
            connect(edit, &QLineEdit::textChanged, this, [this] {
                showProblem(problem_, {});
                updateSaveButton();
            });
    showKeyState();
    refreshStatus();
    updateSaveButton();
}

void ConnectionEditor::addGitHubFields(QBoxLayout* layout) {
    extra_ = field(IntegrationsPaneText::tr("Username (required)"), QStringLiteral("octocat"),
                   connection_.extra.value_or(QString()));
    layout->addWidget(labelled(IntegrationsPaneText::tr("Username (required)"), extra_));
    key_ = secretField(IntegrationsPaneText::tr("Personal access token (optional)"));
    layout->addWidget(labelled(IntegrationsPaneText::tr("Personal access token (optional)"), key_));
    layout->addWidget(
        switchRow(QStringLiteral("number"),
                  IntegrationsPaneText::tr("Show stats (stars, followers, PRs, repos)"),
                  connection_.showStats, [this](bool on) { connection_.showStats = on; }));
    auto* graph = new QWidget;
    auto* graphLayout = new QVBoxLayout(graph);
    graphLayout->setContentsMargins(kRowIndent, 0, 0, 0);
    auto* span = new QComboBox;
    span->setAccessibleName(IntegrationsPaneText::tr("Graph"));
    for (const LayoutChoice& choice : kLayouts) {
        span->addItem(IntegrationsPaneText::tr(choice.label), QString::fromLatin1(choice.raw));
        if (connection_.contributionLayout == QLatin1String(choice.raw))
            span->setCurrentIndex(span->count() - 1);
    }
    connect(span, &QComboBox::currentIndexChanged, this,
            [this, span] { connection_.contributionLayout = span->currentData().toString(); });
    graphLayout->addWidget(labelled(IntegrationsPaneText::tr("Graph"), span));
    graphLayout->addWidget(note(IntegrationsPaneText::tr(
        "The contribution grid needs a personal access token \u2014 GitHub only exposes it "
        "to authenticated requests, so a username alone won't work. A token also unlocks "
        "your private-repo stats.")));
    graphLayout->addWidget(
        link(IntegrationsPaneText::tr("Create a token (preset, no expiry) \u2192"),
             tokenHelp(QStringLiteral("github"))));
    graph->setVisible(connection_.showContributionGraph);
    layout->addWidget(
        switchRow(QStringLiteral("square.grid.2x2"),
                  IntegrationsPaneText::tr("Show my contribution graph on the wallpaper"),
                  connection_.showContributionGraph, [this, graph](bool on) {
                      connection_.showContributionGraph = on;
                      graph->setVisible(on);
                  }));
    layout->addWidget(graph);
}

void ConnectionEditor::addKeyAndParameter(QBoxLayout* layout) {
    if (takesKey(connection_.provider)) {
        key_ = secretField(IntegrationsPaneText::tr("API key"));
        layout->addWidget(labelled(IntegrationsPaneText::tr("API key"), key_));
    }
    if (meta_ && !meta_->extraLabel.isEmpty()) {
        extra_ = field(meta_->extraLabel, meta_->extraPlaceholder,
                       connection_.extra.value_or(QString()));
        layout->addWidget(labelled(meta_->extraLabel, extra_));
    }
}

void ConnectionEditor::addProviderOptions(QBoxLayout* layout) {
    if (connection_.provider == QLatin1String("ahrefs")) {
        layout->addWidget(note(IntegrationsPaneText::tr(
            "The Domain Rating endpoint is free, but Ahrefs now requires an API key. Sign "
            "in to Ahrefs (a free account works), open Account \u2192 API keys, create a "
            "key, and paste it above.")));
        layout->addWidget(switchRow(
            QStringLiteral("info.circle"),
            IntegrationsPaneText::tr("Show \u201cDomain Rating by Ahrefs\u201d on wallpaper"),
            connection_.showAhrefsAttribution,
            [this](bool on) { connection_.showAhrefsAttribution = on; }));
    }
    if (connection_.provider == QLatin1String("rss")) {
        auto* count = new QSpinBox;
        count->setRange(1, 5);
        count->setValue(static_cast<int>(connection_.feedCount.value_or(3)));
        auto* label = new QLabel(feedCountText(count->value()));
        count->setAccessibleName(IntegrationsPaneText::tr("Feed items"));
        connect(count, &QSpinBox::valueChanged, this, [this, label](int n) {
            connection_.feedCount = n;
            label->setText(feedCountText(n));
        });
        auto* row = new QHBoxLayout;
        row->addWidget(label, 1);
        row->addWidget(count);
        layout->addLayout(row);
    }
    if (const auto help = extraHelp(connection_.provider))
        layout->addWidget(link(help->first, help->second));
    const QString keyPage = tokenHelp(connection_.provider);
    if (!keyPage.isEmpty())
        layout->addWidget(link(connection_.provider == QLatin1String("github")
                                   ? IntegrationsPaneText::tr("Where to find your token")
                                   : IntegrationsPaneText::tr("Where to find your key"),
                               keyPage));
    if (key_ && connection_.provider != QLatin1String("github"))
        layout->addWidget(note(
            IntegrationsPaneText::tr("Your desktop's keyring may ask for your login password to "
                                     "store this. Tesk can only read keys saved for Tesk.")));
}

void ConnectionEditor::addPlacement(QBoxLayout* layout) {
    const std::optional<WidgetKind> kind = providerWidgetKind(connection_.provider);
    if (!kind)
        return;
    auto* label = new QLabel(IntegrationsPaneText::tr("Show on wallpaper"));
    label->setFont(roundedFont(12, QFont::Medium));
    layout->addSpacing(6);
    layout->addWidget(label);
    layout->addWidget(new WidgetPlacementRow(
        *kind, context_,
        IntegrationsPaneText::tr(
            "Shown on your wallpaper once an account is saved and connected.")));
}

QWidget* ConnectionEditor::link(const QString& text, const QString& address) {
    auto* button = new QPushButton(
        symbolIcon(QStringLiteral("arrow.up.right.square"), palette().color(QPalette::Highlight)),
        text);
    button->setFlat(true);
    button->setAccessibleName(text);
    button->setToolTip(address);
    connect(button, &QPushButton::clicked, this,
            [this, address] { context_.services.openUrl(QUrl(address)); });
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    layout->addStretch(1);
    return row;
}

QWidget* ConnectionEditor::buttons() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    QCheckBox* active = makeSwitch(connection_.enabled);
    active->setAccessibleName(IntegrationsPaneText::tr("Active"));
    connect(active, &QCheckBox::toggled, this, [this](bool on) {
        connection_.enabled = on;
        if (store_.connection(connection_.id))
            store_.updateConnection(connection_);
    });
    layout->addWidget(active);
    layout->addWidget(new QLabel(IntegrationsPaneText::tr("Active")));
    layout->addStretch(1);
    auto* remove = new QPushButton(IntegrationsPaneText::tr("Remove"));
    remove->setAccessibleName(IntegrationsPaneText::tr("Remove"));
    connect(remove, &QPushButton::clicked, this, &ConnectionEditor::remove);
    layout->addWidget(remove);
    if (context_.services.testConnection) {
        test_ = new QPushButton(IntegrationsPaneText::tr("Test"));
        test_->setAccessibleName(IntegrationsPaneText::tr("Test"));
        connect(test_, &QPushButton::clicked, this, &ConnectionEditor::runTest);
        layout->addWidget(test_);
    }
    save_ = new QPushButton;
    save_->setDefault(true);
    connect(save_, &QPushButton::clicked, this, &ConnectionEditor::save);
    layout->addWidget(save_);
    return row;
}

QString ConnectionEditor::typedKey() const {
    return key_ ? key_->text() : QString();
}

bool ConnectionEditor::canSave() const {
    if (saving_)
        return false;
    const QString extra = extra_ ? trimmedOfSpaces(extra_->text()) : QString();
    const QString key = trimmedOfSpaces(typedKey());
    const bool ready = store_.isReady(connection_);
    if (connection_.provider == QLatin1String("github") || (meta_ && meta_->keyless))
        return !extra.isEmpty();
    if (meta_ && !meta_->extraLabel.isEmpty() && !meta_->extraOptional)
        return !extra.isEmpty() && (!key.isEmpty() || ready);
    return !key.isEmpty() || (ready && typedKey().isEmpty());
}

void ConnectionEditor::updateSaveButton() {
    // "&" would mark a mnemonic on a button.
    const QString text = store_.isReady(connection_) ? IntegrationsPaneText::tr("Save changes")
                                                     : IntegrationsPaneText::tr("Save & connect");
    save_->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // Room on both sides of the longer of its two texts, which the style leaves tight.
    save_->setMinimumWidth(save_->fontMetrics().horizontalAdvance(text) + 28);
    save_->setAccessibleName(IntegrationsPaneText::tr("Save"));
    save_->setEnabled(canSave());
    if (test_)
        test_->setEnabled(canTest());
}

bool ConnectionEditor::canTest() const {
    if (testing_)
        return false;
    const bool needsParameter = connection_.provider == QLatin1String("github") ||
                                (meta_ && !meta_->extraLabel.isEmpty() && !meta_->extraOptional);
    if (needsParameter && trimmedOfSpaces(extra_->text()).isEmpty())
        return false;
    const bool needsKey = takesKey(connection_.provider);
    return !needsKey || !trimmedOfSpaces(typedKey()).isEmpty() || store_.hasSecret(connection_.id);
}

// The fetch runs on a pool thread with a copy of the edits; its answer comes
// back through the main loop to the editor, if it is still open.
void ConnectionEditor::runTest() {
    if (!canTest())
        return;
    if (const std::optional<QString> refusal = parameterRefusal()) {
        showProblem(problem_, *refusal);
        return;
    }
    IntegrationConnection edited = connection_;
    if (extra_)
        edited.extra = extra_->text().trimmed();
    testing_ = true;
    updateSaveButton();
    showProblem(problem_, {});
    showStatus(IntegrationsPaneText::tr("Testing\u2026"), StatusLook::plain);
    QPointer<ConnectionEditor> self(this);
    QThreadPool::globalInstance()->start(
        [self, test = context_.services.testConnection, edited, key = typedKey()] {
            const std::optional<QString> error = test(edited, key);
            QMetaObject::invokeMethod(
                qApp,
                [self, error] {
                    if (self)
                        self->showTestResult(error);
                },
                Qt::QueuedConnection);
        });
}

void ConnectionEditor::showTestResult(const std::optional<QString>& error) {
    testing_ = false;
    updateSaveButton();
    if (error) {
        refreshStatus();
        // The last fetch may have failed the same way: said once.
        if (status_->text() == *error)
            showStatus({}, StatusLook::plain);
        showProblem(problem_, *error);
        return;
    }
    showStatus(IntegrationsPaneText::tr("Test passed \u2014 the service answered"),
               StatusLook::passed);
}

void ConnectionEditor::showKeyState() {
    if (!key_)
        return;
    const bool stored = store_.hasSecret(connection_.id);
    key_->setPlaceholderText(
        stored ? IntegrationsPaneText::tr("A key is stored \u2014 leave empty to keep it")
               : secretPlaceholder(connection_.provider));
    key_->setAccessibleDescription(stored ? IntegrationsPaneText::tr("A key is stored")
                                          : IntegrationsPaneText::tr("No key stored"));
}

std::optional<QString> ConnectionEditor::parameterRefusal() const {
    if (!extra_)
        return std::nullopt;
    const QString value = extra_->text().trimmed();
    if (value.isEmpty())
        return std::nullopt;
    if (const std::optional<QString> expected = parameterProblem(connection_.provider, value))
        return IntegrationsPaneText::tr("This needs to be %1; \u201c%2\u201d is not.")
            .arg(*expected, value);
    return std::nullopt;
}

void ConnectionEditor::refreshStatus() {
    if (savedFlash_) {
        showStatus(IntegrationsPaneText::tr("Saved \u2014 now on your wallpaper"),
                   StatusLook::passed);
        return;
    }
    const std::optional<ConnectionStatus> status =
        connectionStatus(connection_, context_.state, framing::numberStyle(context_.prefs));
    showStatus(status ? status->text : QString(),
               status && status->isError ? StatusLook::error : StatusLook::plain);
}

QWidget* ConnectionEditor::statusRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    statusMark_ = new QLabel;
    statusMark_->setPixmap(
        symbolIcon(QStringLiteral("checkmark.circle.fill"), kPassedColor).pixmap(QSize(14, 14)));
    layout->addWidget(statusMark_, 0, Qt::AlignVCenter);
    status_ = secondaryLabel({}, 11, QFont::Normal);
    status_->setObjectName(QStringLiteral("connectionStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    layout->addWidget(status_, 1);
    statusRow_ = row;
    return row;
}

void ConnectionEditor::showStatus(const QString& text, StatusLook look) {
    status_->setText(text);
    status_->setStyleSheet(look == StatusLook::error ? QStringLiteral("color: #d93025;")
                                                     : QString());
    status_->setVisible(!text.isEmpty());
    statusMark_->setVisible(look == StatusLook::passed);
    statusRow_->setVisible(!text.isEmpty());
}

void ConnectionEditor::save() {
    if (!canSave())
        return;
    if (const std::optional<QString> refusal = parameterRefusal()) {
        showProblem(problem_, *refusal);
        return;
    }
    const bool wasReady = store_.isReady(connection_);
    connection_.name = name_->text().trimmed();
    if (extra_)
        connection_.extra = extra_->text().trimmed();
    store_.updateConnection(connection_);
    const bool keyless =
        connection_.provider == QLatin1String("github") || (meta_ && meta_->keyless);
    if (keyless)
        store_.markReady(connection_.id);
    const QString key = typedKey();
    if (trimmedOfSpaces(key).isEmpty()) {
        finishSave(wasReady, std::nullopt);
        return;
    }
    saving_ = true;
    updateSaveButton();
    QPointer<ConnectionEditor> self(this);
    store_.setSecret(connection_.id, key, [self, wasReady](const std::optional<KeychainError>& e) {
        if (!self)
            return;
        self->saving_ = false;
        self->finishSave(wasReady, e ? std::optional<QString>(e->message) : std::nullopt);
    });
}

void ConnectionEditor::finishSave(bool wasReady, const std::optional<QString>& keyringError) {
    if (keyringError) {
        showProblem(problem_, *keyringError);
        updateSaveButton();
        return;
    }
    if (key_)
        key_->clear();
    // What was typed is applied: nothing is left to keep as a draft.
    for (QLineEdit* edit : {name_, extra_, key_})
        if (edit)
            edit->setModified(false);
    if (!wasReady && store_.isReady(connection_))
        placeWidgetOnFirstSave();
    showKeyState();
    savedFlash_ = true;
    refreshStatus();
    updateSaveButton();
    QTimer::singleShot(kSavedFlashMs, this, [this] {
        savedFlash_ = false;
        refreshStatus();
    });
}

void ConnectionEditor::placeWidgetOnFirstSave() {
    const std::optional<WidgetKind> kind = providerWidgetKind(connection_.provider);
    if (!kind)
        return;
    PreferencesStore& prefs = context_.prefs;
    if (!prefs.placements().count(rawValue(*kind)))
        prefs.set(*kind, WidgetPlacement::always);
    if (*kind == WidgetKind::rss && !prefs.sizes().count(rawValue(*kind)))
        prefs.setSize(*kind, WidgetSizeOption::small);
}

void ConnectionEditor::remove() {
    const QString provider = connection_.provider;
    store_.deleteConnection(connection_.id);
    emit removed(provider);
}

}  // namespace tesk
