#pragma once

#include "preferences/PreferenceTypes.h"
#include "settings/SettingsStyle.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;

namespace tesk {

class DisplayIdentities;
class PreferencesStore;
class SpacesManager;
struct DesktopSpace;

// One connected display as the displays card lists it.
struct DisplayRow {
    QString id;      // its persistent id
    QString label;   // its name
    QString detail;  // its size in points, "1512×982"
};

// "N monitors" for two or more screens, else nothing.
QString allDisplaysDetail(int screenCount);

// The desktops card's toggle rule: the numbers chosen now (none while all are
// chosen) with `n` added or removed; the last chosen one stays chosen.
DesktopSelection toggledDesktop(const DesktopSelection& selection, int n);

// Where something shows: every display or one of them. Writes through the
// setter; follows the store and the connected screens.
class DisplaysCard : public Card {
    Q_OBJECT
public:
    using Getter = std::function<DisplaySelection()>;
    using Setter = std::function<void(const DisplaySelection&)>;

    // `identities` null: each screen goes by its name.
    DisplaysCard(const QString& title, const QString& subtitle, PreferencesStore& prefs,
                 DisplayIdentities* identities, Getter get, Setter set, QWidget* parent = nullptr);
    ~DisplaysCard() override;

    const std::vector<DisplayRow>& rows() const { return rows_; }
    // Chooses a row as a click does: "" for all displays. A display that is
    // no longer connected is not written; the rows are read again.
    void choose(const QString& id);

private:
    void rebuild();
    void sync();

    std::unique_ptr<DisplayIdentities> ownIdentities_;
    DisplayIdentities* identities_;
    Getter get_;
    Setter set_;
    QWidget* rowsBox_ = nullptr;
    std::vector<DisplayRow> rows_;
    std::vector<std::pair<QString, QAbstractButton*>> buttons_;
};

// Which desktops (workspaces) something shows on. Hidden when the window
// manager publishes no desktops.
class DesktopsCard : public Card {
    Q_OBJECT
public:
    using Getter = std::function<DesktopSelection()>;
    using Setter = std::function<void(const DesktopSelection&)>;

    DesktopsCard(const QString& title, const QString& subtitle, PreferencesStore& prefs,
                 SpacesManager* spaces, Getter get, Setter set, QWidget* parent = nullptr);

    // The largest desktop number, 0 without desktops.
    int count() const { return count_; }
    void chooseAll();
    void toggle(int n);

private:
    void rebuild();
    void sync();

    SpacesManager* spaces_;
    Getter get_;
    Setter set_;
    QWidget* rowsBox_ = nullptr;
    int count_ = 0;
    QAbstractButton* allButton_ = nullptr;
    std::vector<QAbstractButton*> desktopButtons_;
};

}  // namespace tesk
