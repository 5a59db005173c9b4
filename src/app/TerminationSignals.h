#pragma once

#include <QObject>

class QSocketNotifier;

namespace tesk {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal delivered on the main
// thread, so that the day's totals are saved before the process ends.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void drain();
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tesk
