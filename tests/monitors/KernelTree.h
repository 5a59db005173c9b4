#pragma once

// Fixture trees that stand in for /proc and /sys.

#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace tesk::test {

class KernelTree {
public:
    QString root() const { return dir_.path(); }

    void write(const QString& relative, const QByteArray& contents) {
        ASSERT_TRUE(writeFile(dir_.file(relative), contents)) << relative.toStdString();
    }
    void remove(const QString& relative) {
        const QString path = dir_.file(relative);
        if (QFileInfo(path).isDir())
            ASSERT_TRUE(QDir(path).removeRecursively()) << relative.toStdString();
        else
            ASSERT_TRUE(QFile::remove(path)) << relative.toStdString();
    }

    // One interface in class/net; `physical` gives it a `device` link.
    void netInterface(const QString& name, std::uint64_t received, std::uint64_t sent,
                      bool physical) {
        const QString folder = QStringLiteral("class/net/") + name;
        write(folder + QStringLiteral("/statistics/rx_bytes"), QByteArray::number(received) + '\n');
        write(folder + QStringLiteral("/statistics/tx_bytes"), QByteArray::number(sent) + '\n');
        if (physical) {
            ASSERT_TRUE(QFile::link(QStringLiteral("../../../devices/pci0000:00/") + name,
                                    dir_.file(folder + QStringLiteral("/device"))));
        }
    }

    // One supply in class/power_supply with the given attribute files.
    void powerSupply(const QString& name,
                     std::initializer_list<std::pair<const char*, const char*>> attributes) {
        for (const auto& [file, value] : attributes) {
            write(QStringLiteral("class/power_supply/%1/%2").arg(name, QLatin1String(file)),
                  QByteArray(value) + '\n');
        }
    }

private:
    TempDir dir_;
};

}  // namespace tesk::test
