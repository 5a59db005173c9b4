#include "settings/CustomAPIEditor.h"

#include "integrations/CurlCommand.h"
#include "integrations/CustomAPIDraft.h"
#include "integrations/IntegrationsStore.h"
#include "model/AppState.h"
#include "model/WidgetKind.h"
#include "preferences/PreferencesStore.h"
#include "settings/EndpointDrafts.h"
#include "settings/FieldDrafts.h"
#include "settings/IntegrationCatalogue.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsStyle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QThreadPool>
#include <QToolButton>
#include <algorithm>

namespace tesk {

namespace {

constexpr int kLeavesHeight = 240;

QLabel* sectionTitle(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(roundedFont(12, QFont::Medium));
    return label;
}

QLineEdit* textField(const QString& accessibleName, const QString& placeholder,
                     const QString& text) {
    auto* edit = new QLineEdit(text);
    edit->setAccessibleName(accessibleName);
    edit->setPlaceholderText(placeholder);
    return edit;
}

QWidget* column(QBoxLayout*& layout) {
    auto* box = new QWidget;
    layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return box;
}

// A list under a section title; its rows are drawn into the box returned.
QWidget* titledList(QBoxLayout* layout, const QString& title) {
    layout->addWidget(sectionTitle(title));
    QBoxLayout* rows = nullptr;
    QWidget* list = column(rows);
    layout->addWidget(list);
    return list;
}

// A new row at the end of `list`.
QBoxLayout* listRow(QWidget* list) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    list->layout()->addWidget(row);
    return layout;
}

QPushButton* textButton(const QString& symbol, const QString& text, const QWidget* owner) {
    auto* button = new QPushButton(text);
    if (!symbol.isEmpty())
        button->setIcon(symbolIcon(symbol, owner->palette().color(QPalette::ButtonText)));
    button->setAccessibleName(text);
    return button;
}

// A line of text that may be long and unbroken (an address, a path): wrapped
// anywhere rather than widening the pane.
QLabel* wrappingLabel(const QString& text, qreal points) {
    QLabel* label = secondaryLabel(text, points, QFont::Normal);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

}  // namespace

CustomAPIEditor::CustomAPIEditor(SettingsContext& context, IntegrationsStore& store,
                                 const CustomAPIConfig& config, QWidget* parent)
    : QWidget(parent),
      context_(context),
      store_(store),
      drafts_(*context.endpointDrafts),
      config_(config) {
    std::optional<EndpointDrafts::Draft> draft = drafts_.draft(config.id);
    if (draft)
        config_ = draft->config;
    // What is typed here is kept in the endpoint drafts, header values too;
    // the window's drafts of single fields leave it alone.
    FieldDrafts::keepOut(*this);

    QBoxLayout* layout = nullptr;
    auto* stack = paneStack(layout);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(stack);
    const QString title = isNew()                 ? IntegrationsPaneText::tr("Add Custom API")
                          : config.name.isEmpty() ? IntegrationsPaneText::tr("Custom API")
                                                  : config.name;
    layout->addWidget(paneHeader(
        title, IntegrationsPaneText::tr("Point Tesk at any GET endpoint, run a test call, "
                                        "then pick the values to show.")));

    name_ = textField(IntegrationsPaneText::tr("Endpoint name"),
                      IntegrationsPaneText::tr("e.g. Signups"), config_.name);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        config_.name = text;
        edited();
    });
    layout->addWidget(sectionTitle(IntegrationsPaneText::tr("Name")));
    layout->addWidget(name_);
    lastFetch_ = problemLabel();
    lastFetch_->setObjectName(QStringLiteral("lastFetch"));
    layout->addWidget(lastFetch_);

    url_ = textField(IntegrationsPaneText::tr("API Endpoint"),
                     QStringLiteral("https://api.example.com/v1/stats"), config_.urlString);
    connect(url_, &QLineEdit::textEdited, this, [this](const QString& text) {
        config_.urlString = text.trimmed();
        edited();
    });
    layout->addWidget(sectionTitle(IntegrationsPaneText::tr("API Endpoint")));
    layout->addWidget(url_);
    addCurlImport(layout);
    addHeaders(layout);
    addTestCall(layout);
    addFields(layout);
    problem_ = problemLabel();
    problem_->setObjectName(QStringLiteral("editorProblem"));
    layout->addWidget(problem_);
    layout->addWidget(buttons());
    saveHint_ = secondaryLabel({}, 11, QFont::Normal);
    saveHint_->setObjectName(QStringLiteral("saveHint"));
    saveHint_->setAlignment(Qt::AlignRight);
    layout->addWidget(saveHint_);
    if (draft && !draft->curlText.isEmpty()) {
        curlText_->setPlainText(draft->curlText);
        curlPanel_->show();
    }
    connect(curlText_, &QPlainTextEdit::textChanged, this, &CustomAPIEditor::edited);
    refreshLastFetch();
    updateButtons();
}

