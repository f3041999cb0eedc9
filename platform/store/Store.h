#pragma once
// The persistent key-value store: string and integer values by key, kept in one SQLite database
// file and written to disk only by Flush().
//
//   Store& store = Store::Default();          // <data folder>/store.db, opened on first use
//   store.SetInt("AdsPlayed", store.GetInt("AdsPlayed") + 1);
//   store.Flush();                            // every change since the last flush, in one transaction
//
// Contract:
// - Reads see every write at once. Writes reach the disk together at the next Flush(), in one
//   transaction: after a crash or a restart the file holds exactly the state of some flush.
//   Changes that were never flushed are gone when the store is closed (there is no flush on close).
// - A key holds either a string or an integer. Setting it with the other type replaces the value
//   and its type. Reading it as the other type gives the caller's default (the stored value is left
//   alone), so GetInt on a string key never parses the text.
// - A file that is not a database, is damaged, is some other program's database, or is not a file
//   at all (a folder, a named pipe; never opened) is kept aside
//   under "<file>.damaged-<UTC time>" (with its journal), one warning says so, and the store starts
//   empty. If no database can be opened at all (unwritable folder, a file that cannot be moved
//   aside) one warning is logged and the store runs in memory: reads and writes work, Flush()
//   returns false and the file on disk is left untouched.
// - One store per file: an open store holds an advisory lock on "<file>.lock"; a second store on
//   the same file (a second game on the same data folder) warns once and runs in memory.
// - Every function is safe to call from any thread (one lock per store).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/store/DataDir.h"

namespace engine {

class Store {
public:
    /// The default store's file inside UserDataDir().
    static constexpr const char* kDefaultFileName = "store.db";
    /// As the file: a fresh store that lives in memory only, with the same contract otherwise
    /// (flushes succeed; nothing reaches the disk; IsPersistent() is false).
    static constexpr const char* kInMemory = ":memory:";

    /// Opens the store in `file`, creating the file and its folder when missing. Never throws;
    /// trouble with the file is handled as the header describes.
    explicit Store(std::filesystem::path file);
    /// Closes the database. Changes since the last flush are discarded.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    /// The process-wide store in UserDataDir()/store.db, opened on the first call.
    static Store& Default();
    /// Closes the default store (unflushed changes are discarded); the next Default() opens it
    /// again in the data folder of that moment. Only while no one holds a reference to it.
    static void CloseDefault();
    /// Replaces the default store with a fresh one in memory (runs that must not touch the
    /// player's data). Unflushed changes of the previous one are discarded; CloseDefault() goes
    /// back to the data folder. Only while no one holds a reference to it.
    static void UseInMemoryDefault();

    /// The string under `key`, or `defaultValue` when the key is absent or holds an integer.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetString(std::string_view key, std::string_view value);
    /// The integer under `key`, or `defaultValue` when the key is absent or holds a string.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    /// True when `key` holds a value of either type.
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    /// Removes every key (from disk at the next flush).
    void DeleteAll();

    /// Writes every change since the last flush to disk in one durable transaction. True when
    /// they are on disk (also when there was nothing to write). On failure a warning is logged
    /// (in memory-only mode the one written at opening stands for it), nothing of this flush is
    /// on disk, and the changes stay pending for the next flush.
    bool Flush();

    /// True when there are changes that the next Flush() would write.
    bool HasPendingChanges() const;
    /// False when the store runs in memory only (see the header).
    bool IsPersistent() const;
    const std::filesystem::path& File() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
