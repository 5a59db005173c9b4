#pragma once

#include <QObject>
#include <QString>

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

public Q_SLOTS:
    Q_SCRIPTABLE void Reopen();

Q_SIGNALS:
    void reopenRequested();
};

}  // namespace tesk
