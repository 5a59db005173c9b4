#include "soak/SimulatedDesk.h"

#include "app/ContextServices.h"
#include "app/SamplingCoordinator.h"
#include "context/CalendarSources.h"
#include "context/WeatherService.h"
#include "model/AppState.h"
#include "model/NotificationBus.h"
#include "monitors/ActivityMonitor.h"
#include "monitors/AppUsageMonitor.h"
#include "monitors/BatteryMonitor.h"
#include "monitors/DesktopMonitor.h"
#include "monitors/InputMonitor.h"
#include "monitors/NetworkMonitor.h"
#include "monitors/SystemLoadMonitor.h"
#include "pet/PetArtist.h"
#include "pet/PetFrameSource.h"
#include "pet/PetLayout.h"
#include "pet/PetRenderer.h"
#include "platform/BootClock.h"
#include "platform/DefaultsStore.h"
#include "platform/DesktopEntryIndex.h"
#include "platform/FreedMemory.h"
#include "preferences/PreferencesStore.h"
#include "seams/Clock.h"
#include "seams/InputTap.h"
#include "storage/DayKey.h"
#include "storage/UsageStore.h"
#include "support/Eventually.h"
#include "support/Files.h"
#include "support/LoopbackServer.h"
#include "wallpaper/ImageCache.h"
#include "wallpaper/WallpaperFonts.h"
#include "wallpaper/WallpaperScene.h"

#include <malloc.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <ctime>
#include <map>

namespace tesk::soak {

namespace {

constexpr int tickSeconds = SamplingCoordinator::mediumIntervalMs / 1000;
constexpr int slowEvery =
    SamplingCoordinator::slowIntervalMs / SamplingCoordinator::mediumIntervalMs;
constexpr int persistEvery =
    SamplingCoordinator::persistIntervalMs / SamplingCoordinator::mediumIntervalMs;
constexpr int integrationsEvery =
    SamplingCoordinator::integrationsIntervalMs / SamplingCoordinator::mediumIntervalMs;
constexpr int ticksBetweenSwitches = 40;
constexpr int applicationsPerDay = 60;

// Made fresh from the instant on every reading, so that a change of the
// process's time zone shows at once, as it does for the system clock.
class SimulatedClock final : public Clock {
public:
    explicit SimulatedClock(qint64 msecs) : msecs_(msecs) {}
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(msecs_); }
    void advance(qint64 seconds) { msecs_ += seconds * 1000; }

private:
    qint64 msecs_;
};

class TypingHands final : public InputTap {
public:
    bool start(InputSink& sink) override {
        sink_ = &sink;
        return true;
    }
    void type(int keys, int step) {
        if (!sink_)
            return;
        for (int i = 0; i < keys; ++i)
            sink_->keyPressed();
        sink_->pointerMoved(100 + step % 800, 100 + step % 500);
        if (step % 5 == 0)
            sink_->buttonPressed(1);
    }

private:
    InputSink* sink_ = nullptr;
};

// A disk that fills a little each day. The real monitor asks the file system
// of a folder, whose free space other programs change: the days would not
// draw the same texts from run to run.
class FillingDisk final : public DiskUptimeSource {
public:
    FillingDisk(const BootClock& boot, const Clock& clock) : boot_(boot), clock_(clock) {}
    DiskInfo sampleDisk() override {
        constexpr std::int64_t total = 512ll << 30;
        const std::int64_t used = (100ll << 30) + clock_.now().date().dayOfYear() * (1ll << 28);
        return DiskInfo{total - used, total};
    }
    double sampleUptime() override { return boot_.secondsSinceBoot().value_or(0); }

private:
    const BootClock& boot_;
    const Clock& clock_;
};

class NoIdleReading final : public IdleSource {
public:
    double secondsSinceLastInput() override { return 0; }
};

QString windowClass(int number) {
    return QStringLiteral("Soak-App-%1").arg(number);
}

// Names in several scripts and lengths, so that shaping and the fallback of
// fonts see what a real desktop shows.
QString applicationName(int number) {
    switch (number % 4) {
        case 0:
            return QStringLiteral("Editor %1").arg(number);
        case 1:
            return QStringLiteral("Редактор документов %1").arg(number);
        case 2:
            return QStringLiteral("画像ビューア %1").arg(number);
        default:
            return QStringLiteral("A rather long application name for number %1").arg(number);
    }
}

void installApplications(const QString& folder, int count) {
    QDir().mkpath(folder);
    for (int n = 0; n < count; ++n) {
        const QString entry = QStringLiteral(
                                  "[Desktop Entry]\nType=Application\nName=%1\nExec=soak-app-%2\n"
                                  "Icon=%3/icons/soak-app-%2.svg\nStartupWMClass=%4\n")
                                  .arg(applicationName(n))
                                  .arg(n)
                                  .arg(folder, windowClass(n));
        test::writeFile(folder + QStringLiteral("/org.soak.App%1.desktop").arg(n), entry.toUtf8());
    }
}

// Applications told apart by their windows' class and named from the
// installed desktop entries, as the X11 source does.
class InstalledApplications final : public FrontmostAppSource {
public:
    explicit InstalledApplications(const QString& folder)
        : index_(QStringList{folder}, QStringLiteral("C")) {}

