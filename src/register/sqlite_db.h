#pragma once
// A small RAII wrapper over SQLite's C API: one connection, prepared statements
// with bound parameters, and a transaction that rolls back unless committed.
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class SqliteDb {
public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // sqlite3_open_v2 with the given SQLITE_OPEN_* flags; returns SQLite's result code.
    int Open(const std::string& path, int flags);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    sqlite3* Handle() const { return db_; }
    // The name and flags it was opened with (a second connection to the same file).
    const std::string& Name() const { return name_; }
    int Flags() const { return flags_; }

    // Runs statements without parameters (schema, pragmas); returns the result code.
    int Exec(const char* sql);
    // The connection's last error message (English, from SQLite).
    std::string Message() const;
    int ExtendedCode() const;

private:
    sqlite3* db_ = nullptr;
    std::string name_;
    int flags_ = 0;
};

class Statement {
public:
    Statement(SqliteDb& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    int PrepareCode() const { return prepareCode_; }

    // Parameters are numbered from 1.
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, const void* data, std::size_t size);
    Statement& BindNull(int index);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    void Reset();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    std::string Blob(int column) const;
    // The column's bytes as SQLite holds them until the next Step or Reset.
    std::string_view TextView(int column) const;
    std::string_view BlobView(int column) const;
    // SQLITE_INTEGER, SQLITE_TEXT, ... of the column in the current row.
    int Type(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepareCode_ = 0;
};

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless Commit succeeded.
class Transaction {
public:
    explicit Transaction(SqliteDb& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    int BeginCode() const { return beginCode_; }
    int Commit();

private:
    SqliteDb& db_;
    int beginCode_ = 0;
    bool done_ = false;
};
