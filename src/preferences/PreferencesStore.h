#pragma once

#include "model/NotificationBus.h"
#include "model/WidgetKind.h"
#include "platform/DefaultsStore.h"
#include "preferences/CountdownEvent.h"
#include "preferences/PreferenceTypes.h"
#include "preferences/ProblemTeller.h"
#include "seams/DesktopNotifier.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tesk {

// Keys of the user's display choices in the defaults store.
namespace preferenceKeys {
inline const QString placements = QStringLiteral("vimo.widgets.placements");
inline const QString sizes = QStringLiteral("vimo.widgets.sizes");
inline const QString layoutMode = QStringLiteral("vimo.widgets.layoutMode");
inline const QString customOrder = QStringLiteral("vimo.widgets.customOrder");
inline const QString petEnabled = QStringLiteral("vimo.pet.enabled");
inline const QString petKind = QStringLiteral("vimo.pet.kind");
inline const QString petSize = QStringLiteral("vimo.pet.size");
inline const QString petDisplaySelection = QStringLiteral("vimo.pet.display.selection");
inline const QString petDesktopSelection = QStringLiteral("vimo.pet.desktop.selection");
inline const QString backgroundMode = QStringLiteral("vimo.background.mode");
inline const QString backgroundHex = QStringLiteral("vimo.background.hex");
inline const QString transparentDim = QStringLiteral("vimo.background.transparentDim");
inline const QString useSystemNumberFormat = QStringLiteral("vimo.numbers.system");
inline const QString unitSystem = QStringLiteral("vimo.units");
inline const QString use24HourClock = QStringLiteral("vimo.clock.24h");
inline const QString displaySelection = QStringLiteral("vimo.display.selection");
inline const QString desktopSelection = QStringLiteral("vimo.desktop.selection");
inline const QString countdowns = QStringLiteral("vimo.countdowns");
}  // namespace preferenceKeys

inline const QString defaultBackgroundHex = QStringLiteral("#0D0F1F");
inline constexpr double defaultTransparentDim = 0.35;

// The user's display choices. Every key is read at construction, and again
// by reload() after an outside edit of the file; each assignment is written
// straight back to the defaults store, emits `changed` and posts its
// notification on the bus (also when the value is unchanged).
//
// Stored maps and lists are read entry by entry: an entry that cannot be read
// is skipped, and its JSON is written back unchanged with the next write of
// that map (under its key, unless the key is set anew) or list (after the
// readable entries). A scalar key of the wrong type or out of range reads as
// its default and stays in the file until its property is assigned.
//
// Each such problem is told once (see ProblemTeller): a log line naming the
// key, and a desktop notification through `notifier` when there is one.
class PreferencesStore : public QObject {
    Q_OBJECT
public:
    PreferencesStore(DefaultsStore& defaults, NotificationBus& bus, UnitSystem localeUnitSystem,
                     DesktopNotifier* notifier = nullptr, QObject* parent = nullptr);

    // Reads the keys among `changedKeys` anew from the defaults store (which
    // took in an outside edit), then emits `changed` and posts each
    // notification of the properties read once. Other keys are left alone.
    void reload(const QStringList& changedKeys);
    // What is wrong with the stored values now, one text per problem.
    QStringList problems() const;

    // Widgets. Map keys are widget-kind raw values or the group keys "saas"
    // and "aiUsage".
    const std::map<QString, WidgetPlacement>& placements() const { return placements_; }
    const std::map<QString, WidgetSizeOption>& sizes() const { return sizes_; }
    WidgetLayoutMode layoutMode() const { return layoutMode_; }
    const QStringList& customOrder() const { return customOrder_; }

    WidgetPlacement placement(WidgetKind kind) const;
    void set(WidgetKind kind, WidgetPlacement placement);
    WidgetSizeOption size(WidgetKind kind) const;
    void setSize(WidgetKind kind, WidgetSizeOption size);
    void setLayoutMode(WidgetLayoutMode mode);
    void setCustomOrder(const QStringList& order);
    // Empties the order and removes its key.
    void resetCustomOrder();

