#include "model/MonitorRecords.h"

#include <algorithm>

namespace tesk {

QString rawValue(DesktopCategory category) {
    switch (category) {
        case DesktopCategory::screenshots:
            return QStringLiteral("screenshots");
        case DesktopCategory::images:
            return QStringLiteral("images");
        case DesktopCategory::documents:
            return QStringLiteral("documents");
        case DesktopCategory::archives:
            return QStringLiteral("archives");
        case DesktopCategory::media:
            return QStringLiteral("media");
        case DesktopCategory::folders:
            return QStringLiteral("folders");
        case DesktopCategory::other:
            return QStringLiteral("other");
    }
    return {};
}

std::optional<DesktopCategory> desktopCategoryFromRaw(const QString& raw) {
    for (DesktopCategory category : allDesktopCategories) {
        if (rawValue(category) == raw) {
            return category;
        }
    }
    return std::nullopt;
}

QString rawValue(FocusState state) {
    switch (state) {
        case FocusState::off:
            return QStringLiteral("off");
        case FocusState::on:
            return QStringLiteral("on");
        case FocusState::unknown:
            return QStringLiteral("unknown");
    }
    return {};
}

std::optional<FocusState> focusStateFromRaw(const QString& raw) {
    for (FocusState state : {FocusState::off, FocusState::on, FocusState::unknown}) {
        if (rawValue(state) == raw) {
            return state;
        }
    }
    return std::nullopt;
}

QString deviceBatterySymbol(const QString& name) {
    const QString lower = name.toLower();
    const auto containsAny = [&](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&](const char* word) { return lower.contains(QLatin1String(word)); });
    };
    if (containsAny({"airpods", "headphone", "earbuds", "wireless", "buds", "headset"}))
        return QStringLiteral("airpodspro");
    if (containsAny({"mouse"}))
        return QStringLiteral("magicmouse");
    if (containsAny({"keyboard"}))
        return QStringLiteral("keyboard");
    if (containsAny({"trackpad"}))
        return QStringLiteral("rectangle.and.hand.point.up.left");
    if (containsAny({"pencil"}))
        return QStringLiteral("pencil");
    return QStringLiteral("battery.75");
}

}  // namespace tesk
