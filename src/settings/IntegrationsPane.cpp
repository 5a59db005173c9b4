/*
 * Shows the Integrations settings as one of five pages: the catalogue, a provider's account list,
 * one connection's editor, the quote page and a custom API editor. view_ together with provider_,
 * connection_ and custom_ names the current page, and every show* call sets them and then calls
 * rebuild. rebuild swaps the single content_ widget for a freshly built page. When
 * IntegrationsStore or AppState changes, refresh first tries a lighter update that leaves an open
 * editor's typing in place, and rebuilds only when none applies. Selection exposes the same four
 * values, so a caller can read the current page and restore it later.
 */
#include "settings/IntegrationsPane.h"

#include "integrations/IntegrationsStore.h"
#include "model/AppState.h"
#include "model/NotificationBus.h"
#include "settings/ConnectionEditor.h"
#include "settings/CountdownsCard.h"
#include "settings/CustomAPIEditor.h"
#include "settings/FieldDrafts.h"
#include "settings/IntegrationCatalogue.h"
#include "settings/NumberFormatCard.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsStyle.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

namespace tesk {

namespace {

// With three columns, seven cards fill rows 0 to 2, and the third row holds one card.
constexpr int kCardColumns = 3;

// Plain text, so names and quotes coming from accounts or services are never read as rich text.
// The label ignores the mouse, so a click on it reaches the card or button underneath.
QLabel* plainLabel(const QString& text, qreal points, QFont::Weight weight) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(roundedFont(points, weight));
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The outline of a card that adds something.
void paintDashedCard(QWidget* card, const QColor& color) {
    // For the add card only; ordinary cards are filled instead.
    QPainter painter(card);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.2, Qt::DashLine);
    painter.setPen(pen);
    // Insetting by half the 1.2 pen width keeps the whole stroke inside the widget, so the dashes
    // are not clipped at the edges.
    painter.drawRoundedRect(QRectF(card->rect()).adjusted(0.6, 0.6, -0.6, -0.6), 12, 12);
}

// A catalogue card: symbol, name, blurb and, when there is one, the status;
// the whole card is the button.
class IntegrationCard : public QAbstractButton {
public:
    // `noKey` adds the "No API key needed" badge. `isAdd` switches the painting to the dashed
    // outline. An empty `status` adds no status line.
    IntegrationCard(const ProviderCard& card, const QString& status, bool noKey, bool isAdd = false)
        : isAdd_(isAdd) {
        setAccessibleName(card.name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The cards of a row stand as tall as the tallest.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Every child label is made transparent to the mouse, so presses anywhere on the card land
        // on the button itself.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->setSpacing(3);
        auto* icon = new QLabel;
        icon->setPixmap(
            symbolIcon(card.icon, palette().color(QPalette::WindowText)).pixmap(QSize(20, 20)));
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(icon);
        layout->addWidget(plainLabel(card.name, 13, QFont::Medium));
        QLabel* blurb = secondaryLabel(card.blurb, 11);
        blurb->setAttribute(Qt::WA_TransparentForMouseEvents);
        blurb->setWordWrap(true);
        layout->addWidget(blurb);
        if (noKey)
            layout->addWidget(noKeyBadge());
        // The status is added left-aligned, so it keeps its natural width instead of stretching
        // across the card.
        if (!status.isEmpty()) {
            QLabel* line = tagLabel(status);
            line->setObjectName(QStringLiteral("cardStatus"));
            line->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(line, 0, Qt::AlignLeft);
        }
        layout->addStretch(1);
    }
    // The hint comes from the layout, so the card is as big as its icon, labels, badge and status
    // need.
    QSize sizeHint() const override { return layout()->sizeHint(); }

private:
    QWidget* noKeyBadge() const {
        auto* badge = new QWidget;
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new QHBoxLayout(badge);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        QLabel* text =
            secondaryLabel(IntegrationsPaneText::tr("No API key needed"), 10, QFont::Normal);
        auto* seal = new QLabel;
        seal->setPixmap(symbolIcon(QStringLiteral("checkmark.seal"),
                                   text->palette().color(QPalette::WindowText))
                            .pixmap(QSize(12, 12)));
        row->addWidget(seal);
        row->addWidget(text, 1);
        return badge;
    }

protected:
    // QAbstractButton draws nothing on its own, so this override is the card's whole look. Hover
    // and keyboard focus raise the fill from 0.05 to 0.08. The add card multiplies that by four,
    // giving 0.2 or 0.32 for its outline colour.
    void paintEvent(QPaintEvent*) override {
        const qreal alpha = underMouse() || hasFocus() ? 0.08 : 0.05;
        if (isAdd_)
            paintDashedCard(this, faintFill(palette(), alpha * 4));
        else
            fillRounded(this, 12, faintFill(palette(), alpha));
    }

private:
    bool isAdd_;
};

// The quote's text and author are both shown as plain text.
QWidget* quotePreview(const QuoteInfo& quote) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("quotePreview"));
    QLabel* text = plainLabel(QStringLiteral("\u201c") + quote.text + QStringLiteral("\u201d"), 13,
                              QFont::Normal);
    card->content()->addWidget(text);
    QLabel* author = secondaryLabel(QStringLiteral("- ") + quote.author, 11, QFont::Normal);
    author->setTextFormat(Qt::PlainText);
    card->content()->addWidget(author);
    return card;
}

