/*
 * Wraps a SQLite connection, its statements and a write transaction so that destructors release
 * them. Errors travel as SQLite result codes: on a Statement that failed to prepare, binds do
 * nothing, reads give zero or empty values and Step returns SQLITE_MISUSE, while PrepareCode keeps
 * the cause. A Transaction refers to its connection until destroyed, so the SqliteDb must outlive
 * it.
 */
#include "register/sqlite_db.h"

#include <sqlite3.h>

SqliteDb::~SqliteDb() { Close(); }

int SqliteDb::Open(const std::string& path, int flags) {
    Close();
    name_ = path;
    flags_ = flags;
    // A failed open usually still leaves a handle, so IsOpen can be true; success is told by the
    // returned code.
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The handle holds the error text until closed; keep it for Message().
        return rc;
    }
    // Later codes may be extended ones, such as SQLITE_BUSY_SNAPSHOT for SQLITE_BUSY; the low 8
    // bits hold the primary code.
    sqlite3_extended_result_codes(db_, 1);
    return rc;
}

void SqliteDb::Close() {
    if (db_ != nullptr) {
        // If statements are still unfinalized, close_v2 puts off the release until the last of
        // them is finalized.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

int SqliteDb::Exec(const char* sql) {
    if (db_ == nullptr) return SQLITE_MISUSE;
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

std::string SqliteDb::Message() const {
    if (db_ == nullptr) return "no connection";
    const char* m = sqlite3_errmsg(db_);
    return m ? m : "";
}

int SqliteDb::ExtendedCode() const { return db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE; }

Statement::Statement(SqliteDb& db, const char* sql) {
    if (db.Handle() == nullptr) {
        prepareCode_ = SQLITE_MISUSE;
        return;
    }
    prepareCode_ = sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt_, nullptr);
    if (prepareCode_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Bind(int index, std::int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text need not live until Step.
    if (stmt_) sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::BindBlob(int index, const void* data, std::size_t size) {
    // A null pointer would bind SQL NULL, so a blob of size 0 gets a non-null one and stays an
    // empty blob.
    if (stmt_) sqlite3_bind_blob64(stmt_, index, size ? data : "", size, SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (stmt_) sqlite3_bind_null(stmt_, index);
    return *this;
}

int Statement::Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }

void Statement::Reset() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        // sqlite3_reset alone keeps the old bindings; after this each parameter is NULL until
        // bound again.
        sqlite3_clear_bindings(stmt_);
    }
}

std::int64_t Statement::Int(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

std::string Statement::Text(int column) const { return std::string(TextView(column)); }

std::string Statement::Blob(int column) const { return std::string(BlobView(column)); }

std::string_view Statement::TextView(int column) const {
    if (!stmt_) return {};
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    // Asked after the text, since sqlite3_column_text may convert the value and so change its
    // length in bytes.
    const int n = sqlite3_column_bytes(stmt_, column);
    return t ? std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)) : std::string_view();
}

std::string_view Statement::BlobView(int column) const {
    if (!stmt_) return {};
    const void* b = sqlite3_column_blob(stmt_, column);
    const int n = sqlite3_column_bytes(stmt_, column);
    return b ? std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(n)) : std::string_view();
}

int Statement::Type(int column) const { return stmt_ ? sqlite3_column_type(stmt_, column) : SQLITE_NULL; }

Transaction::Transaction(SqliteDb& db) : db_(db) { beginCode_ = db_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    // When BEGIN failed there is nothing of its own to undo, and a ROLLBACK could end a
    // transaction already open on the connection.
    if (!done_ && beginCode_ == SQLITE_OK) db_.Exec("ROLLBACK");
}

int Transaction::Commit() {
    if (beginCode_ != SQLITE_OK) return beginCode_;
    const int rc = db_.Exec("COMMIT");
    // After a failed COMMIT done_ stays false, so the destructor still sends a ROLLBACK.
    if (rc == SQLITE_OK) done_ = true;
    return rc;
}
