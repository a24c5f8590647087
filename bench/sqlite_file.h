// A SQLite database made by one script, for a bench's source.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace scribpak::bench {

// Makes the database at path by running sql; throws naming the file when either step fails.
inline void make_sqlite_file(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot make " + path);
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("cannot fill " + path);
}

}  // namespace scribpak::bench
