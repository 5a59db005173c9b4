// A .desktop file of an application folder, and what a window says about the
// application that owns it: four pieces cut at 0x01 (GTK application id, KDE
// desktop file, WM_CLASS instance and class), then the file.

#include "FuzzInput.h"
#include "platform/DesktopEntryIndex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    static const QString folder = dir.filePath(QStringLiteral("applications"));
    static const bool made = QDir().mkpath(folder);
    if (!made)
        return 0;

    tesk::fuzz::FuzzInput input(data, size);
    tesk::WindowIdentity window;
    window.gtkApplicationId = QString::fromUtf8(input.takePiece('\x01'));
    window.kdeDesktopFile = QString::fromUtf8(input.takePiece('\x01'));
    window.wmInstance = QString::fromUtf8(input.takePiece('\x01'));
    window.wmClass = QString::fromUtf8(input.takePiece('\x01'));
    QFile file(folder + QStringLiteral("/org.example.App.desktop"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(input.rest());
    file.close();

    tesk::DesktopEntryIndex index({folder}, QStringLiteral("de_DE"));
    index.byId(QStringLiteral("org.example.App"));
    index.identify(window);
    return 0;
}
