// A SQLite database file made for a test by running SQL on it.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace scribpak::testing {

inline void MakeSqliteFile(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

}  // namespace scribpak::testing