    std::optional<FrontmostApp> frontmost() override { return front_; }
    void setActivationCallback(ActivationCallback callback) override {
        activated_ = std::move(callback);
    }

    void bringToFront(int number) {
        WindowIdentity window;
        window.wmInstance = window.wmClass = windowClass(number);
        front_ = index_.identify(window);
        if (front_ && activated_)
            activated_(front_->bundleID);
    }
    qsizetype indexed() const { return index_.entryCount(); }

private:
    DesktopEntryIndex index_;
    std::optional<FrontmostApp> front_;
    ActivationCallback activated_;
};

// Files of /proc and /sys, rewritten in place as the kernel changes them.
class KernelFiles {
public:
    explicit KernelFiles(QString root) : root_(std::move(root)) {}

    const QString& root() const { return root_; }
    QString path(const QString& relative) const { return root_ + QLatin1Char('/') + relative; }
    void write(const QString& relative, const QByteArray& contents) {
        const QString folder = QFileInfo(path(relative)).path();
        if (!folders_.contains(folder)) {
            QDir().mkpath(folder);
            folders_.insert(folder);
        }
        QFile file(path(relative));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(contents);
    }
    void remove(const QString& relative) {
        QDir(path(relative)).removeRecursively();
        folders_.clear();
    }

    void interface(const QString& name, quint64 received, quint64 sent, bool physical) {
        const QString folder = QStringLiteral("sys/class/net/") + name;
        write(folder + QStringLiteral("/statistics/rx_bytes"), QByteArray::number(received) + '\n');
        write(folder + QStringLiteral("/statistics/tx_bytes"), QByteArray::number(sent) + '\n');
        if (physical && !QFileInfo::exists(path(folder + QStringLiteral("/device"))))
            QFile::link(root_ + QStringLiteral("/sys/devices/") + name,
                        path(folder + QStringLiteral("/device")));
    }

    // The machine a moment later: the processor busy by `busy` of the time.
    void advance(qint64 seconds, double busy, bool charging) {
        busyJiffies_ += quint64(seconds * 100 * busy);
        idleJiffies_ += quint64(seconds * 100 * (1 - busy));
        write(QStringLiteral("proc/stat"), QByteArray("cpu  ") + QByteArray::number(busyJiffies_) +
                                               " 0 0 " + QByteArray::number(idleJiffies_) +
                                               " 0 0 0 0 0 0\nbtime 1700000000\n");
        received_ += quint64(seconds) * 20000;
        sent_ += quint64(seconds) * 3000;
        interface(QStringLiteral("eth0"), received_, sent_, true);
        // One percent a minute.
        batterySeconds_ += seconds;
        const int percent = int(batterySeconds_ / 60);
        batterySeconds_ %= 60;
        const int capacity =
            charging ? std::min(100, capacity_ + percent) : std::max(5, capacity_ - percent);
        if (capacity == capacity_ && charging == charging_)
            return;
        capacity_ = capacity;
        charging_ = charging;
        write(QStringLiteral("sys/class/power_supply/BAT0/capacity"),
              QByteArray::number(capacity_) + '\n');
        write(QStringLiteral("sys/class/power_supply/BAT0/status"),
              charging ? "Charging\n" : "Discharging\n");
        write(QStringLiteral("sys/class/power_supply/AC/online"), charging ? "1\n" : "0\n");
    }