// Puts the group title and subtitle above a grid of `cards`, three per row. Index i goes to row i
// / 3 and column i % 3.
QWidget* groupSection(const IntegrationGroup& group, const std::vector<QWidget*>& cards) {
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(plainLabel(group.title, 14, QFont::DemiBold));
    layout->addWidget(secondaryLabel(group.subtitle, 11));
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    const int count = static_cast<int>(cards.size());
    for (int i = 0; i < count; ++i)
        grid->addWidget(cards[i], i / kCardColumns, i % kCardColumns);
    // Empty cells of the last row keep their share, so that every group's
    // cards line up in the same columns.
    for (int i = count; i % kCardColumns != 0; ++i)
        grid->addWidget(new QWidget, i / kCardColumns, i % kCardColumns);
    // Equal stretch makes all three columns the same width in every group.
    for (int column = 0; column < kCardColumns; ++column)
        grid->setColumnStretch(column, 1);
    layout->addLayout(grid);
    return section;
}

}  // namespace

// Connecting to IntegrationsStore::changed before the first rebuild means any change to
// connections reaches refresh.
IntegrationsPane::IntegrationsPane(SettingsContext& context, IntegrationsStore& store,
                                   QWidget* parent)
    : QWidget(parent), context_(context), store_(store) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&store_, &IntegrationsStore::changed, this, &IntegrationsPane::refresh);
    // The catalogue shows nothing of the published records.
    connect(&context_.state, &AppState::changed, this, [this](AppState::Field field) {
        // The account list and the connection editor show published figures, so any field change
        // refreshes them. The quote page and the custom editor react only to their own field.
        if (view_ == View::connection || view_ == View::provider ||
            (view_ == View::quote && field == AppState::Field::quote) ||
            (view_ == View::custom && field == AppState::Field::customResults))
            refresh();
    });
    FieldDrafts::setScope(*this, QStringLiteral("integrations"));
    // Builds whatever page view_ names at construction.
    rebuild();
}

IntegrationsPane::Selection IntegrationsPane::selection() const {
    return {view_, provider_, connection_, custom_};
}

// When the selection already matches, nothing is rebuilt, so the current page and anything typed
// in it stay as they are.
void IntegrationsPane::select(const Selection& selection) {
    if (view_ == selection.view && provider_ == selection.provider &&
        connection_ == selection.connection && custom_ == selection.custom)
        return;
    view_ = selection.view;
    provider_ = selection.provider;
    connection_ = selection.connection;
    custom_ = selection.custom;
    rebuild();
}

