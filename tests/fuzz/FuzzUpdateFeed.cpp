// The version feed "Check for Updates…" reads, as its server answers it.

#include "settings/UpdateCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QVersionNumber current(0, 1, 0);
    tesk::UpdateCheck::describe(current,
                                QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
