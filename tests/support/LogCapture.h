#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

namespace tesk::test {

// Captures "[Vimo] " lines while alive (one at a time).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool contains(const QString& fragment) const;
};

// Turns on the debug detail of one category ("tesk.context") while alive.
class DetailLogging {
public:
    explicit DetailLogging(const QString& category) {
        QLoggingCategory::setFilterRules(category + QStringLiteral(".debug=true"));
    }
    ~DetailLogging() { QLoggingCategory::setFilterRules(QString()); }
};

}  // namespace tesk::test
