#include "monitors/KernelFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace tesk {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<std::string> readKernelFile(const std::string& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string contents(limit, '\0');
    std::size_t filled = 0;
    bool failed = false;
    while (filled < limit) {
        const ssize_t n = ::read(fd, contents.data() + filled, limit - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failed = true;
        if (n <= 0)
            break;
        filled += std::size_t(n);
    }
    ::close(fd);
    if (failed)
        return std::nullopt;
    contents.resize(filled);
    return contents;
}

std::optional<std::string> readKernelLine(const std::string& path) {
    const auto contents = readKernelFile(path, 512);
    if (!contents)
        return std::nullopt;
    std::string_view line(*contents);
    line = line.substr(0, line.find('\n'));
    line = trimmed(line);
    if (line.empty())
        return std::nullopt;
    return std::string(line);
}

std::optional<std::uint64_t> parseNumber(std::string_view& text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    text.remove_prefix(std::size_t(end - text.data()));
    return value;
}

std::optional<std::uint64_t> readKernelNumber(const std::string& path) {
    const auto line = readKernelLine(path);
    if (!line)
        return std::nullopt;
    std::string_view text(*line);
    const auto value = parseNumber(text);
    if (!value || !text.empty())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> readKernelInteger(const std::string& path) {
    const auto line = readKernelLine(path);
    if (!line)
        return std::nullopt;
    std::int64_t value = 0;
    const char* end = line->data() + line->size();
    const auto [stop, error] = std::from_chars(line->data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<std::vector<std::string>> listKernelFolder(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool kernelEntryExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace tesk
