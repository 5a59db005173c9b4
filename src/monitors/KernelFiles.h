#pragma once

// Reading the small text files of procfs and sysfs: one open, one or a few
// reads, no Qt file machinery, as they are read every few seconds.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

// The file's contents up to `limit` bytes; nullopt when it cannot be read.
std::optional<std::string> readKernelFile(const std::string& path, std::size_t limit = 4096);
// The first line without surrounding white space; nullopt when the file
// cannot be read or is empty.
std::optional<std::string> readKernelLine(const std::string& path);
// A file holding one unsigned decimal number.
std::optional<std::uint64_t> readKernelNumber(const std::string& path);
// A file holding one signed decimal number.
std::optional<std::int64_t> readKernelInteger(const std::string& path);
// The names in a folder, "." and ".." left out, sorted; nullopt when it
// cannot be listed.
std::optional<std::vector<std::string>> listKernelFolder(const std::string& path);
// True when `path` exists, a dangling link included.
bool kernelEntryExists(const std::string& path);

// Parses an unsigned decimal number at the start of `text` (after spaces).
std::optional<std::uint64_t> parseNumber(std::string_view& text);

inline std::string toPath(const QString& path) {
    return path.toStdString();
}

}  // namespace tesk
