#include "preferences/PreferencesStore.h"

#include "platform/Log.h"

namespace tesk {

namespace {

const QString saasGroup = QStringLiteral("saas");
const QString aiUsageGroup = QStringLiteral("aiUsage");

// The group key whose entry stands in for a kind without an entry of its own.
std::optional<QString> groupKey(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::chartmogul:
        case WidgetKind::lemonsqueezy:
        case WidgetKind::dodo:
            return saasGroup;
        case WidgetKind::openai:
        case WidgetKind::claude:
            return aiUsageGroup;
        default:
            return std::nullopt;
    }
}

WidgetPlacement defaultPlacement(WidgetKind kind) {
    return kind == WidgetKind::desktop || kind == WidgetKind::reminders ? WidgetPlacement::off
                                                                        : WidgetPlacement::always;
}

bool isSmallByDefault(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::weather:
        case WidgetKind::currentApp:
        case WidgetKind::topApp:
        case WidgetKind::rhythm:
        case WidgetKind::sun:
        case WidgetKind::airQuality:
            return true;
        default:
            return false;
    }
}

template <typename Value>
std::optional<Value> entry(const std::map<QString, Value>& map, const QString& key) {
    const auto found = map.find(key);
    if (found == map.end())
        return std::nullopt;
    return found->second;
}

// Any text but "off" shows the widget.
std::optional<WidgetPlacement> decodePlacement(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    return value.toString() == QLatin1String("off") ? WidgetPlacement::off
                                                    : WidgetPlacement::always;
}

std::optional<WidgetSizeOption> decodeSize(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    return widgetSizeOptionFromRaw(value.toString());
}

void logUnreadableValue(const DefaultsStore& defaults, const QString& key, const char* expected) {
    if (!defaults.contains(key))
        return;
    logLine(settingsLog(), QStringLiteral("preference %1 is not a JSON %2; it reads as empty")
                               .arg(key, QLatin1String(expected)));
}

void logSkippedEntries(const QString& key, qsizetype count) {
    if (count == 0)
        return;
    logLine(settingsLog(),
            QStringLiteral("preference %1: skipped %2 unreadable %3, kept as stored")
                .arg(key)
                .arg(count)
                .arg(count == 1 ? QStringLiteral("entry") : QStringLiteral("entries")));
}

// Reads a stored JSON object entry by entry; entries that do not decode are
// kept raw in `unreadable`.
template <typename Value, typename Decode>
void loadMap(const DefaultsStore& defaults, const QString& key, Decode decode,
             std::map<QString, Value>& into, QJsonObject& unreadable) {
    const std::optional<QJsonValue> stored = defaults.dataValue(key);
    if (!stored || !stored->isObject()) {
        logUnreadableValue(defaults, key, "object");
        return;
    }
    const QJsonObject object = stored->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (const std::optional<Value> value = decode(it.value())) {
            into[it.key()] = *value;
        } else {
            unreadable.insert(it.key(), it.value());
        }
    }
    logSkippedEntries(key, unreadable.size());
}

// Reads a stored JSON array entry by entry, in order; entries that do not
// decode are kept raw in `unreadable`.
template <typename Decode, typename Append>
void loadList(const DefaultsStore& defaults, const QString& key, Decode decode, Append append,
              QJsonArray& unreadable) {
    const std::optional<QJsonValue> stored = defaults.dataValue(key);
    if (!stored || !stored->isArray()) {
        logUnreadableValue(defaults, key, "array");
        return;
    }
    for (const QJsonValue& item : stored->toArray()) {
        if (auto value = decode(item)) {
            append(std::move(*value));
        } else {
            unreadable.append(item);
        }
    }
    logSkippedEntries(key, unreadable.size());
}

template <typename Value>
QJsonObject encodeMap(const std::map<QString, Value>& map, const QJsonObject& unreadable) {
    QJsonObject object = unreadable;
    for (const auto& [key, value] : map)
        object.insert(key, rawValue(value));
    return object;
}

}  // namespace

PreferencesStore::PreferencesStore(DefaultsStore& defaults, NotificationBus& bus,
                                   UnitSystem localeUnitSystem, QObject* parent)
    : QObject(parent), defaults_(defaults), bus_(bus), localeUnitSystem_(localeUnitSystem) {
    load();
}

