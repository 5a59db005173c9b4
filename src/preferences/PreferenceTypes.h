#pragma once

#include <QLocale>
#include <QString>
#include <optional>
#include <set>

namespace tesk {

// Raw values are the stored strings. `automatic` is stored as "auto".
enum class WidgetPlacement { off, always };
enum class WidgetSizeOption { small, medium, large };
enum class WidgetLayoutMode { automatic, manual };
enum class UnitSystem { metric, imperial };
enum class BackgroundMode { solid, automatic, transparent };
enum class PetKind { cat, dog, monkey, turtle, rabbit };
enum class PetSize { small, medium, large };

QString rawValue(WidgetPlacement value);
QString rawValue(WidgetSizeOption value);
QString rawValue(WidgetLayoutMode value);
QString rawValue(UnitSystem value);
QString rawValue(BackgroundMode value);
QString rawValue(PetKind value);
QString rawValue(PetSize value);

// Each gives the case whose raw value equals `raw`, or nothing.
std::optional<WidgetPlacement> widgetPlacementFromRaw(const QString& raw);
std::optional<WidgetSizeOption> widgetSizeOptionFromRaw(const QString& raw);
std::optional<WidgetLayoutMode> widgetLayoutModeFromRaw(const QString& raw);
std::optional<UnitSystem> unitSystemFromRaw(const QString& raw);
std::optional<BackgroundMode> backgroundModeFromRaw(const QString& raw);
std::optional<PetKind> petKindFromRaw(const QString& raw);
std::optional<PetSize> petSizeFromRaw(const QString& raw);

// Imperial only for the US measurement system; the UK system is metric.
UnitSystem unitSystemForLocale(const QLocale& locale);

// Every connected display, or the one display with this id (a display UUID
// string; resolving it to a screen is up to the windows).
struct DisplaySelection {
    std::optional<QString> screenId;  // nothing = all displays

    static DisplaySelection all() { return {}; }
    static DisplaySelection screen(QString id) { return {std::move(id)}; }
    bool isAll() const { return !screenId.has_value(); }

    // "all" reads as all; any other text is a display id.
    static DisplaySelection fromStorage(const QString& stored);
    QString storageValue() const;

    bool operator==(const DisplaySelection&) const = default;
};

// Every desktop, or a set of desktop numbers.
struct DesktopSelection {
    std::set<int> desktops;  // empty = all desktops

    static DesktopSelection all() { return {}; }
    static DesktopSelection of(std::set<int> numbers) { return {std::move(numbers)}; }
    bool isAll() const { return desktops.empty(); }

    // Comma-separated decimal numbers; pieces that are empty or no number are
    // dropped, and nothing left means all ("all" itself reads that way too).
    static DesktopSelection fromStorage(const QString& stored);
    // "all", or the numbers ascending joined by "," ("1,3").
    QString storageValue() const;

    bool operator==(const DesktopSelection&) const = default;
};

}  // namespace tesk