// provider_, connection_ and custom_ are kept, and only the view changes.
void IntegrationsPane::showCatalogue() {
    view_ = View::catalogue;
    rebuild();
}

void IntegrationsPane::showProvider(const QString& provider) {
    view_ = View::provider;
    provider_ = provider;
    rebuild();
}

void IntegrationsPane::showConnection(const QUuid& id) {
    view_ = View::connection;
    connection_ = id;
    rebuild();
}

void IntegrationsPane::showQuote() {
    view_ = View::quote;
    rebuild();
}

void IntegrationsPane::showCustomAPI(const QUuid& id) {
    view_ = View::custom;
    custom_ = id;
    rebuild();
}

// A fresh id matches no stored endpoint, so customEditor starts from a default CustomAPIConfig
// carrying that id.
void IntegrationsPane::showNewCustomAPI() {
    showCustomAPI(QUuid::createUuid());
}

// Each light path needs the widget it updates to still exist. Its pointer is cleared in rebuild
// and set only while its page is shown.
void IntegrationsPane::refresh() {
    // In the catalogue, only the cards are replaced; the header and the number-format card stay as
    // they are.
    if (view_ == View::catalogue && groups_) {
        fillGroups();
        return;
    }
    // For a custom endpoint, only the last fetch is shown anew.
    if (view_ == View::custom && customEditor_) {
        customEditor_->refreshLastFetch();
        return;
    }
    // An open editor keeps what is typed in it; only its status changes,
    // unless its connection went away.
    if (view_ == View::connection && editor_ && store_.connection(connection_)) {
        editor_->refreshStatus();
        return;
    }
    rebuild();
}

// Everything about the page is rebuilt from view_ and the three ids. Any unsaved input on the old
// page goes with it, except what the editors themselves keep elsewhere.
void IntegrationsPane::rebuild() {
    if (content_) {
        // Out of the pane at once; deleted later, as the click that
        // replaced it may still be on its way out of one of its buttons.
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    // These pointed into the old page. They are set again only by the builder of the page that
    // owns them, so refresh never reaches a widget that is about to be deleted.
    editor_ = nullptr;
    groups_ = nullptr;
    customEditor_ = nullptr;
    switch (view_) {
        case View::catalogue:
            content_ = catalogue();
            break;
        case View::provider:
            content_ = accountList();
            break;
        case View::connection:
            content_ = connectionEditor();
            break;
        case View::quote:
            content_ = quoteEditor();
            break;
        case View::custom:
            content_ = customEditor();
            break;
    }
    // The pane's layout only ever holds the current page.
    layout()->addWidget(content_);
}

// groups_ is its own container, so fillGroups can later replace just the provider sections inside
// it.
QWidget* IntegrationsPane::catalogue() {
    QBoxLayout* layout = nullptr;
    QWidget* stack = paneStack(layout);
    layout->addWidget(paneHeader(
        IntegrationsPaneText::tr("Integrations"),
        IntegrationsPaneText::tr("Connect with your own API keys. Tesk calls each service "
                                 "directly from your computer \u2014 no middleman.")));
    layout->addWidget(settingCard(
        QStringLiteral("lock.keyhole"),
        IntegrationsPaneText::tr("API keys live in your desktop's keyring"),
        IntegrationsPaneText::tr(
            "The keyring may ask for your login password when you save a key or when Tesk reads "
            "one. Tesk only touches its own keyring entries \u2014 never passwords or secrets "
            "from other apps."),
        nullptr));
    layout->addWidget(new NumberFormatCard(context_.prefs));
    groups_ = new QWidget;
    auto* groupsLayout = new QVBoxLayout(groups_);
    groupsLayout->setContentsMargins(0, 0, 0, 0);
    groupsLayout->setSpacing(layout->spacing());
    fillGroups();
    layout->addWidget(groups_);
    layout->addWidget(eventsSection());
    return stack;
}

// Empties groups_ and fills it again from integrationGroups and the current store. The catalogue
// calls it once while building, and refresh calls it on every store change.
void IntegrationsPane::fillGroups() {
    QLayout* layout = groups_->layout();
    // takeAt hands each layout item over to the caller, which is why the item is deleted here
    // while its widget is hidden and deleted later.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* section = item->widget()) {
            section->hide();
            section->deleteLater();
        }
        delete item;
    }
    // Cards follow the order of the ids in each group. The custom API cards and the add card go
    // after the last provider of the group that asks for them.
    for (const IntegrationGroup& group : integrationGroups()) {
        std::vector<QWidget*> cards;
        for (const QString& id : group.ids)
            cards.push_back(providerCardButton(id));
        if (group.developer)
            addCustomCards(cards);
        layout->addWidget(groupSection(group, cards));
    }
}

