#pragma once

#include <QObject>

namespace tesk {

// Reports the machine waking from sleep (logind's PrepareForSleep(false) on
// the system bus). Without a system bus or logind it stays silent.
class WakeWatcher : public QObject {
    Q_OBJECT
public:
    explicit WakeWatcher(QObject* parent = nullptr);

Q_SIGNALS:
    void woke();

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);
};

}  // namespace tesk
