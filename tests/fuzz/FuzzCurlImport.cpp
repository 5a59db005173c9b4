// A pasted cURL command, and header lines as the endpoint editor takes them.

#include "integrations/CurlCommand.h"
#include "integrations/CustomAPIService.h"

#include <cstddef>
#include <cstdint>

// Reads the same text three ways: as raw tokens, as a whole parse whose URL and headers are then
// checked, and line by line as the header editor reads it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tesk::CustomAPIService;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    tokenizeCurl(text);
    const tesk::CurlImport imported = parseCurl(text);
    isCallableAddress(imported.url);
    for (const tesk::HeaderField& header : imported.headers)
        headerProblem(header.name, header.value);
    // Every line is tried as a header, including lines that parseCurl used otherwise; lines that
    // parseHeader rejects are skipped.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (const std::optional<tesk::HeaderField> header = parseHeader(line))
            headerProblem(header->name, header->value);
    }
    return 0;
}
