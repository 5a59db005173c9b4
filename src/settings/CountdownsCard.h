#pragma once

#include "preferences/CountdownEvent.h"
#include "settings/SettingsStyle.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tesk {

class PreferencesStore;

// The new event from the add form's fields, or why it cannot be added: the
// title trimmed of spaces and tabs must not be empty, and the date must be a
// valid instant.
struct CountdownInputProblem {
    enum class Field { title, date };
    Field field;
    QString message;
};
std::variant<CountdownEvent, CountdownInputProblem> countdownFromInput(
    const QString& title, const QDateTime& date, CountdownRecurrence recurrence);

// "Mar 14, 2026, 9:30 AM" (or 09:30 with the 24-hour clock).
QString countdownDateText(const QDateTime& date, bool use24Hour);

// The list of event countdowns with their effective dates, and the form that
// adds one.
class EventCountdownsCard : public Card {
    Q_OBJECT
public:
    using Now = std::function<QDateTime()>;
    explicit EventCountdownsCard(PreferencesStore& prefs, Now now = &QDateTime::currentDateTime,
                                 QWidget* parent = nullptr);

    // Adds the event in the form, as the Add button does; false (with the
    // message beside the field) when the input is refused.
    bool add();

private:
    void rebuildList();
    void updateAddButton();

    PreferencesStore& prefs_;
    Now now_;
    QWidget* list_ = nullptr;
    QLineEdit* title_ = nullptr;
    QDateTimeEdit* date_ = nullptr;
    QComboBox* recurrence_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QLabel* problem_ = nullptr;
};

}  // namespace tesk