bool CustomAPIEditor::isNew() const {
    const std::vector<CustomAPIConfig> stored = store_.customAPIs();
    return std::none_of(stored.begin(), stored.end(),
                        [this](const CustomAPIConfig& c) { return c.id == config_.id; });
}

void CustomAPIEditor::refreshLastFetch() {
    QString error;
    for (const CustomAPIResult& result : context_.state.customResults())
        if (result.id == config_.id && result.error)
            error = IntegrationsPaneText::tr("Last fetch: %1").arg(*result.error);
    showProblem(lastFetch_, error);
}

void CustomAPIEditor::addCurlImport(QBoxLayout* layout) {
    QPushButton* open = textButton(QStringLiteral("chevron.left.forwardslash.chevron.right"),
                                   IntegrationsPaneText::tr("Import from cURL"), this);
    layout->addWidget(open, 0, Qt::AlignLeft);
    QBoxLayout* panel = nullptr;
    curlPanel_ = column(panel);
    panel->setContentsMargins(kRowIndent, 0, 0, 0);
    panel->addWidget(
        secondaryLabel(IntegrationsPaneText::tr(
                           "Paste a cURL command and Tesk pulls out the endpoint and headers."),
                       11, QFont::Normal));
    curlText_ = new QPlainTextEdit;
    curlText_->setAccessibleName(IntegrationsPaneText::tr("cURL command"));
    curlText_->setPlaceholderText(
        QStringLiteral("curl -H 'Authorization: Bearer \u2026' https://api.example.com/v1/stats"));
    curlText_->setTabChangesFocus(true);
    curlText_->setFixedHeight(curlText_->fontMetrics().lineSpacing() * 4 + 12);
    panel->addWidget(curlText_);
    curlError_ = problemLabel();
    curlError_->setObjectName(QStringLiteral("curlError"));
    panel->addWidget(curlError_);
    QPushButton* import = textButton({}, IntegrationsPaneText::tr("Import"), this);
    connect(import, &QPushButton::clicked, this, &CustomAPIEditor::importCurl);
    panel->addWidget(import, 0, Qt::AlignLeft);
    curlPanel_->hide();
    connect(open, &QPushButton::clicked, this,
            [this] { curlPanel_->setVisible(!curlPanel_->isVisible()); });
    layout->addWidget(curlPanel_);
}

void CustomAPIEditor::importCurl() {
    const CurlImport import = CustomAPIService::parseCurl(curlText_->toPlainText());
    if (import.error) {
        showProblem(curlError_, *import.error);
        return;
    }
    applyCurlImport(config_, import);
    url_->setText(config_.urlString);
    showHeaderRows();
    curlText_->clear();
    showProblem(curlError_, {});
    curlPanel_->hide();
    edited();
}

