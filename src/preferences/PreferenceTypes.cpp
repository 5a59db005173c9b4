#include "preferences/PreferenceTypes.h"

#include <QStringList>
#include <array>
#include <utility>

namespace tesk {

namespace {

template <typename Enum, std::size_t N>
QString rawOf(const std::array<std::pair<Enum, const char*>, N>& table, Enum value) {
    for (const auto& [candidate, raw] : table) {
        if (candidate == value)
            return QString::fromLatin1(raw);
    }
    return {};
}

template <typename Enum, std::size_t N>
std::optional<Enum> fromRaw(const std::array<std::pair<Enum, const char*>, N>& table,
                            const QString& raw) {
    for (const auto& [candidate, text] : table) {
        if (raw == QLatin1String(text))
            return candidate;
    }
    return std::nullopt;
}

constexpr std::array<std::pair<WidgetPlacement, const char*>, 2> placements{{
    {WidgetPlacement::off, "off"},
    {WidgetPlacement::always, "always"},
}};
constexpr std::array<std::pair<WidgetSizeOption, const char*>, 3> sizeOptions{{
    {WidgetSizeOption::small, "small"},
    {WidgetSizeOption::medium, "medium"},
    {WidgetSizeOption::large, "large"},
}};
constexpr std::array<std::pair<WidgetLayoutMode, const char*>, 2> layoutModes{{
    {WidgetLayoutMode::automatic, "auto"},
    {WidgetLayoutMode::manual, "manual"},
}};
constexpr std::array<std::pair<UnitSystem, const char*>, 2> unitSystems{{
    {UnitSystem::metric, "metric"},
    {UnitSystem::imperial, "imperial"},
}};
constexpr std::array<std::pair<BackgroundMode, const char*>, 3> backgroundModes{{
    {BackgroundMode::solid, "solid"},
    {BackgroundMode::automatic, "auto"},
    {BackgroundMode::transparent, "transparent"},
}};
constexpr std::array<std::pair<PetKind, const char*>, 5> petKinds{{
    {PetKind::cat, "cat"},
    {PetKind::dog, "dog"},
    {PetKind::monkey, "monkey"},
    {PetKind::turtle, "turtle"},
    {PetKind::rabbit, "rabbit"},
}};
constexpr std::array<std::pair<PetSize, const char*>, 3> petSizes{{
    {PetSize::small, "small"},
    {PetSize::medium, "medium"},
    {PetSize::large, "large"},
}};

const QString allText = QStringLiteral("all");

}  // namespace

QString rawValue(WidgetPlacement value) {
    return rawOf(placements, value);
}
QString rawValue(WidgetSizeOption value) {
    return rawOf(sizeOptions, value);
}
QString rawValue(WidgetLayoutMode value) {
    return rawOf(layoutModes, value);
}
QString rawValue(UnitSystem value) {
    return rawOf(unitSystems, value);
}
QString rawValue(BackgroundMode value) {
    return rawOf(backgroundModes, value);
}
QString rawValue(PetKind value) {
    return rawOf(petKinds, value);
}
QString rawValue(PetSize value) {
    return rawOf(petSizes, value);
}

std::optional<WidgetPlacement> widgetPlacementFromRaw(const QString& raw) {
    return fromRaw(placements, raw);
}
std::optional<WidgetSizeOption> widgetSizeOptionFromRaw(const QString& raw) {
    return fromRaw(sizeOptions, raw);
}
std::optional<WidgetLayoutMode> widgetLayoutModeFromRaw(const QString& raw) {
    return fromRaw(layoutModes, raw);
}
std::optional<UnitSystem> unitSystemFromRaw(const QString& raw) {
    return fromRaw(unitSystems, raw);
}
std::optional<BackgroundMode> backgroundModeFromRaw(const QString& raw) {
    return fromRaw(backgroundModes, raw);
}
std::optional<PetKind> petKindFromRaw(const QString& raw) {
    return fromRaw(petKinds, raw);
}
std::optional<PetSize> petSizeFromRaw(const QString& raw) {
    return fromRaw(petSizes, raw);
}

UnitSystem unitSystemForLocale(const QLocale& locale) {
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? UnitSystem::imperial
                                                                   : UnitSystem::metric;
}

DisplaySelection DisplaySelection::fromStorage(const QString& stored) {
    if (stored == allText)
        return all();
    return screen(stored);
}

QString DisplaySelection::storageValue() const {
    return screenId.value_or(allText);
}

DesktopSelection DesktopSelection::fromStorage(const QString& stored) {
    std::set<int> numbers;
    const QStringList pieces = stored.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        bool ok = false;
        const int number = piece.toInt(&ok, 10);
        if (ok)
            numbers.insert(number);
    }
    return of(std::move(numbers));
}

QString DesktopSelection::storageValue() const {
    if (isAll())
        return allText;
    QStringList pieces;
    for (int number : desktops)
        pieces.append(QString::number(number));
    return pieces.join(QLatin1Char(','));
}

}  // namespace tesk