    void prepare() {
        write(QStringLiteral("proc/meminfo"),
              "MemTotal:       16000000 kB\nMemFree:         1000 kB\n"
              "MemAvailable:    8000000 kB\n");
        write(QStringLiteral("sys/class/power_supply/AC/type"), "Mains\n");
        write(QStringLiteral("sys/class/power_supply/BAT0/type"), "Battery\n");
        write(QStringLiteral("sys/class/power_supply/BAT0/present"), "1\n");
        interface(QStringLiteral("lo"), 0, 0, false);
        advance(1, 0.1, true);
    }

private:
    QString root_;
    quint64 busyJiffies_ = 0;
    quint64 idleJiffies_ = 0;
    quint64 received_ = 0;
    quint64 sent_ = 0;
    int capacity_ = 50;
    bool charging_ = false;
    qint64 batterySeconds_ = 0;
    QSet<QString> folders_;
};

// A private home, in memory where the system offers it: a month of kernel
// files rewritten every 3 s and a save every minute then takes minutes.
class Home {
public:
    Home()
        : dir_(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                   ? QStringLiteral("/dev/shm/tesk-soak-XXXXXX")
                   : QDir::tempPath() + QStringLiteral("/tesk-soak-XXXXXX")) {}
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// A display as the wallpaper's window sees it: its scene and its pixels.
struct Display {
    QString name;
    QSizeF size;
    qreal scale = 1;
    WallpaperScene scene;
    QImage pixels;

    Display(QString displayName, QSizeF points, qreal deviceScale)
        : name(std::move(displayName)),
          size(points),
          scale(deviceScale),
          pixels((points * deviceScale).toSize(), QImage::Format_ARGB32_Premultiplied) {
        pixels.setDevicePixelRatio(deviceScale);
        pixels.fill(Qt::black);
    }

    void update(const WallpaperSources& sources, const WallpaperScene::ChangedFields* changed) {
        const QRegion dirty = scene.update(sources, size, changed);
        if (dirty.isEmpty())
            return;
        QPainter painter(&pixels);
        scene.paint(painter, dirty);
    }
};

struct DisplayPlan {
    QString name;
    QSizeF size;
    qreal scale;
    // Plugged in on the days this holds, from `from` to `until` local time.
    bool (*onDay)(int day);
    QTime from;
    QTime until;
};

// The laptop's own display always; an external monitor on two days of three
// and a projector every other day, each for some hours. Day 1 has them all,
// so that every later day is measured against a day that had as much to draw.
const std::vector<DisplayPlan>& displayPlans() {
    static const std::vector<DisplayPlan> plans{
        {QStringLiteral("eDP-1"), QSizeF(1920, 1080), 1, [](int) { return true; }, QTime(0, 0),
         QTime(23, 59, 59)},
        {QStringLiteral("DP-1"), QSizeF(2560, 1440), 1, [](int day) { return day % 3 != 0; },
         QTime(9, 0), QTime(17, 0)},
        {QStringLiteral("HDMI-1"), QSizeF(1280, 800), 2, [](int day) { return day % 2 == 1; },
         QTime(13, 30), QTime(15, 30)},
    };
    return plans;
}

// Where the user travels: the zone the process takes from that day on.
const char* zoneFromDay(int day) {
    if (day >= 25)
        return "Europe/Berlin";
    if (day >= 20)
        return "Asia/Tokyo";
    if (day >= 10)
        return "America/New_York";
    return "Europe/Berlin";
}

void useZone(const char* zone) {
    qputenv("TZ", zone);
    tzset();
}

bool workingHours(const QTime& local) {
    return (local >= QTime(8, 0) && local < QTime(12, 0)) ||
           (local >= QTime(13, 0) && local < QTime(18, 0));
}

// Every other night the machine sleeps from half past eleven until half past
// seven; the others it stays on, idle, through midnight.
bool sleepsTonight(int day) {
    return day % 2 == 1;
}

qint64 statusKiB(const QByteArray& status, const QByteArray& field) {
    const qsizetype at = status.indexOf("\n" + field + ":");
    if (at < 0)
        return 0;
    const qsizetype start = at + field.size() + 2;
    const qsizetype end = status.indexOf("kB", start);
    return status.mid(start, end - start).trimmed().toLongLong();
}

std::string onThisDayAnswer() {
    std::string body = R"({"events":[)";
    for (int i = 0; i < 12; ++i)
        body += (i ? "," : "") + std::string(R"({"year":")") + std::to_string(1900 + i * 7) +
                R"(","description":"Something that happened in the year number )" +
                std::to_string(i) + R"("})";
    return body + "]}";
}

}  // namespace