void CustomAPIEditor::addHeaders(QBoxLayout* layout) {
    headerRows_ = titledList(layout, IntegrationsPaneText::tr("Headers (optional)"));
    headerProblem_ = problemLabel();
    headerProblem_->setObjectName(QStringLiteral("headerProblem"));
    layout->addWidget(headerProblem_);
    QPushButton* add =
        textButton(QStringLiteral("plus.circle"), IntegrationsPaneText::tr("Add header"), this);
    connect(add, &QPushButton::clicked, this, [this] {
        config_.headers.push_back({QUuid::createUuid(), {}, {}});
        showHeaderRows();
        edited();
    });
    layout->addWidget(add, 0, Qt::AlignLeft);
    showHeaderRows();
}

// One row per header; the value is masked, as it is often a key.
void CustomAPIEditor::showHeaderRows() {
    clearChildWidgets(headerRows_);
    headerRows_->setVisible(!config_.headers.empty());
    for (size_t i = 0; i < config_.headers.size(); ++i) {
        const HTTPHeaderEntry& header = config_.headers[i];
        const QString number = QString::number(i + 1);
        QBoxLayout* rowLayout = listRow(headerRows_);
        QLineEdit* name =
            textField(IntegrationsPaneText::tr("Header %1 name").arg(number),
                      IntegrationsPaneText::tr("Name (e.g. Authorization)"), header.name);
        QLineEdit* value =
            textField(IntegrationsPaneText::tr("Header %1 value").arg(number),
                      IntegrationsPaneText::tr("Value (e.g. Bearer sk_live_\u2026)"), header.value);
        value->setEchoMode(QLineEdit::Password);
        value->setAttribute(Qt::WA_InputMethodEnabled, false);
        const QUuid id = header.id;
        const auto entry = [this, id]() -> HTTPHeaderEntry* {
            for (HTTPHeaderEntry& h : config_.headers)
                if (h.id == id)
                    return &h;
            return nullptr;
        };
        connect(name, &QLineEdit::textEdited, this, [this, entry](const QString& text) {
            if (HTTPHeaderEntry* h = entry())
                h->name = text;
            edited();
        });
        connect(value, &QLineEdit::textEdited, this, [this, entry](const QString& text) {
            if (HTTPHeaderEntry* h = entry())
                h->value = text;
            edited();
        });
        QToolButton* remove =
            removeButton(IntegrationsPaneText::tr("Remove header %1").arg(number));
        connect(remove, &QToolButton::clicked, this, [this, id] {
            std::erase_if(config_.headers, [id](const HTTPHeaderEntry& h) { return h.id == id; });
            showHeaderRows();
            edited();
        });
        rowLayout->addWidget(name, 2);
        rowLayout->addWidget(value, 3);
        rowLayout->addWidget(remove);
    }
}

std::optional<QString> CustomAPIEditor::headersProblem() const {
    for (const HTTPHeaderEntry& header : config_.headers) {
        const QString name = header.name.trimmed();
        if (name.isEmpty() && header.value.isEmpty())
            continue;
        if (const std::optional<QString> problem =
                CustomAPIService::headerProblem(name, header.value))
            return problem;
    }
    return std::nullopt;
}

void CustomAPIEditor::addTestCall(QBoxLayout* layout) {
    test_ =
        textButton(QStringLiteral("bolt.circle"), IntegrationsPaneText::tr("Run test call"), this);
    connect(test_, &QPushButton::clicked, this, &CustomAPIEditor::runTest);
    layout->addWidget(test_, 0, Qt::AlignLeft);
    testStatus_ = wrappingLabel({}, 11);
    testStatus_->setObjectName(QStringLiteral("testStatus"));
    testStatus_->hide();
    layout->addWidget(testStatus_);
    leavesScroll_ = new QScrollArea;
    leavesScroll_->setObjectName(QStringLiteral("leaves"));
    leavesScroll_->setWidgetResizable(true);
    leavesScroll_->setFrameShape(QFrame::NoFrame);
    leavesScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QBoxLayout* rows = nullptr;
    leaves_ = column(rows);
    leavesScroll_->setWidget(leaves_);
    leavesScroll_->hide();
    layout->addWidget(leavesScroll_);
}

