#pragma once

#include "support/Eventually.h"

#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace tesk::test {

// A headless sway for one test, drawing with pixman into memory. Sway will
// not run as root, so under root it runs as an unprivileged user of its own
// (made once) in a runtime folder that user owns; the test and the tools it
// runs reach its sockets by their paths. Everything ends with the object.
class HeadlessSway {
public:
    struct Options {
        QSize size{640, 480};
        // Extra lines of sway's configuration.
        QStringList config;
    };
    explicit HeadlessSway(Options options);
    HeadlessSway() : HeadlessSway(Options{}) {}
    ~HeadlessSway();

    bool isReady() const { return ready_; }
    // Why it did not start, for a skipped test.
    const QString& problem() const { return problem_; }

    // The compositor's socket, for wl_display_connect.
    QString socket() const;
    // For Wayland programs started on it (foot, grim, swaymsg).
    QProcessEnvironment environment() const;

    // swaymsg with `arguments`; its reply as JSON, or null when it failed.
    QJsonDocument message(const QStringList& arguments);
    bool command(const QString& text);
    // What `output` shows (grim).
    QImage shot(const QString& output = QStringLiteral("HEADLESS-1"));
    // A program left running until the end of the test.
    QProcess* start(const QString& program, const QStringList& arguments);

private:
    bool run(const QString& program, const QStringList& arguments, QByteArray* output);

    QTemporaryDir runtime_;
    QString swaySocket_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    bool ready_ = false;
    QString problem_;
};

}  // namespace tesk::test
