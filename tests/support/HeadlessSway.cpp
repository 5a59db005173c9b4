/*
 * Runs sway on the wlroots headless backend inside a temporary folder that serves as its home and
 * runtime directory. The constructor writes a config there, starts sway, through setpriv as a
 * dedicated system user when running as root, and waits until its IPC socket answers get_outputs;
 * a failure stores a reason in problem_ and leaves ready_ false. Later calls run Wayland tools
 * such as swaymsg and grim in environment(), which points them at the folder's sockets, and keep
 * long-lived programs in processes_ beside sway.
 */
#include "support/HeadlessSway.h"

#include "support/KeptProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>

#include <optional>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk::test {

namespace {

const char* const kUser = "tesk-wayland";

// The unprivileged user sway runs as under root; nothing when none can be had.
std::optional<passwd> swayUser() {
    // getpwnam returns shared storage, so the record is copied at once; only its numeric ids are
    // used later.
    if (passwd* found = getpwnam(kUser))
        return *found;
    QProcess add;
    add.start(
        QStringLiteral("useradd"),
        {QStringLiteral("--system"), QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
         QStringLiteral("/usr/sbin/nologin"), QString::fromLatin1(kUser)});
    add.waitForFinished(30000);
    // Success is judged by a second lookup rather than useradd's exit code, so a user that exists
    // by now counts either way.
    if (passwd* found = getpwnam(kUser))
        return *found;
    return std::nullopt;
}

}  // namespace

HeadlessSway::HeadlessSway(Options options) {
    if (QStandardPaths::findExecutable(QStringLiteral("sway")).isEmpty()) {
        problem_ = QStringLiteral("sway is not installed");
        return;
    }
    if (!runtime_.isValid()) {
        problem_ = QStringLiteral("no temporary folder");
        return;
    }
    const QString dir = runtime_.path();
    // With the default 640x480 size the second line reads "output HEADLESS-1 mode 640x480 position
    // 0 0"; the Options::config lines follow these two.
    QStringList config = {QStringLiteral("xwayland disable"),
                          QStringLiteral("output HEADLESS-1 mode %1x%2 position 0 0")
                              .arg(options.size.width())
                              .arg(options.size.height())};
    config += options.config;
    QFile file(dir + QStringLiteral("/config"));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(config.join(QLatin1Char('\n')).toUtf8()) < 0) {
        problem_ = QStringLiteral("cannot write sway's configuration");
        return;
    }
    file.close();

    // Starts empty and takes only PATH from this process, so host Wayland or sway variables cannot
    // leak into the private compositor.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), dir);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    QString program = QStringLiteral("sway");
    QStringList arguments = {QStringLiteral("-c"), dir + QStringLiteral("/config")};
    if (geteuid() == 0) {
        const std::optional<passwd> user = swayUser();
        if (!user) {
            problem_ = QStringLiteral("sway refuses root, and no user could be made to run it");
            return;
        }
        // The unprivileged user must own the folder to create its sockets there.
        if (chown(QFile::encodeName(dir).constData(), user->pw_uid, user->pw_gid) != 0) {
            problem_ = QStringLiteral("cannot give the runtime folder to sway's user");
            return;
        }
        arguments.prepend(program);
        // With uid 999 the command becomes setpriv --reuid=999 --regid=<gid> --clear-groups --
        // sway -c <dir>/config.
        arguments = QStringList{QStringLiteral("--reuid=%1").arg(user->pw_uid),
                                QStringLiteral("--regid=%1").arg(user->pw_gid),
                                QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                    arguments;
        program = QStringLiteral("setpriv");
    }
    chmod(QFile::encodeName(dir).constData(), 0700);
    auto sway = std::make_unique<QProcess>();
    sway->setProcessEnvironment(env);
    sway->setStandardOutputFile(dir + QStringLiteral("/sway.log"));
    sway->setStandardErrorFile(dir + QStringLiteral("/sway.log"));
    sway->start(program, arguments);
    QProcess* started = sway.get();
    processes_.push_back(std::move(sway));
    // Returning true once sway has exited ends the wait early; the check after it tells that case
    // apart. Sockets are listed only with QDir::System, and success needs both the Wayland socket
    // and an IPC socket that answers.
    const bool up = eventually([&] {
        if (started->state() == QProcess::NotRunning)
            return true;
        const QStringList sockets =
            QDir(dir).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        if (sockets.isEmpty() || socket().isEmpty())
            return false;
        swaySocket_ = dir + QLatin1Char('/') + sockets.first();
        return message({QStringLiteral("-t"), QStringLiteral("get_outputs")}).isArray();
    });
    if (!up || started->state() == QProcess::NotRunning) {
        QFile log(dir + QStringLiteral("/sway.log"));
        log.open(QIODevice::ReadOnly);
        // Only the log's last 600 characters are kept in the reason.
        problem_ =
            QStringLiteral("sway did not start: ") + QString::fromUtf8(log.readAll()).right(600);
        return;
    }
    ready_ = true;
}

HeadlessSway::~HeadlessSway() {
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        (*it)->terminate();
        if (!(*it)->waitForFinished(5000)) {
            (*it)->kill();
            (*it)->waitForFinished(3000);
        }
    }
}

QString HeadlessSway::socket() const {
    const QStringList sockets =
        QDir(runtime_.path()).entryList({QStringLiteral("wayland-*")}, QDir::System);
    // Skips the wayland-N.lock file beside each socket and returns a full path, or empty before
    // sway has made one.
    for (const QString& name : sockets)
        if (!name.endsWith(QLatin1String(".lock")))
            return runtime_.path() + QLatin1Char('/') + name;
    return {};
}

QProcessEnvironment HeadlessSway::environment() const {
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), runtime_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket());
    env.insert(QStringLiteral("SWAYSOCK"), swaySocket_);
    return env;
}

bool HeadlessSway::run(const QString& program, const QStringList& arguments, QByteArray* output) {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    // A tool that runs past 15 s is killed and counts as failed; otherwise success needs a normal
    // exit with code 0.
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(3000);
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QJsonDocument HeadlessSway::message(const QStringList& arguments) {
    QByteArray reply;
    // -r asks swaymsg for raw JSON; without a known IPC socket nothing runs and a null document
    // comes back, as it does for output that is not JSON.
    if (swaySocket_.isEmpty() ||
        !run(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-r")} + arguments, &reply))
        return {};
    return QJsonDocument::fromJson(reply);
}

bool HeadlessSway::command(const QString& text) {
    const QJsonDocument reply = message({text});
    if (!reply.isArray())
        return false;
    // A command reply is an array with one result per command, so "focus left; split h" must
    // succeed in both parts.
    for (const auto& result : reply.array())
        if (!result.toObject().value(QStringLiteral("success")).toBool())
            return false;
    return true;
}

QImage HeadlessSway::shot(const QString& output) {
    QByteArray png;
    // Given - as the file, grim writes the PNG to standard output.
    if (!run(QStringLiteral("grim"), {QStringLiteral("-o"), output, QStringLiteral("-")}, &png))
        return {};
    return QImage::fromData(png, "PNG");
}

QProcess* HeadlessSway::start(const QString& program, const QStringList& arguments) {
    // Kept in processes_ after sway, so the destructor ends it before sway.
    return startKept(processes_, environment(), program, arguments);
}

}  // namespace tesk::test