qsizetype DayFigures::cacheCount(const QString& name) const {
    for (const CacheSize& cache : caches) {
        if (cache.name == name)
            return cache.count;
    }
    return 0;
}

DayFigures processFigures() {
    DayFigures figures;
    QFile file(QStringLiteral("/proc/self/status"));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray status = "\n" + file.readAll();
        figures.rssKiB = statusKiB(status, "VmRSS");
        figures.anonKiB = statusKiB(status, "RssAnon");
        figures.shmemKiB = statusKiB(status, "RssShmem");
    }
    const struct mallinfo2 heap = mallinfo2();
    figures.heapInUseKiB = qint64((heap.uordblks + heap.hblkhd) / 1024);
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& name :
         descriptors.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (QFile::symLinkTarget(descriptors.filePath(name)).contains(QLatin1String("socket:[")))
            ++figures.sockets;
        else
            ++figures.openFiles;
    }
    return figures;
}

namespace {

// What a straight line fitted through `value` of days 2 on grows by from the
// second day to the last.
double trendGrowth(const std::vector<DayFigures>& days, qint64 (*value)(const DayFigures&)) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const DayFigures& day : days) {
        if (day.day < 2)
            continue;
        const double x = day.day;
        const double y = double(value(day));
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double spread = n * sxx - sx * sx;
    if (n < 2 || spread <= 0)
        return 0;
    return (n * sxy - sx * sy) / spread * (days.back().day - 2);
}

void memoryProblems(const std::vector<DayFigures>& days, qint64 allowanceKiB,
                    QStringList& problems) {
    const struct {
        const char* name;
        qint64 (*value)(const DayFigures&);
    } measures[] = {{"private memory", [](const DayFigures& d) { return d.privateKiB(); }},
                    {"resident set", [](const DayFigures& d) { return d.rssKiB; }}};
    for (const auto& measure : measures) {
        const double growth = trendGrowth(days, measure.value);
        if (growth > double(allowanceKiB))
            problems << QStringLiteral("%1 grows by %2 KiB from day 2 to day %3 along its trend")
                            .arg(QLatin1String(measure.name))
                            .arg(qint64(growth))
                            .arg(days.back().day);
        const qint64 first = measure.value(days.front());
        for (const DayFigures& day : days) {
            if (measure.value(day) - first > 2 * allowanceKiB)
                problems << QStringLiteral("day %1: %2 %3 KiB, %4 KiB on day 1")
                                .arg(day.day)
                                .arg(QLatin1String(measure.name))
                                .arg(measure.value(day))
                                .arg(first);
        }
    }
}

}  // namespace

