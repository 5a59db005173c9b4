#pragma once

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

}  // namespace tesk::test
