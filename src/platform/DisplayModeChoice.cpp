#include "platform/DisplayModeChoice.h"

#include <QCoreApplication>

namespace tesk {

struct DisplayModeChoiceText {
    Q_DECLARE_TR_FUNCTIONS(DisplayModeChoice)
};

namespace {

// The programs known to draw a desktop's icons in a desktop window, by the
// class of that window.
struct IconProgram {
    const char* windowClass;
    PictureDesktop desktop;
    const char* name;
};

const IconProgram kIconPrograms[] = {
    {"xfdesktop", PictureDesktop::xfce, "Xfce"},
    {"caja", PictureDesktop::mate, "MATE's Caja"},
    {"nemo-desktop", PictureDesktop::cinnamon, "Cinnamon's Nemo"},
    {"pcmanfm", PictureDesktop::lxde, "PCManFM"},
    {"pcmanfm-qt", PictureDesktop::lxde, "PCManFM-Qt"},
    {"plasmashell", PictureDesktop::plasma, "KDE Plasma"},
    // GNOME's desktop-icons extension draws them from a gjs program.
    {"gjs", PictureDesktop::gnome, "GNOME's desktop icons extension"},
    {"ding", PictureDesktop::gnome, "GNOME's desktop icons extension"},
    {"desktop-icons-ng", PictureDesktop::gnome, "GNOME's desktop icons extension"},
    {"com.rastersoft.ding", PictureDesktop::gnome, "GNOME's desktop icons extension"},
};

struct FoundProgram {
    const IconProgram* program = nullptr;
    QString windowClass;
};

FoundProgram iconProgramAmong(const QStringList& windowClasses) {
    for (const QString& windowClass : windowClasses) {
        for (const IconProgram& program : kIconPrograms) {
            if (windowClass.compare(QLatin1String(program.windowClass), Qt::CaseInsensitive) == 0)
                return {&program, windowClass};
        }
    }
    return {};
}

QString desktopName(PictureDesktop desktop) {
    switch (desktop) {
        case PictureDesktop::xfce:
            return QStringLiteral("Xfce");
        case PictureDesktop::gnome:
            return QStringLiteral("GNOME");
        case PictureDesktop::mate:
            return QStringLiteral("MATE");
        case PictureDesktop::cinnamon:
            return QStringLiteral("Cinnamon");
        case PictureDesktop::lxde:
            return QStringLiteral("LXDE");
        case PictureDesktop::plasma:
            return QStringLiteral("KDE Plasma");
    }
    return {};
}

DisplayModeChoice windowMode(const QString& reason) {
    return {DisplayMode::window, std::nullopt, {}, reason};
}

DisplayModeChoice pictureMode(PictureDesktop desktop, const QString& program,
                              const QString& reason) {
    return {DisplayMode::picture, desktop, program, reason};
}

QString chosenPicture(PictureDesktop desktop) {
    return DisplayModeChoiceText::tr(
               "Tesk sets the desktop picture of %1, as chosen in the settings.")
        .arg(desktopName(desktop));
}

}  // namespace

bool onWayland(const DesktopFacts& facts) {
    return facts.waylandDisplay ||
           facts.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

DesktopFacts sessionFacts(const QProcessEnvironment& environment) {
    DesktopFacts facts;
    facts.xdgCurrentDesktop = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    facts.sessionType = environment.value(QStringLiteral("XDG_SESSION_TYPE"));
    facts.waylandDisplay = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    return facts;
}

std::optional<ModePreference> modePreferenceFrom(const QString& raw) {
    if (raw == QLatin1String("automatic"))
        return ModePreference::automatic;
    if (raw == QLatin1String("window"))
        return ModePreference::window;
    if (raw == QLatin1String("picture"))
        return ModePreference::picture;
    return std::nullopt;
}

QString modePreferenceName(ModePreference preference) {
    switch (preference) {
        case ModePreference::window:
            return QStringLiteral("window");
        case ModePreference::picture:
            return QStringLiteral("picture");
        case ModePreference::automatic:
            break;
    }
    return QStringLiteral("automatic");
}

DisplayModeChoice chooseDisplayMode(const DesktopFacts& facts, ModePreference preference) {
    if (preference == ModePreference::window) {
        return windowMode(DisplayModeChoiceText::tr(
            "Tesk shows its wallpaper in a window of its own, as chosen in the "
            "settings."));
    }
    const bool chosen = preference == ModePreference::picture;
    const FoundProgram found = iconProgramAmong(facts.desktopWindowClasses);
    if (found.program) {
        const PictureDesktop desktop = found.program->desktop;
        return pictureMode(
            desktop, found.windowClass,
            chosen ? chosenPicture(desktop)
                   : DisplayModeChoiceText::tr("%1 draws the desktop icons, so Tesk sets the "
                                               "desktop picture.")
                         .arg(QLatin1String(found.program->name)));
    }
    const std::optional<PictureDesktop> desktop = pictureDesktopFrom(facts.xdgCurrentDesktop);
    const bool waylandShell =
        desktop && (*desktop == PictureDesktop::gnome || *desktop == PictureDesktop::plasma);
    if (waylandShell && onWayland(facts)) {
        return pictureMode(
            *desktop, {},
            chosen ? chosenPicture(*desktop)
                   : DisplayModeChoiceText::tr("%1 on Wayland keeps other windows off the "
                                               "desktop, so Tesk sets the desktop picture.")
                         .arg(desktopName(*desktop)));
    }
    if (chosen && desktop)
        return pictureMode(*desktop, {}, chosenPicture(*desktop));
    if (chosen) {
        return windowMode(DisplayModeChoiceText::tr(
            "Tesk shows its wallpaper in a window: this desktop has no picture "
            "that Tesk knows how to set."));
    }
    return windowMode(DisplayModeChoiceText::tr(
        "No program draws icons on this desktop, so Tesk shows its wallpaper in a "
        "window of its own."));
}

}  // namespace tesk