// The call runs on a pool thread with a copy of the edits; its answer comes
// back through the main loop to the editor, if it is still open.
void CustomAPIEditor::runTest() {
    if (testing_ || !context_.services.testEndpoint ||
        !CustomAPIService::isCallableAddress(config_.urlString))
        return;
    testing_ = true;
    updateButtons();
    showLeaves({});
    testStatus_->setStyleSheet({});
    testStatus_->setText(IntegrationsPaneText::tr("Calling the endpoint\u2026"));
    testStatus_->show();
    QPointer<CustomAPIEditor> self(this);
    QThreadPool::globalInstance()->start(
        [self, call = context_.services.testEndpoint, config = config_] {
            TestCallResult result = call(config);
            QMetaObject::invokeMethod(
                qApp,
                [self, result = std::move(result)] {
                    if (self)
                        self->showTestResult(result);
                },
                Qt::QueuedConnection);
        });
}

void CustomAPIEditor::showTestResult(const TestCallResult& result) {
    testing_ = false;
    updateButtons();
    if (result.error) {
        testStatus_->setText(*result.error);
        testStatus_->setStyleSheet(QStringLiteral("color: #E5484D;"));
        showLeaves({});
        return;
    }
    testStatus_->setStyleSheet({});
    testStatus_->setText(result.leaves.empty()
                             ? IntegrationsPaneText::tr("The response had no readable values.")
                             : IntegrationsPaneText::tr("Click + to add a value to your widget:"));
    showLeaves(result.leaves);
}

void CustomAPIEditor::showLeaves(const std::vector<JsonLeaf>& leaves) {
    clearChildWidgets(leaves_);
    leavesScroll_->setVisible(!leaves.empty());
    for (const JsonLeaf& leaf : leaves) {
        QBoxLayout* rowLayout = listRow(leaves_);
        rowLayout->setContentsMargins(0, 0, 4, 0);
        const QString shown = CustomAPIService::displayPath(leaf.path);
        QLabel* path = wrappingLabel(shown, 11);
        path->setPalette(palette());
        rowLayout->addWidget(path, 3);
        rowLayout->addWidget(wrappingLabel(leaf.preview, 11), 2);
        auto* add = new QToolButton;
        add->setIcon(
            symbolIcon(QStringLiteral("plus.circle"), palette().color(QPalette::WindowText)));
        add->setAutoRaise(true);
        add->setAccessibleName(IntegrationsPaneText::tr("Add %1").arg(shown));
        add->setToolTip(IntegrationsPaneText::tr("Show this value on the wallpaper"));
        connect(add, &QToolButton::clicked, this, [this, path = leaf.path] { addField(path); });
        rowLayout->addWidget(add);
    }
    // As tall as the list, up to a few rows' worth; longer lists scroll. The
    // rows are shown only on the next turn of the loop, so they are measured.
    int height = 0;
    for (const QWidget* row : leaves_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        height += row->sizeHint().height() + leaves_->layout()->spacing();
    leavesScroll_->setFixedHeight(std::min(height, kLeavesHeight));
}

void CustomAPIEditor::addField(const QString& path) {
    config_.fields.push_back({QUuid::createUuid(), fieldLabel(path), path});
    showFieldRows();
    edited();
}

void CustomAPIEditor::addFields(QBoxLayout* layout) {
    fieldRows_ = titledList(layout, IntegrationsPaneText::tr("Data points on your wallpaper"));
    showFieldRows();
}

void CustomAPIEditor::showFieldRows() {
    clearChildWidgets(fieldRows_);
    if (config_.fields.empty()) {
        fieldRows_->layout()->addWidget(secondaryLabel(
            IntegrationsPaneText::tr("None yet: run a test call and pick the values to show."), 11,
            QFont::Normal));
        return;
    }
    for (size_t i = 0; i < config_.fields.size(); ++i) {
        const CustomAPIField& field = config_.fields[i];
        const QString number = QString::number(i + 1);
        QBoxLayout* rowLayout = listRow(fieldRows_);
        QLineEdit* label = textField(IntegrationsPaneText::tr("Display name %1").arg(number),
                                     IntegrationsPaneText::tr("Display name"), field.label);
        const QUuid id = field.id;
        connect(label, &QLineEdit::textEdited, this, [this, id](const QString& text) {
            for (CustomAPIField& f : config_.fields)
                if (f.id == id)
                    f.label = text;
            edited();
        });
        rowLayout->addWidget(label, 2);
        rowLayout->addWidget(wrappingLabel(CustomAPIService::displayPath(field.jsonPath), 11), 3);
        QToolButton* remove =
            removeButton(IntegrationsPaneText::tr("Remove data point %1").arg(number));
        connect(remove, &QToolButton::clicked, this, [this, id] {
            std::erase_if(config_.fields, [id](const CustomAPIField& f) { return f.id == id; });
            showFieldRows();
            edited();
        });
        rowLayout->addWidget(remove);
    }
}

QWidget* CustomAPIEditor::buttons() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    if (!isNew()) {
        delete_ = textButton({}, IntegrationsPaneText::tr("Delete"), this);
        connect(delete_, &QPushButton::clicked, this, &CustomAPIEditor::remove);
        layout->addWidget(delete_);
    }
    layout->addStretch(1);
    save_ = textButton({},
                       isNew() ? IntegrationsPaneText::tr("Add integration")
                               : IntegrationsPaneText::tr("Save changes"),
                       this);
    save_->setDefault(true);
    connect(save_, &QPushButton::clicked, this, &CustomAPIEditor::save);
    layout->addWidget(save_);
    return row;
}

