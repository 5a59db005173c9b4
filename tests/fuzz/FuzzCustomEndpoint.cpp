// The user's own JSON endpoints: an answer read the way a fetch and the
// editor's test call read it (a field path on the first line, then the
// body), or, after a selector byte of 1, the stored list of endpoints.

#include "FuzzInput.h"
#include "integrations/CustomAPIConfig.h"
#include "integrations/CustomAPIService.h"
#include "platform/ProviderHTTP.h"

#include <cstddef>
#include <cstdint>

namespace {

void readAnswer(tesk::fuzz::FuzzInput& input) {
    using namespace tesk::CustomAPIService;
    const QString path = QString::fromUtf8(input.takePiece('\n'));
    const tesk::JsonResult answer = tesk::ProviderHTTP::parseJson(input.rest());
    if (!answer.value)
        return;
    if (const nlohmann::json* value = extract(*answer.value, path))
        format(*value);
    for (const tesk::JsonLeaf& leaf : flatten(*answer.value)) {
        displayPath(leaf.path);
        if (const nlohmann::json* value = extract(*answer.value, leaf.path))
            format(*value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tesk::fuzz::FuzzInput input(data, size);
    if (input.takeByte() % 2 == 0) {
        readAnswer(input);
    } else {
        const tesk::DecodedCustomAPIs decoded = tesk::decodeCustomAPIs(input.rest());
        tesk::encodeCustomAPIs(decoded.configs);
    }
    return 0;
}