QStringList flatnessProblems(const std::vector<DayFigures>& days, int settlingDays,
                             std::optional<qint64> memoryAllowanceKiB) {
    QStringList problems;
    if (days.empty())
        return {QStringLiteral("no day was lived")};
    const DayFigures& first = days.front();
    const QString socketsName = QStringLiteral("\nsockets");
    std::map<QString, qsizetype> settled;
    for (const DayFigures& day : days) {
        if (day.day <= settlingDays) {
            for (const CacheSize& cache : day.caches)
                settled[cache.name] = std::max(settled[cache.name], cache.count);
            settled[socketsName] = std::max<qsizetype>(settled[socketsName], day.sockets);
            continue;
        }
        if (day.openFiles != first.openFiles)
            problems << QStringLiteral("day %1: %2 open files, %3 on day 1")
                            .arg(day.day)
                            .arg(day.openFiles)
                            .arg(first.openFiles);
        if (day.sockets > settled[socketsName])
            problems << QStringLiteral("day %1: %2 sockets, at most %3 before")
                            .arg(day.day)
                            .arg(day.sockets)
                            .arg(settled[socketsName]);
        for (const CacheSize& cache : day.caches) {
            if (cache.count > settled[cache.name])
                problems << QStringLiteral("day %1: %2 holds %3 entries, at most %4 before")
                                .arg(day.day)
                                .arg(cache.name)
                                .arg(cache.count)
                                .arg(settled[cache.name]);
        }
    }
    if (memoryAllowanceKiB)
        memoryProblems(days, *memoryAllowanceKiB, problems);
    return problems;
}

struct SimulatedDesk::Parts {
    explicit Parts(int applications)
        : applicationCount(applications),
          clock(QDateTime(QDate(2026, 3, 2), QTime(7, 0), QTimeZone("Europe/Berlin"))
                    .toMSecsSinceEpoch()),
          kernel(home.file(QStringLiteral("kernel"))),
          defaults(home.file(QStringLiteral("config/defaults.json"))),
          preferences(defaults, bus, UnitSystem::metric),
          store(UsageStore::openInFolder(home.file(QStringLiteral("data")))),
          apps((installApplications(home.file(QStringLiteral("applications")), applications),
                home.file(QStringLiteral("applications")))) {
        mapLargeBlocksApart();  // as Tesk does first
        useZone(zoneFromDay(1));
        loadWallpaperFonts();
        prepareHome();
        context = std::make_unique<ContextServices>(
            defaults, tickClock,
            ContextServices::Options{Endpoints::allAt(server.base()), false, false});
        makeMonitors();
        state = std::make_unique<AppState>(tickClock.now());
        makeCoordinator();
        QObject::connect(state.get(), &AppState::changed, state.get(),
                         [this](AppState::Field field) { changed.insert(field); });
    }

    void prepareHome() {
        kernel.prepare();
        QDir().mkpath(home.file(QStringLiteral("Desktop")));
        serveTheDaysAnswers();
        defaults.setString(QStringLiteral("vimo.location.manual"), QStringLiteral("48.85,2.35"));
        writeCalendar();
        defaults.setData(CalendarSources::key,
                         QJsonArray{home.file(QStringLiteral("calendar.ics"))});
    }

    void makeMonitors() {
        systemLoad = std::make_unique<SystemLoadMonitor>(kernel.path(QStringLiteral("proc")));
        network = std::make_unique<NetworkMonitor>(kernel.path(QStringLiteral("sys")), bootClock,
                                                   nullptr);
        battery = std::make_unique<BatteryMonitor>(nullptr, kernel.path(QStringLiteral("sys")));
        diskUptime = std::make_unique<FillingDisk>(bootClock, tickClock);
        desktop = std::make_unique<DesktopMonitor>(home.file(QStringLiteral("Desktop")));
        appUsage = std::make_unique<AppUsageMonitor>(apps, tickClock);
        activity = std::make_unique<ActivityMonitor>(tickClock);
        input = std::make_unique<InputMonitor>(tickClock, &hands, &bootClock);
        idle = std::make_unique<IdleFromInput>(*input, noIdleReading, bootClock);
    }

    // Wired as the runtime wires it, activations included.
    void makeCoordinator() {
        CoordinatorMonitors monitors{*appUsage, *input, *activity, *idle};
        monitors.systemLoad = systemLoad.get();
        monitors.network = network.get();
        monitors.battery = battery.get();
        monitors.diskUptime = diskUptime.get();
        monitors.desktop = desktop.get();
        monitors.context = context.get();
        coordinator = std::make_unique<SamplingCoordinator>(*state, tickClock, *store, preferences,
                                                            bus, monitors);
        apps.setActivationCallback([this](const QString& bundleID) {
            appUsage->noteActivation(bundleID);
            QMetaObject::invokeMethod(coordinator.get(), &SamplingCoordinator::onActivation,
                                      Qt::QueuedConnection);
        });
    }

