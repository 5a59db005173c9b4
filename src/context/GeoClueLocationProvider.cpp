/*
 * Drives a GeoClue2 client through a chain of asynchronous D-Bus calls. start asks the manager for
 * a client path once; configureClient then sets DesktopId, accuracy and distance threshold one
 * after another, and startClient subscribes to LocationUpdated and calls Start. Each update's
 * Location object is read with Properties.GetAll and passed to deliver. whenDone attaches a
 * continuation to every pending call and, except for optional steps, turns an error into giveUp,
 * after which start does nothing. wanted_, running_ and connected_ let start and stop be called in
 * any order while calls are still in flight.
 */
#include "context/GeoClueLocationProvider.h"

#include "platform/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

namespace tesk {

namespace {
const QString service = QStringLiteral("org.freedesktop.GeoClue2");
const QString managerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString managerInterface = QStringLiteral("org.freedesktop.GeoClue2.Manager");
const QString clientInterface = QStringLiteral("org.freedesktop.GeoClue2.Client");
const QString locationInterface = QStringLiteral("org.freedesktop.GeoClue2.Location");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
}  // namespace

GeoClueLocationProvider::GeoClueLocationProvider(QDBusConnection bus, QString desktopId,
                                                 QObject* parent)
    : LocationProvider(parent), bus_(std::move(bus)), desktopId_(std::move(desktopId)) {}

GeoClueLocationProvider::~GeoClueLocationProvider() {
    // Stop is sent only if the client is running, and asynchronously, so the destructor does not
    // wait on the bus.
    stop();
}

void GeoClueLocationProvider::start() {
    // wanted_ is recorded first so that a chain already in flight sees it. A failed provider stays
    // silent, and a running one needs nothing more.
    wanted_ = true;
    if (failed_ || running_)
        return;
    if (!bus_.isConnected()) {
        giveUp(QStringLiteral("no system bus"));
        return;
    }
    // The client path is kept across stop and start and its properties were already set, so a
    // restart only calls Start again.
    if (!clientPath_.isEmpty()) {
        startClient();
        return;
    }
    const QDBusMessage getClient = QDBusMessage::createMethodCall(
        service, managerPath, managerInterface, QStringLiteral("GetClient"));
    // The path is stored before configuring so that every later call can address the client. If
    // GetClient fails, whenDone gives up and this never runs.
    whenDone(bus_.asyncCall(getClient), [this](const QDBusPendingCall& call) {
        const QDBusPendingReply<QDBusObjectPath> reply = call;
        clientPath_ = reply.value().path();
        configureClient();
    });
}

void GeoClueLocationProvider::stop() {
    wanted_ = false;
    // Only a running client is told to Stop. If Start is still in flight, clearing wanted_ makes
    // its completion call stop itself.
    if (!running_)
        return;
    running_ = false;
    bus_.asyncCall(QDBusMessage::createMethodCall(service, clientPath_, clientInterface,
                                                  QStringLiteral("Stop")));
}

void GeoClueLocationProvider::configureClient() {
    // The three properties are set one after another, each in the previous Set's completion, and
    // Start is called only after the last one. Any failed Set ends the chain through giveUp.
    setClientProperty(QStringLiteral("DesktopId"), desktopId_, [this] {
        setClientProperty(QStringLiteral("RequestedAccuracyLevel"),
                          QVariant::fromValue(cityAccuracy), [this] {
                              setClientProperty(QStringLiteral("DistanceThreshold"),
                                                QVariant::fromValue(distanceThreshold),
                                                [this] { startClient(); });
                          });
    });
}

void GeoClueLocationProvider::startClient() {
    // Covers a stop that arrives during configuration and a second start while one is already
    // running.
    if (!wanted_ || running_)
        return;
    // The signal is connected once per provider; the flag keeps restarts from subscribing a second
    // time.
    if (!connected_) {
        connected_ =
            bus_.connect(service, clientPath_, clientInterface, QStringLiteral("LocationUpdated"),
                         this, SLOT(onLocationUpdated(QDBusObjectPath, QDBusObjectPath)));
    }
    const QDBusMessage startCall = QDBusMessage::createMethodCall(
        service, clientPath_, clientInterface, QStringLiteral("Start"));
    // running_ is set only on Start's reply. A stop made while the call was out found nothing
    // running and did nothing, so stop is called here to undo the start.
    whenDone(bus_.asyncCall(startCall), [this](const QDBusPendingCall&) {
        running_ = true;
        if (!wanted_)
            stop();
    });
}

void GeoClueLocationProvider::onLocationUpdated(const QDBusObjectPath&,
                                                const QDBusObjectPath& current) {
    // An empty path or "/" names no location and is skipped; updates that arrive after stop are
    // ignored.
    if (wanted_ && !current.path().isEmpty() && current.path() != QLatin1String("/"))
        readLocation(current.path());
}

void GeoClueLocationProvider::readLocation(const QString& path) {
    QDBusMessage getAll = QDBusMessage::createMethodCall(service, path, propertiesInterface,
                                                         QStringLiteral("GetAll"));
    getAll << locationInterface;
    // Reading the location is optional: an error skips this one fix without giving up the
    // provider. Values that are not doubles are ignored, and wanted_ is checked again because stop
    // may be called while the read is out.
    whenDone(
        bus_.asyncCall(getAll),
        [this](const QDBusPendingCall& call) {
            const QDBusPendingReply<QVariantMap> reply = call;
            const QVariantMap properties = reply.value();
            const QVariant latitude = properties.value(QStringLiteral("Latitude"));
            const QVariant longitude = properties.value(QStringLiteral("Longitude"));
            if (latitude.typeId() != QMetaType::Double || longitude.typeId() != QMetaType::Double)
                return;
            if (wanted_)
                deliver({latitude.toDouble(), longitude.toDouble()});
        },
        /*optional=*/true);
}

void GeoClueLocationProvider::setClientProperty(const QString& name, const QVariant& value,
                                                std::function<void()> next) {
    QDBusMessage set = QDBusMessage::createMethodCall(service, clientPath_, propertiesInterface,
                                                      QStringLiteral("Set"));
    set << clientInterface << name << QVariant::fromValue(QDBusVariant(value));
    whenDone(bus_.asyncCall(set), [next = std::move(next)](const QDBusPendingCall&) { next(); });
}

void GeoClueLocationProvider::whenDone(const QDBusPendingCall& call,
                                       std::function<void(const QDBusPendingCall&)> then,
                                       bool optional) {
    // The watcher is parented to the provider and deleted after it finishes, so its continuation
    // goes away with the provider instead of running on a destroyed object.
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, then = std::move(then), optional](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (finished->isError()) {
                    if (!optional)
                        giveUp(finished->error().name());
                    return;
                }
                then(*finished);
            });
}

void GeoClueLocationProvider::giveUp(const QString& reason) {
    // Only the first failure is logged. running_ is cleared so that a later stop sends no Stop.
    if (failed_)
        return;
    failed_ = true;
    running_ = false;
    logLine(contextLog(), QStringLiteral("location: GeoClue gives no position (%1)").arg(reason));
}

}  // namespace tesk
