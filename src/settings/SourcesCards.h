#pragma once

#include "settings/SettingsContext.h"
#include "settings/SettingsStyle.h"

#include <QStringList>
#include <QTimer>
#include <optional>

class QLabel;
class QLineEdit;

namespace tesk {

class DefaultsStore;

// The list of calendar sources in the defaults store: a JSON array of
// entries (paths and addresses).
inline const QString calendarSourcesKey = QStringLiteral("vimo.calendar.sources");

// Why `text` cannot be added as a calendar source, or nothing: an address
// must be webcal(s), https or http with a host; a path must be absolute (or
// start with "~/") and name an existing file.
std::optional<QString> calendarEntryProblem(const QString& text);
// The entry stored for accepted `text`: the address, or the absolute path.
QString calendarEntryFor(const QString& text);

// A card whose state is read from the running application every second
// while it is shown (the reads are cheap: what is in memory).
class RefreshingCard : public Card {
    Q_OBJECT
public:
    explicit RefreshingCard(QWidget* parent = nullptr);
    virtual void refresh() = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
};

// Where the weather and the sun are worked out for: the automatic location,
// or a place the user types, with what it resolved to or why it failed.
class LocationCard : public RefreshingCard {
    Q_OBJECT
public:
    explicit LocationCard(SettingsServices& services, QWidget* parent = nullptr);
    void refresh() override;

private:
    void apply();

    SettingsServices& services_;
    QLineEdit* field_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* problem_ = nullptr;
};

// The iCalendar files and addresses read for the next meeting and reminders,
// each with whether it could be read.
class CalendarSourcesCard : public RefreshingCard {
    Q_OBJECT
public:
    CalendarSourcesCard(DefaultsStore& defaults, SettingsServices& services,
                        QWidget* parent = nullptr);

    QStringList entries() const;
    // Adds `text` (a path or an address); false, with the message beside the
    // field, when it is refused.
    bool addEntry(const QString& text);
    void removeEntry(const QString& entry);
    void refresh() override;

private:
    void rebuildList();
    void chooseFile();

    DefaultsStore& defaults_;
    SettingsServices& services_;
    QWidget* list_ = nullptr;
    std::vector<std::pair<QString, QLabel*>> stateLabels_;
    QLineEdit* address_ = nullptr;
    QLabel* problem_ = nullptr;
};

}  // namespace tesk
