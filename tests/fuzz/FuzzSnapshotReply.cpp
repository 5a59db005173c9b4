// What `tesk snapshot` gets back over the session bus, from whatever owns the
// bus name: read as a snapshot and summed up line by line.

#include "app/SnapshotSummary.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<QJsonObject> snapshot = tesk::snapshotFromReply(reply))
        tesk::snapshotSummary(*snapshot);
    return 0;
}
