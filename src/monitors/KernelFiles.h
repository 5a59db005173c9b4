#pragma once

// Reading the small text files of procfs and sysfs: one open, one or a few
// reads, no Qt file machinery, as they are read every few seconds.

#include <dirent.h>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

// A file read every few seconds, kept open: each reading starts again at
// offset 0, which makes procfs and sysfs produce the file afresh, without the
// path walk of opening it each time. A file that was removed or replaced, or
// a reading that fails (a sysfs entry whose device went), is opened anew once.
class KernelFile {
public:
    explicit KernelFile(std::string path) : path_(std::move(path)) {}
    ~KernelFile();
    KernelFile(KernelFile&& other) noexcept;
    KernelFile& operator=(KernelFile&& other) noexcept;
    KernelFile(const KernelFile&) = delete;
    KernelFile& operator=(const KernelFile&) = delete;

    // The contents up to `limit` bytes; nullopt when the file cannot be read.
    std::optional<std::string> read(std::size_t limit = 4096);
    // The contents hold one unsigned decimal number.
    std::optional<std::uint64_t> readNumber();

private:
    bool openedFileIsCurrent() const;
    void close();

    std::string path_;
    int fd_ = -1;
};

// A folder listed every few seconds, kept open and read again from its start.
class KernelFolder {
public:
    explicit KernelFolder(std::string path) : path_(std::move(path)) {}
    ~KernelFolder();
    KernelFolder(const KernelFolder&) = delete;
    KernelFolder& operator=(const KernelFolder&) = delete;

    // The names in it, "." and ".." left out, sorted; nullopt when it cannot
    // be listed (it was removed, or never existed).
    std::optional<std::vector<std::string>> list();
    const std::string& path() const { return path_; }

private:
    void close();

    std::string path_;
    DIR* dir_ = nullptr;
};

// The file's contents up to `limit` bytes; nullopt when it cannot be read.
std::optional<std::string> readKernelFile(const std::string& path, std::size_t limit = 4096);
// The first line without surrounding white space; nullopt when the file
// cannot be read or is empty.
std::optional<std::string> readKernelLine(const std::string& path);
// A file holding one unsigned decimal number.
std::optional<std::uint64_t> readKernelNumber(const std::string& path);
// The number that `text`, a whole file, holds alone on its first line.
std::optional<std::uint64_t> parseKernelNumber(std::string_view text);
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