// The countdown card is given a callback instead of a time, so it can ask AppState for the current
// time whenever it needs it.
QWidget* IntegrationsPane::eventsSection() {
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(plainLabel(IntegrationsPaneText::tr("Events"), 14, QFont::DemiBold));
    layout->addWidget(secondaryLabel(
        IntegrationsPaneText::tr("Countdowns to launches, birthdays, and deadlines"), 11));
    layout->addSpacing(4);
    layout->addWidget(
        new EventCountdownsCard(context_.prefs, [&state = context_.state] { return state.now(); }));
    return section;
}

// The quote card reads "Connected" while the quote is switched on. Any other card counts only the
// connections the store calls ready. For example, three accounts of which two are ready give "2
// connected", and none ready gives no status at all.
QWidget* IntegrationsPane::providerCardButton(const QString& id) {
    const ProviderCard card = providerCard(id);
    QString status;
    bool noKey = false;
    if (id == QLatin1String("quote")) {
        status = store_.quoteEnabled() ? IntegrationsPaneText::tr("Connected") : QString();
    } else {
        int ready = 0;
        for (const IntegrationConnection& c : store_.connections(id))
            ready += store_.isReady(c) ? 1 : 0;
        status = ready > 0 ? IntegrationsPaneText::tr("%1 connected").arg(ready) : QString();
        const std::optional<ProviderMeta> meta = providerMeta(id);
        noKey = meta && meta->keyless;
    }
    auto* button = new IntegrationCard(card, status, noKey);
    button->setObjectName(QStringLiteral("providerCard.") + id);
    // The id is captured by value, because the card outlives this call.
    connect(button, &QAbstractButton::clicked, this, [this, id] {
        if (id == QLatin1String("quote"))
            showQuote();
        else
            showProvider(id);
    });
    return button;
}

// Makes a page whose first row is a flat back button running `back`. The page's layout is handed
// back through `layout`, so the caller can keep adding to it.
QWidget* IntegrationsPane::pageWithBack(QBoxLayout*& layout, const QString& text,
                                        const std::function<void()>& back) {
    QWidget* stack = paneStack(layout);
    auto* button = new QPushButton(
        symbolIcon(QStringLiteral("chevron.left"), palette().color(QPalette::WindowText)), text);
    button->setFlat(true);
    button->setAccessibleName(text);
    connect(button, &QPushButton::clicked, this, back);
    layout->addWidget(button, 0, Qt::AlignLeft);
    return stack;
}