    // Pet.
    bool petEnabled() const { return petEnabled_; }
    PetKind petKind() const { return petKind_; }
    PetSize petSize() const { return petSize_; }
    const DisplaySelection& petDisplaySelection() const { return petDisplaySelection_; }
    const DesktopSelection& petDesktopSelection() const { return petDesktopSelection_; }
    void setPetEnabled(bool enabled);
    void setPetKind(PetKind kind);
    void setPetSize(PetSize size);
    void setPetDisplaySelection(const DisplaySelection& selection);
    void setPetDesktopSelection(const DesktopSelection& selection);

    // Background: nothing in backgroundHex means the default colour.
    BackgroundMode backgroundMode() const { return backgroundMode_; }
    const std::optional<QString>& backgroundHex() const { return backgroundHex_; }
    double transparentDim() const { return transparentDim_; }
    void setBackgroundMode(BackgroundMode mode);
    // Nothing removes the key.
    void setBackgroundHex(const std::optional<QString>& hex);
    void setTransparentDim(double dim);

    // Formats.
    bool useSystemNumberFormat() const { return useSystemNumberFormat_; }
    UnitSystem unitSystem() const { return unitSystem_; }
    bool use24HourClock() const { return use24HourClock_; }
    void setUseSystemNumberFormat(bool useSystem);
    void setUnitSystem(UnitSystem units);
    void setUse24HourClock(bool use24Hour);

    // Where the wallpaper shows.
    const DisplaySelection& displaySelection() const { return displaySelection_; }
    const DesktopSelection& desktopSelection() const { return desktopSelection_; }
    void setDisplaySelection(const DisplaySelection& selection);
    void setDesktopSelection(const DesktopSelection& selection);

    // Event countdowns; every change assigns the whole list.
    const std::vector<CountdownEvent>& countdowns() const { return countdowns_; }
    void setCountdowns(const std::vector<CountdownEvent>& events);

signals:
    void changed();

private:
    // How one key is read and which notification announces it.
    struct Binding {
        QString key;
        const QString* notification;
        std::function<void(const QJsonValue& stored, const QString& key, QStringList& problems)>
            read;
    };
    std::vector<Binding> makeBindings();
    void read(const Binding& binding);
    void tellProblems();

    void readPlacements(const QJsonValue& stored, const QString& key, QStringList& problems);
    void readSizes(const QJsonValue& stored, const QString& key, QStringList& problems);
    void readCustomOrder(const QJsonValue& stored, const QString& key, QStringList& problems);
    void readCountdowns(const QJsonValue& stored, const QString& key, QStringList& problems);
    void writePlacements();
    void writeSizes();
    void writeCustomOrder();
    void writeCountdowns();
    void announce(const QString* notification);

    DefaultsStore& defaults_;
    NotificationBus& bus_;
    const UnitSystem localeUnitSystem_;
    ProblemTeller teller_;
    std::vector<Binding> bindings_;
    // The problems of each key as last read.
    std::map<QString, QStringList> problems_;

    std::map<QString, WidgetPlacement> placements_;
    std::map<QString, WidgetSizeOption> sizes_;
    WidgetLayoutMode layoutMode_ = WidgetLayoutMode::automatic;
    QStringList customOrder_;
    bool petEnabled_ = false;
    PetKind petKind_ = PetKind::cat;
    PetSize petSize_ = PetSize::medium;
    DisplaySelection petDisplaySelection_;
    DesktopSelection petDesktopSelection_;
    BackgroundMode backgroundMode_ = BackgroundMode::solid;
    std::optional<QString> backgroundHex_ = defaultBackgroundHex;
    double transparentDim_ = defaultTransparentDim;
    bool useSystemNumberFormat_ = false;
    UnitSystem unitSystem_ = UnitSystem::metric;
    bool use24HourClock_ = false;
    DisplaySelection displaySelection_;
    DesktopSelection desktopSelection_;
    std::vector<CountdownEvent> countdowns_;

    // Stored entries that could not be read, written back as they were.
    QJsonObject unreadablePlacements_;
    QJsonObject unreadableSizes_;
    QJsonArray unreadableOrderEntries_;
    QJsonArray unreadableCountdowns_;
};

}  // namespace tesk
