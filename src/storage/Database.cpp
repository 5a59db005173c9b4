#include "storage/Database.h"

#include "platform/Log.h"

#include <sqlite3.h>
#include <QFile>

namespace tesk {

namespace {

// Runs SQL without results; a message SQLite hands back goes to `error`.
int runSql(sqlite3* handle, const QString& sql, QString* error) {
    char* message = nullptr;
    const int rc = sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (message != nullptr) {
        *error = QString::fromUtf8(message);
        sqlite3_free(message);
    }
    return rc;
}

void bindAll(sqlite3_stmt* stmt, const SqlArgs& args) {
    int position = 1;
    for (const SqlValue& value : args) {
        if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            sqlite3_bind_int64(stmt, position, *integer);
        } else if (const auto* real = std::get_if<double>(&value)) {
            sqlite3_bind_double(stmt, position, *real);
        } else if (const auto* text = std::get_if<QString>(&value)) {
            const QByteArray utf8 = text->toUtf8();
            sqlite3_bind_text(stmt, position, utf8.constData(), static_cast<int>(utf8.size()),
                              SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(stmt, position);
        }
        ++position;
    }
}

QString lastError(sqlite3* handle) {
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

}  // namespace

bool SqlRow::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t SqlRow::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double SqlRow::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

QString SqlRow::text(int column) const {
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (chars == nullptr)
        return QString();
    return QString::fromUtf8(chars, sqlite3_column_bytes(stmt_, column));
}

std::unique_ptr<Database> Database::open(const QString& path) {
    const QString failure = QStringLiteral("failed to open db at ") + path;
    sqlite3* handle = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        logLine(storageLog(), failure);
        return nullptr;
    }
    // Another process holding a brief write lock (a second copy of the file's
    // owner, a backup tool) makes a save wait instead of being lost.
    sqlite3_busy_timeout(handle, 2000);
    // SQLite reads the file only on the first statement; a file that is not a
    // database shows up here and is closed without ever being written.
    QString error;
    if (runSql(handle, QStringLiteral("PRAGMA journal_mode=WAL;"), &error) == SQLITE_NOTADB) {
        sqlite3_close(handle);
        logLine(storageLog(), failure);
        return nullptr;
    }
    std::unique_ptr<Database> db(new Database(handle));
    if (!error.isEmpty())
        logLine(storageLog(), QStringLiteral("sql error: ") + error);
    db->exec(QStringLiteral("PRAGMA synchronous=NORMAL;"));
    return db;
}

Database::~Database() {
    sqlite3_close(handle_);
}

bool Database::exec(const QString& sql) {
    std::lock_guard guard(lock_);
    QString error;
    const int rc = runSql(handle_, sql, &error);
    if (!error.isEmpty())
        logLine(storageLog(), QStringLiteral("sql error: ") + error);
    return rc == SQLITE_OK;
}

bool Database::write(const QString& sql, const SqlArgs& args) {
    std::lock_guard guard(lock_);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        logLine(storageLog(), QStringLiteral("prepare failed: ") + lastError(handle_));
        sqlite3_finalize(stmt);
        return false;
    }
    bindAll(stmt, args);
    const bool done = sqlite3_step(stmt) == SQLITE_DONE;
    if (!done)
        logLine(storageLog(), QStringLiteral("step failed: ") + lastError(handle_));
    sqlite3_finalize(stmt);
    return done;
}

void Database::forEachRow(const QString& sql, const SqlArgs& args,
                          const std::function<void(const SqlRow&)>& visit) {
    std::lock_guard guard(lock_);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return;
    }
    bindAll(stmt, args);
    const SqlRow row(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        visit(row);
    sqlite3_finalize(stmt);
}

}  // namespace tesk
