#pragma once

// The bytes libFuzzer hands a harness, taken from the front: a selector
// byte that picks what to read, then pieces cut at a separator byte.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace tesk::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : bytes_(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size))) {}

    bool atEnd() const { return offset_ >= bytes_.size(); }

    // 0 once the input is used up.
    std::uint8_t takeByte() { return atEnd() ? 0 : std::uint8_t(bytes_[offset_++]); }

    // Up to the next `separator` (left out), or the rest.
    QByteArray takePiece(char separator) {
        const qsizetype end = bytes_.indexOf(separator, offset_);
        const qsizetype stop = end < 0 ? bytes_.size() : end;
        QByteArray piece = bytes_.mid(offset_, stop - offset_);
        offset_ = end < 0 ? bytes_.size() : end + 1;
        return piece;
    }

    // A deep copy: the harnesses keep what they read past the call.
    QByteArray rest() {
        QByteArray tail = bytes_.mid(offset_);
        tail.detach();
        offset_ = bytes_.size();
        return tail;
    }

private:
    QByteArray bytes_;
    qsizetype offset_ = 0;
};

}  // namespace tesk::fuzz
