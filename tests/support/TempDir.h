#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tesk::test {

// A private folder for one test, removed afterwards.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

}  // namespace tesk::test
