// An iCalendar source as a subscribed address or a local file hands it over:
// parsed, then its instances over a day (as the wallpaper asks) expanded and
// its to-dos read.

#include "context/ICalDocument.h"

#include <QDateTime>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString error;
    const auto document = tesk::ICalDocument::parse(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    if (!document)
        return 0;
    const QDateTime from(QDate(2024, 3, 12), QTime(0, 0));
    document->occurrences(from, from.addDays(1));
    document->openTasks();
    return 0;
}
