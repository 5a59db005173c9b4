#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace tesk {

// One Tesk per user session, held through a name on the session bus. A second
// launch finds the name taken, asks the running instance to reopen and ends.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.tesk.Tesk")
public:
    static inline const QString serviceName = QStringLiteral("com.tesk.Tesk");
    static inline const QString objectPath = QStringLiteral("/com/tesk/Tesk");

    enum class Claim {
        primary,         // this process holds the name
        alreadyRunning,  // another instance holds it and was asked to reopen
        noBus,           // no session bus: runs without the single-instance check
    };

    explicit SingleInstance(QObject* parent = nullptr);
    Claim claim();
    // What the Snapshot call answers: the snapshot as compact JSON.
    void setSnapshotProvider(std::function<QString()> provider) { snapshot_ = std::move(provider); }
    // What the Render call does: draws into a file, gives the error or "".
    using Renderer =
        std::function<QString(const QString& path, int width, int height, double scale)>;
    void setRenderer(Renderer renderer) { render_ = std::move(renderer); }
    // What the ConnectionErrors call answers: a JSON object of error texts
    // by connection id.
    void setConnectionErrorsProvider(std::function<QString()> provider) {
        connectionErrors_ = std::move(provider);
    }

public Q_SLOTS:
    Q_SCRIPTABLE void Reopen();
    Q_SCRIPTABLE QString Snapshot();
    Q_SCRIPTABLE QString Render(const QString& path, int width, int height, double scale);
    // `tesk connections` or `tesk endpoints` changed the integrations in the
    // defaults file or the keyring.
    Q_SCRIPTABLE void IntegrationsChanged();
    Q_SCRIPTABLE QString ConnectionErrors();

Q_SIGNALS:
    void reopenRequested();
    void integrationsChangedElsewhere();

private:
    std::function<QString()> snapshot_;
    Renderer render_;
    std::function<QString()> connectionErrors_;
};

}  // namespace tesk
