// An RSS, RDF or Atom document as a feed's server answers it.

#include "integrations/FeedParser.h"

#include <QUrl>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QUrl address(QStringLiteral("https://example.com/blog/feed.xml"));
    tesk::parseFeed(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), address, 10);
    return 0;
}