    ~Parts() {
        coordinator->persist();
        context->web.waitForDone(30000);
        if (zoneBefore)
            qputenv("TZ", *zoneBefore);
        else
            qunsetenv("TZ");
        tzset();
    }

    // Every answer closes its connection: one kept alive for some real
    // seconds would be open at the end of some days and not of others.
    void serveTheDaysAnswers() {
        const std::map<std::string, std::string> answers{
            {"/v1/forecast", R"({"current":{"temperature_2m":12.5,"apparent_temperature":10.0,)"
                             R"("weather_code":61,"is_day":1}})"},
            {"/v1/air-quality", R"({"current":{"us_aqi":17}})"},
            {"/api/random",
             R"([{"q":"Simplicity is prerequisite for reliability.","a":"E. W. Dijkstra"}])"},
            {"/v1/satellites/25544",
             R"({"name":"iss","latitude":10.5,"longitude":20.25,"altitude":420.5})"}};
        server.onAnyOtherPath([answers, history = onThisDayAnswer()](
                                  const httplib::Request& request, httplib::Response& response) {
            response.set_header("Connection", "close");
            const auto found = answers.find(request.path);
            if (found != answers.end())
                response.set_content(found->second, "application/json");
            else if (request.path.rfind("/on-this-day/", 0) == 0)
                response.set_content(history, "application/json");
            else
                response.status = 404;
        });
    }

    void writeCalendar() {
        const QByteArray calendar =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Soak//EN\r\n"
            "BEGIN:VEVENT\r\nUID:standup@soak\r\nDTSTART:20260302T090000Z\r\n"
            "DTEND:20260302T091500Z\r\nRRULE:FREQ=DAILY\r\nSUMMARY:Stand-up\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nUID:review@soak\r\nDTSTART:20260303T140000Z\r\n"
            "DTEND:20260303T150000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=TU,TH\r\nSUMMARY:Review\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n";
        test::writeFile(home.file(QStringLiteral("calendar.ics")), calendar);
    }

    QDateTime localNow() const { return tickClock.now(); }

    WallpaperSources sources() {
        return WallpaperSources{*state, preferences, IntegrationFacts{},
                                coordinator->usualActiveSeconds(), [](int code, bool isDay) {
                                    const WeatherDescription d =
                                        WeatherService::describe(code, isDay);
                                    return WeatherCondition{d.text, d.symbol};
                                }};
    }

    // Lets every answer under way arrive, so that each day sees the same
    // answers at the same moments.
    void settle() {
        do {
            context->web.waitForDone(30000);
            QCoreApplication::processEvents();
        } while (!context->web.waitForDone(0));
    }

    void tick() {
        const ClockHold hold(tickClock);
        coordinator->mediumTick();
        if (tickNumber % slowEvery == 0)
            coordinator->slowTick();
        if (tickNumber % persistEvery == 0)
            coordinator->persist();
        if (tickNumber % integrationsEvery == 0)
            coordinator->fetchIntegrations();
    }

    void followDisplays(int day, const QTime& local) {
        for (const DisplayPlan& plan : displayPlans()) {
            const bool wanted = plan.onDay(day) && local >= plan.from && local < plan.until;
            const auto found = displays.find(plan.name);
            if (wanted && found == displays.end()) {
                auto display = std::make_unique<Display>(plan.name, plan.size, plan.scale);
                display->update(sources(), nullptr);
                displays.emplace(plan.name, std::move(display));
            } else if (!wanted && found != displays.end()) {
                displays.erase(found);
            }
        }
    }

    void drawDisplays() {
        if (changed.isEmpty())
            return;
        const WallpaperSources now = sources();
        for (auto& [name, display] : displays)
            display->update(now, &changed);
        changed.clear();
    }

