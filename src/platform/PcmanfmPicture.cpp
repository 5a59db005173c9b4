#include "platform/PcmanfmPicture.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace tesk {

namespace {

// Undoes the escapes of a GLib key file value.
QString keyFileValue(const QString& text) {
    QString value;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != QLatin1Char('\\') || at + 1 == text.size()) {
            value += text[at];
            continue;
        }
        const QChar letter = text[++at];
        const qsizetype known = QStringLiteral("sntr\\").indexOf(letter);
        value += known < 0 ? letter : QStringLiteral(" \n\t\r\\")[known];
    }
    return value;
}

// The value of `key` in the `[group]` of a GLib key file; nothing when the
// file or the key is not there.
std::optional<QString> keyFileEntry(const QString& path, const QString& group, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool inGroup = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line.trimmed() == header;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inGroup && equals > 0 && line.left(equals).trimmed() == key)
            return keyFileValue(line.mid(equals + 1).trimmed());
    }
    return std::nullopt;
}

}  // namespace

PcmanfmPicture::PcmanfmPicture(ToolRunner& runner, QString configRoot, Program program)
    : runner_(runner), configRoot_(std::move(configRoot)), program_(program) {}

QString PcmanfmPicture::firstExisting(const QStringList& files) const {
    for (const QString& file : files) {
        const QString path = QDir(configRoot_).filePath(file);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

std::optional<QString> PcmanfmPicture::readPcmanfm() const {
    return keyFileEntry(firstExisting({QStringLiteral("pcmanfm/LXDE/desktop-items-0.conf"),
                                       QStringLiteral("pcmanfm/default/desktop-items-0.conf")}),
                        QStringLiteral("*"), QStringLiteral("wallpaper"));
}

std::optional<QString> PcmanfmPicture::readPcmanfmQt() const {
    const QString path = firstExisting({QStringLiteral("pcmanfm-qt/lxqt/settings.conf"),
                                        QStringLiteral("pcmanfm-qt/default/settings.conf")});
    if (path.isEmpty())
        return std::nullopt;
    const QVariant value =
        QSettings(path, QSettings::IniFormat).value(QStringLiteral("Desktop/Wallpaper"));
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<QString> PcmanfmPicture::current(const QString&) {
    return program_ == Program::pcmanfm ? readPcmanfm() : readPcmanfmQt();
}

PictureChange PcmanfmPicture::set(const QString&, const QString& path) {
    const QString program =
        program_ == Program::pcmanfm ? QStringLiteral("pcmanfm") : QStringLiteral("pcmanfm-qt");
    const ToolRun run = runner_.run(program, {QStringLiteral("--set-wallpaper=") + path,
                                              QStringLiteral("--wallpaper-mode=stretch")});
    if (!run.finished) {
        return PictureChange::notSupported(
            QStringLiteral("Tesk could not run %1, which draws this desktop.").arg(program));
    }
    if (run.exitCode != 0)
        return PictureChange::failure(
            QStringLiteral("%1 did not take the new desktop picture.").arg(program));
    return PictureChange::success();
}

}  // namespace tesk
