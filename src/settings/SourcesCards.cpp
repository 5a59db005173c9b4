#include "settings/SourcesCards.h"

#include "platform/DefaultsStore.h"
#include "settings/SettingsControls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tesk {

namespace {

constexpr int kRefreshMs = 1000;

bool isAddress(const QString& text) {
    return text.contains(QStringLiteral("://"));
}

QString expandedPath(const QString& text) {
    if (text.startsWith(QStringLiteral("file://")))
        return QUrl(text).toLocalFile();
    if (text.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + text.mid(1);
    return text;
}

// An address as the list shows it: its scheme and host only, since the rest
// often carries a private token.
QString shownEntry(const QString& entry) {
    if (!isAddress(entry) || entry.startsWith(QStringLiteral("file://")))
        return QDir::toNativeSeparators(expandedPath(entry));
    const QUrl url(entry);
    return url.scheme() + QStringLiteral("://") + url.host() + QStringLiteral("/…");
}

QString stateText(const CalendarSourceState& state) {
    switch (state.kind) {
        case CalendarSourceState::Kind::readable:
            return QCoreApplication::translate("SourcesCards", "Read");
        case CalendarSourceState::Kind::partial:
            return QCoreApplication::translate("SourcesCards", "Read in part: %1")
                .arg(state.problem);
        case CalendarSourceState::Kind::failing:
            return QCoreApplication::translate("SourcesCards", "Cannot be read: %1")
                .arg(state.problem);
        case CalendarSourceState::Kind::waiting:
            break;
    }
    return QCoreApplication::translate("SourcesCards", "Not read yet");
}

}  // namespace

std::optional<QString> calendarEntryProblem(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty())
        return QCoreApplication::translate("SourcesCards",
                                           "Paste a webcal or https address, or choose a file.");
    if (isAddress(text) && !text.startsWith(QStringLiteral("file://"))) {
        const QUrl url(text, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (scheme != u"webcal" && scheme != u"webcals" && scheme != u"https" && scheme != u"http")
            return QCoreApplication::translate(
                "SourcesCards", "Only webcal, https and http addresses can be read.");
        if (!url.isValid() || url.host().isEmpty())
            return QCoreApplication::translate("SourcesCards",
                                               "This address is not complete; paste it again.");
        return std::nullopt;
    }
    const QString path = expandedPath(text);
    if (!QDir::isAbsolutePath(path))
        return QCoreApplication::translate(
            "SourcesCards",
            "Type the whole path (starting with / or ~/), or a webcal or "
            "https address.");
    const QFileInfo info(path);
    if (!info.exists())
        return QCoreApplication::translate("SourcesCards", "There is no file at %1.").arg(path);
    if (!info.isFile())
        return QCoreApplication::translate("SourcesCards", "%1 is a folder, not a calendar file.")
            .arg(path);
    return std::nullopt;
}

QString calendarEntryFor(const QString& input) {
    const QString text = input.trimmed();
    if (isAddress(text) && !text.startsWith(QStringLiteral("file://")))
        return text;
    return QFileInfo(expandedPath(text)).absoluteFilePath();
}

RefreshingCard::RefreshingCard(QWidget* parent) : Card(parent) {
    timer_.setInterval(kRefreshMs);
    connect(&timer_, &QTimer::timeout, this, &RefreshingCard::refresh);
}

void RefreshingCard::showEvent(QShowEvent* event) {
    Card::showEvent(event);
    refresh();
    timer_.start();
}

void RefreshingCard::hideEvent(QHideEvent* event) {
    timer_.stop();
    Card::hideEvent(event);
}

LocationCard::LocationCard(SettingsServices& services, QWidget* parent)
    : RefreshingCard(parent), services_(services) {
    field_ = new QLineEdit(services_.manualLocation());
    field_->setPlaceholderText(QCoreApplication::translate("SourcesCards", "Automatic"));
    addClearButton(field_);
    field_->setMinimumWidth(200);
    content()->addWidget(settingRow(
        QStringLiteral("location"), QCoreApplication::translate("SourcesCards", "Location"),
        QCoreApplication::translate(
            "SourcesCards",
            "For the weather and the sun. Type a town, or latitude,longitude; leave "
            "it empty to use your computer's location."),
        field_));
    status_ = secondaryLabel(QString(), 11);
    status_->setContentsMargins(kRowIndent, 0, 0, 0);
    content()->addWidget(status_);
    problem_ = problemLabel();
    problem_->setContentsMargins(kRowIndent, 0, 0, 0);
    content()->addWidget(problem_);
    connect(field_, &QLineEdit::editingFinished, this, &LocationCard::apply);
    refresh();
}

void LocationCard::apply() {
    const QString typed = field_->text().trimmed();
    if (typed == services_.manualLocation().trimmed())
        return;
    services_.setManualLocation(typed);
    refresh();
}

void LocationCard::refresh() {
    const LocationStatus status = services_.locationStatus();
    const bool typed = !services_.manualLocation().trimmed().isEmpty();
    showProblem(problem_, typed && status.problem ? *status.problem : QString());
    QString text;
    if (!typed)
        text = status.placeName
                   ? QCoreApplication::translate("SourcesCards", "Automatic: %1")
                         .arg(*status.placeName)
                   : QCoreApplication::translate("SourcesCards", "Automatic: no place known yet.");
    else if (!status.problem)
        text = status.placeName
                   ? QCoreApplication::translate("SourcesCards", "Found: %1").arg(*status.placeName)
                   : QCoreApplication::translate("SourcesCards", "Looking it up…");
    status_->setText(text);
    status_->setAccessibleName(text);
    status_->setVisible(!text.isEmpty());
}

CalendarSourcesCard::CalendarSourcesCard(DefaultsStore& defaults, SettingsServices& services,
                                         QWidget* parent)
    : RefreshingCard(parent), defaults_(defaults), services_(services) {
    auto* addFile = new QPushButton(QCoreApplication::translate("SourcesCards", "Add File…"));
    addFile->setAccessibleName(QCoreApplication::translate("SourcesCards", "Add a calendar file"));
    content()->addWidget(settingRow(
        QStringLiteral("calendar"), QCoreApplication::translate("SourcesCards", "Calendars"),
        QCoreApplication::translate(
            "SourcesCards",
            "iCalendar files and webcal or https addresses, for your next meeting "
            "and reminders."),
        addFile));
    addFile->setAccessibleName(QCoreApplication::translate("SourcesCards", "Add a calendar file"));
    connect(addFile, &QPushButton::clicked, this, &CalendarSourcesCard::chooseFile);

    list_ = indentedColumn();
    content()->addWidget(list_);

    auto* form = new QHBoxLayout;
    form->setContentsMargins(kRowIndent, 0, 0, 0);
    address_ = new QLineEdit;
    address_->setPlaceholderText(
        QCoreApplication::translate("SourcesCards", "webcal:// or https:// address"));
    address_->setAccessibleName(QCoreApplication::translate("SourcesCards", "Calendar address"));
    addClearButton(address_);
    form->addWidget(address_, 1);
    auto* add = new QPushButton(QCoreApplication::translate("SourcesCards", "Add"));
    add->setAccessibleName(QCoreApplication::translate("SourcesCards", "Add calendar address"));
    form->addWidget(add);
    content()->addLayout(form);
    problem_ = problemLabel();
    problem_->setContentsMargins(kRowIndent, 0, 0, 0);
    content()->addWidget(problem_);

    auto addTyped = [this] {
        if (addEntry(address_->text()))
            address_->clear();
    };
    connect(add, &QPushButton::clicked, this, addTyped);
    connect(address_, &QLineEdit::returnPressed, this, addTyped);
    connect(address_, &QLineEdit::textChanged, this, [this] { showProblem(problem_, {}); });
    rebuildList();
}

QStringList CalendarSourcesCard::entries() const {
    QStringList result;
    const std::optional<QJsonValue> stored = defaults_.dataValue(calendarSourcesKey);
    if (stored && stored->isArray())
        for (const QJsonValue& entry : stored->toArray())
            if (entry.isString())
                result << entry.toString();
    return result;
}

bool CalendarSourcesCard::addEntry(const QString& text) {
    if (const std::optional<QString> problem = calendarEntryProblem(text)) {
        showProblem(problem_, *problem);
        return false;
    }
    const QString entry = calendarEntryFor(text);
    if (entries().contains(entry)) {
        showProblem(problem_, QCoreApplication::translate("SourcesCards",
                                                          "This calendar is already in the list."));
        return false;
    }
    // Entries that are no text are kept as they are.
    const std::optional<QJsonValue> stored = defaults_.dataValue(calendarSourcesKey);
    QJsonArray list = stored && stored->isArray() ? stored->toArray() : QJsonArray();
    list.append(entry);
    defaults_.setData(calendarSourcesKey, list);
    showProblem(problem_, QString());
    rebuildList();
    return true;
}

void CalendarSourcesCard::removeEntry(const QString& entry) {
    const std::optional<QJsonValue> stored = defaults_.dataValue(calendarSourcesKey);
    if (!stored || !stored->isArray())
        return;
    QJsonArray kept;
    for (const QJsonValue& value : stored->toArray())
        if (!(value.isString() && value.toString() == entry))
            kept.append(value);
    defaults_.setData(calendarSourcesKey, kept);
    rebuildList();
}

void CalendarSourcesCard::chooseFile() {
    auto* dialog = new QFileDialog(
        this, QCoreApplication::translate("SourcesCards", "Add a calendar"), QDir::homePath(),
        QCoreApplication::translate("SourcesCards", "Calendars (*.ics);;All files (*)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString& path) { addEntry(path); });
    dialog->open();
}

void CalendarSourcesCard::rebuildList() {
    clearChildWidgets(list_);
    stateLabels_.clear();
    for (const QString& entry : entries()) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto* name = new QLabel(shownEntry(entry));
        name->setFont(roundedFont(12, QFont::Medium));
        name->setToolTip(shownEntry(entry));
        name->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(name, 1);
        auto* state = secondaryLabel(QString(), 11);
        layout->addWidget(state, 1);
        auto* remove = removeButton(
            QCoreApplication::translate("SourcesCards", "Remove %1").arg(shownEntry(entry)));
        connect(remove, &QToolButton::clicked, this, [this, entry] { removeEntry(entry); });
        layout->addWidget(remove);
        list_->layout()->addWidget(row);
        stateLabels_.emplace_back(entry, state);
    }
    refresh();
}

void CalendarSourcesCard::refresh() {
    for (const auto& [entry, label] : stateLabels_) {
        const QString text = stateText(services_.calendarSourceState(entry));
        label->setText(text);
        label->setAccessibleName(text);
    }
}

}  // namespace tesk