    // A minute of the pet walking along the bottom of the first display.
    void walkThePet(int day) {
        const auto found = displays.find(displayPlans().front().name);
        if (found == displays.end())
            return;
        const Display& display = *found->second;
        const PetKind kind = PetKind(day % 5);
        const double height = petHeight(PetSize::medium);
        const PetPlacement placement = petPlacement(display.size, 0, height);
        const PetStage stage{kind, height, placement.minX, placement.maxX, false, false};
        const auto first = PetEngine::Clock::time_point(
            std::chrono::milliseconds(qint64(*bootClock.secondsSinceBoot() * 1000)));
        PetBatch batch(artists.artist(kind, display.scene.palette().accent));
        batch.placement = placement;
        batch.height = height;
        batch.ratio = display.scale;
        batch.translucent = true;
        batch.bounds = QRect(QPoint(), display.size.toSize());
        for (const PlannedFrame& frame : petFrames.plan(first, stage)) {
            PetSprite buffers;
            if (!spareSprites.empty()) {
                buffers = std::move(spareSprites.back());
                spareSprites.pop_back();
            }
            batch.items.push_back(
                {frame.due, frame.framesPerSecond, frame.pose, std::move(buffers)});
        }
        for (DrawnFrame& drawn : drawBatch(batch))
            spareSprites.push_back(std::move(drawn.sprite));
    }

    void changeTheDesktopFolder(int day) {
        const QString folder = home.file(QStringLiteral("Desktop"));
        test::writeFile(folder + QStringLiteral("/notes-%1.txt").arg(day), "notes\n");
        QFile::remove(folder + QStringLiteral("/notes-%1.txt").arg(day - 3));
    }

    // A phone tethered over USB for the working hours, a container's
    // virtual interface each day.
    void followInterfaces(int day, const QTime& local) {
        const QString phone = QStringLiteral("usb%1").arg(day);
        const QString container = QStringLiteral("veth%1").arg(day);
        const bool tethered = local >= QTime(10, 0) && local < QTime(16, 0);
        if (tethered) {
            const quint64 seconds = quint64(QTime(10, 0).secsTo(local));
            kernel.interface(phone, seconds * 5000, seconds * 700, true);
            kernel.interface(container, seconds * 10, seconds * 10, false);
        } else if (QFileInfo::exists(kernel.path(QStringLiteral("sys/class/net/") + phone))) {
            kernel.remove(QStringLiteral("sys/class/net/") + phone);
            kernel.remove(QStringLiteral("sys/class/net/") + container);
        }
    }

    void sleepUntilMorning() {
        const QDateTime now = localNow();
        const QDateTime morning(now.date().addDays(1), QTime(7, 30));
        const qint64 seconds = now.secsTo(morning);
        clock.advance(seconds);
        bootClock.advance(double(seconds));
        kernel.advance(seconds, 0, true);
    }

    DayFigures figuresOf(int day, const QDate& date) {
        DayFigures figures = processFigures();
        figures.day = day;
        figures.date = date;
        figures.zone = QString::fromLatin1(qgetenv("TZ"));
        figures.displays = int(displays.size());
        figures.appsOfTheDay = int(store->loadAppUsage(dayKey(date)).size());
        for (CacheSize& cache : cacheSizes()) {
            cache.count = mostHeldToday[cache.name];
            figures.caches.push_back(cache);
        }
        mostHeldToday.clear();
        return figures;
    }

    std::vector<CacheSize> cacheSizes() {
        std::vector<CacheSize> sizes;
        for (const DrawingCacheSize& cache : drawingCacheSizes())
            sizes.push_back({cache.name, cache.count, cache.bytes});
        sizes.push_back({QStringLiteral("desktop entries"), apps.indexed(), 0});
        sizes.push_back(
            {QStringLiteral("applications today"), appUsage->usageByBundle().size(), 0});
        sizes.push_back({QStringLiteral("pet sprites"), qsizetype(spareSprites.size()), 0});
        sizes.push_back({QStringLiteral("displays"), qsizetype(displays.size()), 0});
        return sizes;
    }

    // Caches that drop entries all at once when full end a day holding any
    // number up to their bound: the most held during the day tells growth.
    void noteCacheSizes() {
        for (const CacheSize& cache : cacheSizes())
            mostHeldToday[cache.name] = std::max(mostHeldToday[cache.name], cache.count);
    }