void CustomAPIEditor::edited() {
    drafts_.keep({config_, curlText_->toPlainText()});
    updateButtons();
}

void CustomAPIEditor::updateButtons() {
    const std::optional<QString> headers = headersProblem();
    showProblem(headerProblem_, headers.value_or(QString()));
    test_->setEnabled(!testing_ && context_.services.testEndpoint &&
                      CustomAPIService::isCallableAddress(config_.urlString));
    test_->setToolTip(context_.services.testEndpoint
                          ? QString()
                          : IntegrationsPaneText::tr("Test calls are not available in this run."));
    std::optional<QString> refusal = saveProblem(config_);
    if (!refusal)
        refusal = headers;
    save_->setEnabled(!saving_ && !refusal);
    saveHint_->setText(refusal.value_or(QString()));
    saveHint_->setVisible(refusal.has_value());
}

void CustomAPIEditor::save() {
    if (saving_ || saveProblem(config_) || headersProblem())
        return;
    showProblem(problem_, {});
    config_.name = config_.name.trimmed();
    std::erase_if(config_.headers, [](const HTTPHeaderEntry& h) {
        return h.name.trimmed().isEmpty() && h.value.isEmpty();
    });
    const bool wasNew = isNew();
    store_.upsertCustomAPI(config_, whenStored([this, wasNew] { finishSave(wasNew); }));
}

// The store's answer to a write: `then` once the keyring has it, else the
// keyring's reason beside the buttons; nothing once the editor is gone.
IntegrationsStore::Done CustomAPIEditor::whenStored(std::function<void()> then) {
    saving_ = true;
    updateButtons();
    QPointer<CustomAPIEditor> self(this);
    return [self, then = std::move(then)](const std::optional<KeychainError>& error) {
        if (!self)
            return;
        self->saving_ = false;
        if (error) {
            self->updateButtons();
            showProblem(self->problem_, error->message);
            return;
        }
        then();
    };
}

void CustomAPIEditor::finishSave(bool wasNew) {
    PreferencesStore& prefs = context_.prefs;
    if (wasNew && !prefs.placements().count(rawValue(WidgetKind::customAPIs)))
        prefs.set(WidgetKind::customAPIs, WidgetPlacement::always);
    drafts_.forget(config_.id);
    emit done();
}

void CustomAPIEditor::remove() {
    store_.deleteCustomAPI(config_.id, whenStored([this] {
                               drafts_.forget(config_.id);
                               emit done();
                           }));
}

}  // namespace tesk