// Lists the accounts of provider_ from the store, each with its active or paused state and its
// status line, and ends with a button that adds one more.
QWidget* IntegrationsPane::accountList() {
    QBoxLayout* layout = nullptr;
    QWidget* stack = pageWithBack(layout, IntegrationsPaneText::tr("All integrations"),
                                  [this] { showCatalogue(); });
    const ProviderCard card = providerCard(provider_);
    layout->addWidget(paneHeader(card.name, card.subtitle));
    const std::vector<IntegrationConnection> accounts = store_.connections(provider_);
    if (accounts.empty())
        layout->addWidget(secondaryLabel(
            IntegrationsPaneText::tr("No accounts yet. Add one to connect %1.").arg(card.name), 12,
            QFont::Normal));
    const framing::NumberStyle style = framing::numberStyle(context_.prefs);
    for (const IntegrationConnection& account : accounts) {
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("account"));
        row->setAccessibleName(account.name);
        row->setFlat(true);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(12, 8, 12, 8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        rowLayout->addLayout(texts, 1);
        texts->addWidget(plainLabel(account.name + QStringLiteral("  \u00b7  ") +
                                        (account.enabled ? IntegrationsPaneText::tr("Active")
                                                         : IntegrationsPaneText::tr("Paused")),
                                    13, QFont::Medium));
        // When there is no status, the row shows only the name line.
        if (const auto status = connectionStatus(account, context_.state, style)) {
            QLabel* line = secondaryLabel(status->text, 11, QFont::Normal);
            line->setObjectName(QStringLiteral("accountStatus"));
            line->setTextFormat(Qt::PlainText);
            line->setAttribute(Qt::WA_TransparentForMouseEvents);
            if (status->isError)
                line->setStyleSheet(QStringLiteral("color: #d93025;"));
            texts->addWidget(line);
        }
        auto* chevron = new QLabel;
        chevron->setPixmap(
            symbolIcon(QStringLiteral("chevron.right"), palette().color(QPalette::WindowText))
                .pixmap(QSize(14, 14)));
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        rowLayout->addWidget(chevron, 0, Qt::AlignVCenter);
        // The button's minimum height is raised to what its inner layout needs, so the name and
        // status lines are not cut off.
        row->setMinimumHeight(rowLayout->sizeHint().height());
        const QUuid id = account.id;
        connect(row, &QPushButton::clicked, this, [this, id] { showConnection(id); });
        layout->addWidget(row);
    }
    auto* add = new QPushButton(
        symbolIcon(QStringLiteral("plus.circle"), palette().color(QPalette::WindowText)),
        IntegrationsPaneText::tr("Add another account"));
    add->setAccessibleName(IntegrationsPaneText::tr("Add another account"));
    // The new connection starts with an empty name, and its editor opens at once on the id the
    // store returns.
    connect(add, &QPushButton::clicked, this, [this] {
        showConnection(store_.addConnection(provider_, QString(), std::nullopt).id);
    });
    layout->addWidget(add, 0, Qt::AlignLeft);
    return stack;
}

// connection_ may point at an account that has since been deleted. In that case a page with only a
// back link and a note is shown instead of an editor.
QWidget* IntegrationsPane::connectionEditor() {
    const std::optional<IntegrationConnection> connection = store_.connection(connection_);
    if (!connection) {
        QBoxLayout* layout = nullptr;
        QWidget* stack = pageWithBack(layout, IntegrationsPaneText::tr("All integrations"),
                                      [this] { showCatalogue(); });
        layout->addWidget(secondaryLabel(IntegrationsPaneText::tr("This account was removed."), 12,
                                         QFont::Normal));
        return stack;
    }
    QBoxLayout* layout = nullptr;
    const QString provider = connection->provider;
    QWidget* box =
        pageWithBack(layout, providerTitle(provider), [this, provider] { showProvider(provider); });
    editor_ = new ConnectionEditor(context_, store_, *connection);
    // The queued connection lets showProvider, and the rebuild that drops this editor, run only
    // after the editor's removal signal has returned. The signal's argument is passed straight on
    // to showProvider.
    connect(editor_, &ConnectionEditor::removed, this, &IntegrationsPane::showProvider,
            Qt::QueuedConnection);
    layout->addWidget(editor_);
    return box;
}