    // One 3 s step of the day at `day`'s local time.
    void step(int day) {
        clock.advance(tickSeconds);
        bootClock.advance(tickSeconds);
        ++tickNumber;
        const QTime local = localNow().time();
        const bool working = workingHours(local);
        kernel.advance(tickSeconds, working ? 0.3 : 0.02, !working);
        if (working) {
            hands.type(4 + int(tickNumber % 5), int(tickNumber));
            if (tickNumber % ticksBetweenSwitches == 0)
                apps.bringToFront((day * applicationsPerDay +
                                   int(tickNumber / ticksBetweenSwitches) % applicationsPerDay) %
                                  applicationCount);
        }
        const int minute = local.hour() * 60 + local.minute();
        if (minute != lastMinute) {
            lastMinute = minute;
            followDisplays(day, local);
            followInterfaces(day, local);
            if (working)
                walkThePet(day);
        }
        tick();
        settle();
        drawDisplays();
        if (local.second() < tickSeconds)
            noteCacheSizes();
    }

    void run(int days, const std::function<void(const DayFigures&)>& afterDay) {
        context->location.start();
        tick();
        settle();
        QDate today = localNow().date();
        for (int day = 1; day <= days;) {
            liveOn(day, today);
            if (localNow().date() == today)
                continue;
            afterDay(endOfDay(day, today));
            today = localNow().date();
            ++day;
            changeTheDesktopFolder(day);
        }
    }

    // One step, and the day's journey and the night's sleep when they are due.
    void liveOn(int day, const QDate& today) {
        step(day);
        if (localNow().time() >= QTime(12, 30) && qgetenv("TZ") != zoneFromDay(day)) {
            useZone(zoneFromDay(day));
            step(day);
        }
        if (sleepsTonight(day) && localNow().time() >= QTime(23, 30) &&
            localNow().date() == today) {
            sleepUntilMorning();
            apps.bringToFront(day % applicationCount);
            step(day);
        }
    }

    DayFigures endOfDay(int day, const QDate& date) {
        settle();
        noteCacheSizes();
        // The loopback server closes each connection on its own thread.
        test::eventually([] { return processFigures().sockets <= 1; }, 2000);
        // The server keeps every request it saw: a cost of this program, not
        // of what it measures.
        server.clearRequests();
        return figuresOf(day, date);
    }

    int applicationCount;
    std::optional<QByteArray> zoneBefore =
        qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
    Home home;
    test::LoopbackServer server;
    SimulatedClock clock;
    TickClock tickClock{clock};
    ManualBootClock bootClock{1000};
    KernelFiles kernel;
    DefaultsStore defaults;
    NotificationBus bus;
    PreferencesStore preferences;
    std::unique_ptr<UsageStore> store;
    InstalledApplications apps;
    TypingHands hands;
    NoIdleReading noIdleReading;
    std::unique_ptr<ContextServices> context;
    std::unique_ptr<SystemLoadMonitor> systemLoad;
    std::unique_ptr<NetworkMonitor> network;
    std::unique_ptr<BatteryMonitor> battery;
    std::unique_ptr<FillingDisk> diskUptime;
    std::unique_ptr<DesktopMonitor> desktop;
    std::unique_ptr<AppUsageMonitor> appUsage;
    std::unique_ptr<ActivityMonitor> activity;
    std::unique_ptr<InputMonitor> input;
    std::unique_ptr<IdleFromInput> idle;
    std::unique_ptr<AppState> state;
    std::unique_ptr<SamplingCoordinator> coordinator;
    WallpaperScene::ChangedFields changed;
    std::map<QString, std::unique_ptr<Display>> displays;
    PetFrameSource petFrames{PetKind::cat, std::make_unique<SeededRandom>(7)};
    ArtistCache artists;
    std::vector<PetSprite> spareSprites;
    std::map<QString, qsizetype> mostHeldToday;
    qint64 tickNumber = 0;
    int lastMinute = -1;
};

SimulatedDesk::SimulatedDesk(int applications) : parts_(std::make_unique<Parts>(applications)) {}

SimulatedDesk::~SimulatedDesk() = default;

void SimulatedDesk::run(int days, const std::function<void(const DayFigures&)>& afterDay) {
    parts_->run(days, afterDay);
}

}  // namespace tesk::soak
