#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVersionNumber>

namespace tesk {

// What "Check for Updates…" can tell. Packages update Tesk; only a build
// made with a version feed (TESK_UPDATE_FEED, a URL of a JSON object
// {"version": "1.2.0", "url": "https://..."}) asks it, on a worker thread,
// and reports a newer version or that this one is current.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    UpdateCheck(QString feedUrl, QVersionNumber current, QObject* parent = nullptr);
    ~UpdateCheck() override;

    // Starts a check; `finished` follows on the main thread. A check asked
    // for while one runs is answered by that one.
    void start();
    bool isRunning() const { return running_; }

    // The answer to a feed's body (or to none, when no feed is set).
    static QString describe(const QVersionNumber& current, const QByteArray& feedBody);

    static inline const QString packageManaged =
        QStringLiteral("This build is updated by your package manager.");

signals:
    void finished(const QString& message);

private:
    QString feedUrl_;
    QVersionNumber current_;
    QThreadPool pool_;
    bool running_ = false;
};

}  // namespace tesk
