#include "monitors/KernelFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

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

std::optional<std::string> firstLine(std::string_view text) {
    text = trimmed(text.substr(0, text.find('\n')));
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

// A removed file or folder stays readable through its open descriptor; it is
// no longer the one at the path.
bool stillLinked(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_nlink > 0;
}

std::vector<std::string> namesIn(DIR* dir) {
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Reads from offset 0 up to `limit` bytes, or to the end.
std::optional<std::string> readFromStart(int fd, std::size_t limit) {
    std::string contents(limit, '\0');
    std::size_t filled = 0;
    while (filled < limit) {
        const ssize_t n = ::pread(fd, contents.data() + filled, limit - filled, off_t(filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        filled += std::size_t(n);
    }
    contents.resize(filled);
    return contents;
}

}  // namespace

KernelFile::~KernelFile() {
    close();
}

KernelFile::KernelFile(KernelFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

KernelFile& KernelFile::operator=(KernelFile&& other) noexcept {
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void KernelFile::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool KernelFile::openedFileIsCurrent() const {
    return stillLinked(fd_);
}

std::optional<std::string> KernelFile::read(std::size_t limit) {
    if (fd_ >= 0 && !openedFileIsCurrent())
        close();
    const bool reopened = fd_ < 0;
    if (fd_ < 0)
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return std::nullopt;
    if (auto contents = readFromStart(fd_, limit))
        return contents;
    close();
    return reopened ? std::nullopt : read(limit);
}

std::optional<std::uint64_t> KernelFile::readNumber() {
    const auto contents = read(512);
    return contents ? parseKernelNumber(*contents) : std::nullopt;
}

std::optional<std::string> readKernelFile(const std::string& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    auto contents = readFromStart(fd, limit);
    ::close(fd);
    return contents;
}

std::optional<std::string> readKernelLine(const std::string& path) {
    const auto contents = readKernelFile(path, 512);
    return contents ? firstLine(*contents) : std::nullopt;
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

std::optional<std::uint64_t> parseKernelNumber(std::string_view contents) {
    const auto line = firstLine(contents);
    if (!line)
        return std::nullopt;
    std::string_view text(*line);
    const auto value = parseNumber(text);
    if (!value || !text.empty())
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> readKernelNumber(const std::string& path) {
    const auto contents = readKernelFile(path, 512);
    return contents ? parseKernelNumber(*contents) : std::nullopt;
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
    auto names = namesIn(dir);
    ::closedir(dir);
    return names;
}

KernelFolder::~KernelFolder() {
    close();
}

void KernelFolder::close() {
    if (dir_)
        ::closedir(dir_);
    dir_ = nullptr;
}

std::optional<std::vector<std::string>> KernelFolder::list() {
    if (dir_ && !stillLinked(::dirfd(dir_)))
        close();
    if (dir_)
        ::rewinddir(dir_);
    else
        dir_ = ::opendir(path_.c_str());
    if (!dir_)
        return std::nullopt;
    return namesIn(dir_);
}

bool kernelEntryExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace tesk
