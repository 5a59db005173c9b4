#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tesk {

// One bound argument: absent is NULL.
using SqlValue = std::variant<std::monostate, std::int64_t, double, QString>;
using SqlArgs = std::vector<SqlValue>;

// Read access to one result row inside `Database::query`'s map function.
class SqlRow {
public:
    explicit SqlRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    QString text(int column) const;  // NULL reads as empty text

private:
    sqlite3_stmt* stmt_;
};

// A thin wrapper over one SQLite connection. Every statement runs under one
// lock, so statements from different threads never overlap.
class Database {
public:
    // Opens (creating when missing) the file, then sets WAL journaling and
    // synchronous NORMAL. Returns nullptr, after one "[Vimo] failed to open db
    // at <path>" line, when the file cannot be opened or is not a database;
    // the file is then left exactly as it was.
    static std::unique_ptr<Database> open(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // SQL without results; true on success, else logs "[Vimo] sql error: ...".
    bool exec(const QString& sql);
    // One statement with positional arguments; logs "[Vimo] prepare failed: "
    // or "[Vimo] step failed: " with SQLite's message. True on success.
    bool write(const QString& sql, const SqlArgs& args);
    // One statement; `map` turns each row into a value. A statement that fails
    // to prepare gives an empty list.
    template <typename T>
    std::vector<T> query(const QString& sql, const SqlArgs& args,
                         const std::function<T(const SqlRow&)>& map) {
        std::vector<T> out;
        forEachRow(sql, args, [&](const SqlRow& row) { out.push_back(map(row)); });
        return out;
    }

private:
    explicit Database(sqlite3* handle) : handle_(handle) {}
    void forEachRow(const QString& sql, const SqlArgs& args,
                    const std::function<void(const SqlRow&)>& visit);

    sqlite3* handle_;
    std::mutex lock_;
};

}  // namespace tesk
