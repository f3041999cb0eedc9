#pragma once
// Raw SQL on a store's database file, for the store tests that need what the store never writes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace store_test {

/// Runs one statement on the store's file through a second connection, as another process would.
inline void RunSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    sqlite3_close(db);
}

}  // namespace store_test