QWidget* IntegrationsPane::quoteEditor() {
    QBoxLayout* layout = nullptr;
    QWidget* stack = pageWithBack(layout, IntegrationsPaneText::tr("All integrations"),
                                  [this] { showCatalogue(); });
    layout->addWidget(paneHeader(
        IntegrationsPaneText::tr("Quote of the Day"),
        IntegrationsPaneText::tr("A short quote from a public quote service, new each day. "
                                 "No account or key needed.")));
    QCheckBox* toggle = makeSwitch(store_.quoteEnabled());
    connect(toggle, &QCheckBox::toggled, this, [this](bool on) { store_.setQuoteEnabled(on); });
    layout->addWidget(settingCard(QStringLiteral("quote.bubble"),
                                  IntegrationsPaneText::tr("Show quote of the day"), {}, toggle));
    // The preview appears only once AppState holds a quote.
    if (const std::optional<QuoteInfo>& quote = context_.state.quote())
        layout->addWidget(quotePreview(*quote));
    return stack;
}

// Adds one card for each stored custom endpoint, then the dashed add card. Each endpoint card
// always reads "Connected".
void IntegrationsPane::addCustomCards(std::vector<QWidget*>& cards) {
    for (const CustomAPIConfig& endpoint : store_.customAPIs()) {
        const QString name =
            endpoint.name.isEmpty() ? IntegrationsPaneText::tr("Custom API") : endpoint.name;
        // The blurb is the URL's host. When the URL has none, for example because it does not
        // parse, the whole URL string is shown instead.
        const QString host = QUrl(endpoint.urlString).host();
        auto* card = new IntegrationCard({name,
                                          QStringLiteral("puzzlepiece.extension"),
                                          host.isEmpty() ? endpoint.urlString : host,
                                          {}},
                                         IntegrationsPaneText::tr("Connected"), false);
        card->setObjectName(QStringLiteral("customCard"));
        const QUuid id = endpoint.id;
        connect(card, &QAbstractButton::clicked, this, [this, id] { showCustomAPI(id); });
        cards.push_back(card);
    }
    auto* add = new IntegrationCard({IntegrationsPaneText::tr("Add custom API"),
                                     QStringLiteral("plus.circle"),
                                     IntegrationsPaneText::tr("Any endpoint + JSON path"),
                                     {}},
                                    {}, false, true);
    add->setObjectName(QStringLiteral("addCustomCard"));
    connect(add, &QAbstractButton::clicked, this, &IntegrationsPane::showNewCustomAPI);
    cards.push_back(add);
}

// The editor gets the stored config whose id is custom_, or a default config carrying only that id
// when no stored endpoint has it.
QWidget* IntegrationsPane::customEditor() {
    QBoxLayout* layout = nullptr;
    const QUuid id = custom_;
    QWidget* stack = pageWithBack(layout, IntegrationsPaneText::tr("All integrations"), [this, id] {
        // Going back drops the edits; closing the window keeps them.
        context_.endpointDrafts->forget(id);
        showCatalogue();
    });
    CustomAPIConfig config;
    config.id = id;
    for (const CustomAPIConfig& stored : store_.customAPIs())
        if (stored.id == id)
            config = stored;
    // Its done signal is queued, so the catalogue replaces the editor only after that signal has
    // returned.
    customEditor_ = new CustomAPIEditor(context_, store_, config);
    connect(customEditor_, &CustomAPIEditor::done, this, &IntegrationsPane::showCatalogue,
            Qt::QueuedConnection);
    layout->addWidget(customEditor_);
    return stack;
}

// Without an IntegrationsStore in the context, the pane is replaced by a static page that only
// says connections are unavailable.
QWidget* makeIntegrationsPane(SettingsContext& context) {
    if (context.integrations)
        return new IntegrationsPane(context, *context.integrations);
    QBoxLayout* layout = nullptr;
    QWidget* stack = paneStack(layout);
    layout->addWidget(
        paneHeader(IntegrationsPaneText::tr("Integrations"),
                   IntegrationsPaneText::tr("Connections are not available in this run.")));
    return stack;
}

}  // namespace tesk