void PreferencesStore::load() {
    namespace keys = preferenceKeys;
    const auto text = [this](const QString& key) {
        return defaults_.stringValue(key).value_or(QString());
    };
    const auto flag = [this](const QString& key) {
        return defaults_.boolValue(key).value_or(false);
    };
    const auto display = [this](const QString& key) {
        return DisplaySelection::fromStorage(
            defaults_.stringValue(key).value_or(QStringLiteral("all")));
    };

    loadWidgets();
    petEnabled_ = flag(keys::petEnabled);
    petKind_ = petKindFromRaw(text(keys::petKind)).value_or(PetKind::cat);
    petSize_ = petSizeFromRaw(text(keys::petSize)).value_or(PetSize::medium);
    petDisplaySelection_ = display(keys::petDisplaySelection);
    petDesktopSelection_ = DesktopSelection::fromStorage(text(keys::petDesktopSelection));
    backgroundMode_ =
        backgroundModeFromRaw(text(keys::backgroundMode)).value_or(BackgroundMode::solid);
    backgroundHex_ = defaults_.stringValue(keys::backgroundHex).value_or(defaultBackgroundHex);
    transparentDim_ = defaults_.doubleValue(keys::transparentDim).value_or(defaultTransparentDim);
    useSystemNumberFormat_ = flag(keys::useSystemNumberFormat);
    unitSystem_ = unitSystemFromRaw(text(keys::unitSystem)).value_or(localeUnitSystem_);
    use24HourClock_ = flag(keys::use24HourClock);
    displaySelection_ = display(keys::displaySelection);
    desktopSelection_ = DesktopSelection::fromStorage(text(keys::desktopSelection));
    loadCountdowns();
}

void PreferencesStore::loadWidgets() {
    namespace keys = preferenceKeys;
    loadMap(defaults_, keys::placements, decodePlacement, placements_, unreadablePlacements_);
    loadMap(defaults_, keys::sizes, decodeSize, sizes_, unreadableSizes_);
    layoutMode_ = defaults_.stringValue(keys::layoutMode) == QStringLiteral("manual")
                      ? WidgetLayoutMode::manual
                      : WidgetLayoutMode::automatic;
    loadList(
        defaults_, keys::customOrder,
        [](const QJsonValue& item) {
            return item.isString() ? std::optional<QString>(item.toString()) : std::nullopt;
        },
        [this](QString raw) { customOrder_.append(std::move(raw)); }, unreadableOrderEntries_);
}

void PreferencesStore::loadCountdowns() {
    loadList(
        defaults_, preferenceKeys::countdowns, countdownEventFromJson,
        [this](CountdownEvent event) { countdowns_.push_back(std::move(event)); },
        unreadableCountdowns_);
}

void PreferencesStore::announce(const QString* notification) {
    emit changed();
    if (notification)
        bus_.post(*notification);
}

// Widgets

WidgetPlacement PreferencesStore::placement(WidgetKind kind) const {
    if (const auto own = entry(placements_, rawValue(kind)))
        return *own;
    if (const auto group = groupKey(kind)) {
        if (const auto shared = entry(placements_, *group))
            return *shared;
    }
    return defaultPlacement(kind);
}

void PreferencesStore::set(WidgetKind kind, WidgetPlacement placement) {
    const QString key = rawValue(kind);
    placements_[key] = placement;
    unreadablePlacements_.remove(key);
    writePlacements();
    announce(&notifications::preferencesChanged);
}

WidgetSizeOption PreferencesStore::size(WidgetKind kind) const {
    if (const auto own = entry(sizes_, rawValue(kind)))
        return *own;
    if (isSmallByDefault(kind))
        return WidgetSizeOption::small;
    if (const auto group = groupKey(kind)) {
        if (const auto shared = entry(sizes_, *group))
            return *shared;
    }
    return WidgetSizeOption::medium;
}

void PreferencesStore::setSize(WidgetKind kind, WidgetSizeOption size) {
    const QString key = rawValue(kind);
    sizes_[key] = size;
    unreadableSizes_.remove(key);
    writeSizes();
    announce(&notifications::preferencesChanged);
}

void PreferencesStore::setLayoutMode(WidgetLayoutMode mode) {
    layoutMode_ = mode;
    defaults_.setString(preferenceKeys::layoutMode, rawValue(mode));
    announce(&notifications::preferencesChanged);
}

void PreferencesStore::setCustomOrder(const QStringList& order) {
    customOrder_ = order;
    writeCustomOrder();
    announce(&notifications::preferencesChanged);
}

void PreferencesStore::resetCustomOrder() {
    customOrder_.clear();
    unreadableOrderEntries_ = QJsonArray();
    defaults_.remove(preferenceKeys::customOrder);
    announce(&notifications::preferencesChanged);
}

void PreferencesStore::writePlacements() {
    defaults_.setData(preferenceKeys::placements, encodeMap(placements_, unreadablePlacements_));
}

void PreferencesStore::writeSizes() {
    defaults_.setData(preferenceKeys::sizes, encodeMap(sizes_, unreadableSizes_));
}

void PreferencesStore::writeCustomOrder() {
    QJsonArray array = QJsonArray::fromStringList(customOrder_);
    for (const QJsonValue& kept : unreadableOrderEntries_)
        array.append(kept);
    defaults_.setData(preferenceKeys::customOrder, array);
}

// Pet

void PreferencesStore::setPetEnabled(bool enabled) {
    petEnabled_ = enabled;
    defaults_.setBool(preferenceKeys::petEnabled, enabled);
    announce(nullptr);
}

void PreferencesStore::setPetKind(PetKind kind) {
    petKind_ = kind;
    defaults_.setString(preferenceKeys::petKind, rawValue(kind));
    announce(nullptr);
}

void PreferencesStore::setPetSize(PetSize size) {
    petSize_ = size;
    defaults_.setString(preferenceKeys::petSize, rawValue(size));
    announce(nullptr);
}

void PreferencesStore::setPetDisplaySelection(const DisplaySelection& selection) {
    petDisplaySelection_ = selection;
    defaults_.setString(preferenceKeys::petDisplaySelection, selection.storageValue());
    announce(&notifications::petDisplaySelectionChanged);
}

void PreferencesStore::setPetDesktopSelection(const DesktopSelection& selection) {
    petDesktopSelection_ = selection;
    defaults_.setString(preferenceKeys::petDesktopSelection, selection.storageValue());
    announce(&notifications::petDesktopSelectionChanged);
}

// Background

void PreferencesStore::setBackgroundMode(BackgroundMode mode) {
    backgroundMode_ = mode;
    defaults_.setString(preferenceKeys::backgroundMode, rawValue(mode));
    announce(&notifications::preferencesChanged);
}

void PreferencesStore::setBackgroundHex(const std::optional<QString>& hex) {
    backgroundHex_ = hex;
    if (hex) {
        defaults_.setString(preferenceKeys::backgroundHex, *hex);
    } else {
        defaults_.remove(preferenceKeys::backgroundHex);
    }
    announce(&notifications::preferencesChanged);
}

void PreferencesStore::setTransparentDim(double dim) {
    transparentDim_ = dim;
    defaults_.setDouble(preferenceKeys::transparentDim, dim);
    announce(&notifications::preferencesChanged);
}

// Formats

void PreferencesStore::setUseSystemNumberFormat(bool useSystem) {
    useSystemNumberFormat_ = useSystem;
    defaults_.setBool(preferenceKeys::useSystemNumberFormat, useSystem);
    announce(&notifications::preferencesChanged);
}

void PreferencesStore::setUnitSystem(UnitSystem units) {
    unitSystem_ = units;
    defaults_.setString(preferenceKeys::unitSystem, rawValue(units));
    announce(&notifications::preferencesChanged);
}

void PreferencesStore::setUse24HourClock(bool use24Hour) {
    use24HourClock_ = use24Hour;
    defaults_.setBool(preferenceKeys::use24HourClock, use24Hour);
    announce(&notifications::preferencesChanged);
}

// Where the wallpaper shows

void PreferencesStore::setDisplaySelection(const DisplaySelection& selection) {
    displaySelection_ = selection;
    defaults_.setString(preferenceKeys::displaySelection, selection.storageValue());
    announce(&notifications::displaySelectionChanged);
}

void PreferencesStore::setDesktopSelection(const DesktopSelection& selection) {
    desktopSelection_ = selection;
    defaults_.setString(preferenceKeys::desktopSelection, selection.storageValue());
    announce(&notifications::desktopSelectionChanged);
}

// Countdowns

void PreferencesStore::setCountdowns(const std::vector<CountdownEvent>& events) {
    countdowns_ = events;
    writeCountdowns();
    announce(&notifications::preferencesChanged);
}

void PreferencesStore::writeCountdowns() {
    QJsonArray array;
    for (const CountdownEvent& event : countdowns_)
        array.append(toJson(event));
    for (const QJsonValue& kept : unreadableCountdowns_)
        array.append(kept);
    defaults_.setData(preferenceKeys::countdowns, array);
}

}  // namespace tesk
