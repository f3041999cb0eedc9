#include "platform/store/Store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include "platform/core/Log.h"

// Layout on disk: one table `entries(key TEXT PRIMARY KEY, value)` with no declared type on
// `value`, so SQLite keeps each value's own storage class: INTEGER for integers, TEXT for strings.
// The whole table is read into memory when the store opens; reads never touch the disk and a
// flush writes only the keys changed since the previous one. The database uses the rollback
// journal (one file at rest) with full synchronisation, so a committed flush survives a crash and
// an interrupted one is rolled back when the file is next opened.

namespace engine {
namespace {

constexpr std::int32_t kApplicationId = 0x546f6c6b;  // marks the file as ours ("Tolk")
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 1000;  // another process holding the file (a second game instance)
constexpr const char* kSideFiles[] = {"-journal", "-wal", "-shm"};

using Value = std::variant<std::int64_t, std::string>;

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Quoted(const std::filesystem::path& p) {
    std::string out = p.string();  // appended, not `"\"" + s`, which trips a false -Wrestrict in g++ 12
    out.insert(out.begin(), '"');
    out.push_back('"');
    return out;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

bool Exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

std::filesystem::path WithSuffix(const std::filesystem::path& p, const char* suffix) {
    return std::filesystem::path(p.string() + suffix);
}

/// Why the file's first bytes rule out a database, or nullopt (absent, empty, or a database
/// header). Looked at before SQLite opens the file, because SQLite would discard a journal beside
/// a file it cannot read; the journal then goes aside with the file instead.
std::optional<std::string> HeaderProblem(const std::filesystem::path& file) {
    static const char kMagic[16] = "SQLite format 3";  // with its terminating NUL: 16 bytes
    std::ifstream in(file, std::ios::binary);
    char head[16] = {};
    if (!in.read(head, sizeof head) && in.gcount() == 0) return std::nullopt;
    if (in.gcount() < 16 || std::memcmp(head, kMagic, sizeof head) != 0) return "not a database";
    return std::nullopt;
}

/// What the path holds when it is something other than a regular file (or absent), else nullopt.
/// Opening a named pipe would block until someone writes to it; a folder cannot be a database.
std::optional<std::string> NotAFile(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::file_status s = std::filesystem::status(file, ec);
    switch (s.type()) {
        case std::filesystem::file_type::not_found:
        case std::filesystem::file_type::regular: return std::nullopt;
        case std::filesystem::file_type::directory: return "a folder, not a file";
        case std::filesystem::file_type::fifo: return "a named pipe, not a file";
        case std::filesystem::file_type::none:
            return ec ? "cannot be looked at: " + ec.message() : "not a file";
        default: return "not a regular file";
    }
}

/// An advisory lock on "<file>.lock", held while the store is open, so that a second game on the
/// same data folder notices the first instead of overwriting its saves. Released by the kernel
/// when the process ends, however it ends.
class FileLock {
public:
    ~FileLock() { Release(); }
    /// False when another open store holds it; true also when no lock file can be made (a
    /// read-only folder: the store then fails to open for its own reasons).
    bool Acquire(const std::filesystem::path& file) {
        Release();
        const std::string path = file.string() + ".lock";
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (m_fd < 0) return true;
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return true;
        const bool busy = errno == EWOULDBLOCK;
        Release();
        return !busy;
    }
    void Release() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

enum class OpenOutcome { Ok, Damaged, Failed };

struct Attempt {
    OpenOutcome outcome = OpenOutcome::Ok;
    std::string reason;
};

}  // namespace

struct Store::Impl {
    std::filesystem::path file;
    mutable std::mutex mutex;
    sqlite3* db = nullptr;  // null: memory only
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    std::map<std::string, Value, std::less<>> values;
    // Changes since the last flush: a value to write, or nullopt to delete the key.
    std::map<std::string, std::optional<Value>, std::less<>> pending;
    bool clearAll = false;    // DeleteAll() since the last flush: the table is emptied first
    bool rewriteAll = false;  // the file was replaced while open: the next flush writes every value
    std::string writeError;   // message of the last failed write
    FileLock lock;            // declared last of the state it guards: released after Close()

    explicit Impl(std::filesystem::path f) : file(std::move(f)) {}

    bool InMemory() const { return file == kInMemory; }
    ~Impl() { Close(); }

    void Close() {
        for (sqlite3_stmt** s : {&put, &erase, &eraseAll}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    Attempt Fail(int rc, const std::string& what) const {
        return {IsDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Failed, what + ": " + Error()};
    }

    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    /// Runs a query that yields one row; SQLITE_ROW with its first column, or the error.
    int QueryOne(const char* sql, std::string* text, std::int64_t* number) {
        sqlite3_stmt* q = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &q, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(q)) == SQLITE_ROW) {
            if (text) {
                const unsigned char* t = sqlite3_column_text(q, 0);
                *text = t ? reinterpret_cast<const char*>(t) : "";
            }
            if (number) *number = sqlite3_column_int64(q, 0);
        }
        sqlite3_finalize(q);
        return rc;
    }

    /// Checks, without writing anything, that the open file is a sound store (or empty).
    Attempt Inspect() {
        // A truncated or overwritten file often reads fine until the damaged page is reached;
        // the check finds it now rather than at some later flush.
        std::string verdict;
        int rc = QueryOne("PRAGMA quick_check(1)", &verdict, nullptr);
        if (rc != SQLITE_ROW) return Fail(rc, "check");
        if (verdict != "ok") return {OpenOutcome::Damaged, "integrity check: " + verdict};

        std::int64_t applicationId = 0;
        if ((rc = QueryOne("PRAGMA application_id", nullptr, &applicationId)) != SQLITE_ROW)
            return Fail(rc, "read the header");
        if (applicationId != 0 && applicationId != kApplicationId)
            return {OpenOutcome::Damaged, "the database of another program"};
        if (applicationId == 0) {
            // Unstamped: a fresh file is ours to set up, anything with other tables is not.
            std::int64_t foreign = 0;
            rc = QueryOne(
                "SELECT count(*) FROM sqlite_schema WHERE name <> 'entries' AND name NOT LIKE 'sqlite_%'",
                nullptr, &foreign);
            if (rc != SQLITE_ROW) return Fail(rc, "read the schema");
            if (foreign > 0) return {OpenOutcome::Damaged, "the database of another program"};
        }

        std::int64_t tables = 0;
        rc = QueryOne("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'entries'", nullptr,
                      &tables);
        if (rc != SQLITE_ROW) return Fail(rc, "read the schema");
        if (tables > 0) {
            sqlite3_stmt* shape = nullptr;
            rc = sqlite3_prepare_v2(db, "SELECT key, value FROM entries", -1, &shape, nullptr);
            sqlite3_finalize(shape);
            if (rc != SQLITE_OK) return {OpenOutcome::Damaged, "not a store: " + Error()};
        }
        return {};
    }

    int CreateSchema() {
        int rc = Exec(
            "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
            "CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT "
            "ROWID");
        std::int64_t applicationId = 0;
        if (rc == SQLITE_OK &&
            (rc = QueryOne("PRAGMA application_id", nullptr, &applicationId)) == SQLITE_ROW)
            rc = SQLITE_OK;
        if (rc == SQLITE_OK && applicationId == 0) {
            std::string stamp = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                                "; PRAGMA user_version=" + std::to_string(kSchemaVersion);
            rc = Exec(stamp.c_str());
        }
        return rc;
    }

    int LoadAll(std::map<std::string, Value, std::less<>>& loaded) {
        sqlite3_stmt* all = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM entries", -1, &all, nullptr);
        if (rc != SQLITE_OK) return rc;
        auto text = [all](int column) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(all, column));
            return std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(all, column)));
        };
        while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
            switch (sqlite3_column_type(all, 1)) {
                case SQLITE_INTEGER: loaded.emplace(text(0), sqlite3_column_int64(all, 1)); break;
                case SQLITE_TEXT: loaded.emplace(text(0), text(1)); break;
                default: break;  // written by someone else; left on disk, invisible here
            }
        }
        sqlite3_finalize(all);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int PrepareStatements() {
        int rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO entries(key, value) VALUES(?1, ?2)", -1, &put,
                                    nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db, "DELETE FROM entries WHERE key = ?1", -1, &erase, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "DELETE FROM entries", -1, &eraseAll, nullptr);
        return rc;
    }

    /// Opens the file and reads every entry into `loaded`. On anything but Ok the connection is
    /// closed again, and a file that is not a sound store has not been written to.
    Attempt TryOpen(std::map<std::string, Value, std::less<>>& loaded) {
        loaded.clear();
        std::error_code ec;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        if (!InMemory()) {
            if (std::optional<std::string> problem = NotAFile(file)) return {OpenOutcome::Damaged, *problem};
            if (std::optional<std::string> problem = HeaderProblem(file))
                return {OpenOutcome::Damaged, *problem};
        }
        int rc = sqlite3_open_v2(file.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        Attempt result;
        if (rc != SQLITE_OK) {
            result = Fail(rc, "open");
        } else {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, kBusyTimeoutMs);
            result = Inspect();
            if (result.outcome == OpenOutcome::Ok && (rc = CreateSchema()) != SQLITE_OK)
                result = Fail(rc, "prepare the table");
            if (result.outcome == OpenOutcome::Ok &&
                ((rc = LoadAll(loaded)) != SQLITE_OK || (rc = PrepareStatements()) != SQLITE_OK))
                result = Fail(rc, "read");
        }
        if (result.outcome != OpenOutcome::Ok) {
            loaded.clear();
            Close();
        }
        return result;
    }

    /// Renames the file and its journal to a free "<file>.damaged-<stamp>[-n]". Returns the new
    /// name, or nullopt with `error` set when the main file could not be moved.
    std::optional<std::filesystem::path> KeepAside(std::string& error) {
        std::string base = file.string() + ".damaged-" + UtcStamp();
        std::filesystem::path aside = base;
        for (int n = 2; Exists(aside) || Exists(WithSuffix(aside, "-journal")); ++n)
            aside = base + "-" + std::to_string(n);
        std::error_code ec;
        std::filesystem::rename(file, aside, ec);
        if (ec) {
            error = ec.message();
            return std::nullopt;
        }
        // The journal belongs to the damaged file; left in place it would be played back into the
        // fresh one.
        for (const char* side : kSideFiles) {
            std::filesystem::path from = WithSuffix(file, side);
            if (!Exists(from)) continue;
            std::filesystem::rename(from, WithSuffix(aside, side), ec);
            if (ec) {
                error =
                    "moved the file to " + Quoted(aside) + " but not its " + side + " file: " + ec.message();
                return std::nullopt;
            }
        }
        return aside;
    }

    /// Moves a damaged file aside and opens a fresh one in its place. Writes the one warning.
    bool ReplaceDamaged(const std::string& reason) {
        Close();
        std::string error;
        std::optional<std::filesystem::path> aside = KeepAside(error);
        if (!aside) {
            log::Warning("Store: " + Quoted(file) + " is not a readable store (" + reason +
                         ") and could not be moved aside (" + error +
                         "); it is left as it is and values are kept in memory only");
            return false;
        }
        std::map<std::string, Value, std::less<>> fresh;
        Attempt again = TryOpen(fresh);
        if (again.outcome != OpenOutcome::Ok) {
            log::Warning("Store: " + Quoted(file) + " is not a readable store (" + reason + "); kept it as " +
                         Quoted(*aside) + ", but a new store cannot be opened (" + again.reason +
                         "); values are kept in memory only");
            return false;
        }
        log::Warning("Store: " + Quoted(file) + " is not a readable store (" + reason + "); kept it as " +
                     Quoted(*aside) + " and started an empty store");
        return true;
    }

    void Open() {
        if (!InMemory() && !lock.Acquire(file)) {
            log::Warning("Store: " + Quoted(file) +
                         " is in use by another running game; values are kept in memory only and will not be "
                         "saved");
            return;
        }
        std::map<std::string, Value, std::less<>> loaded;
        Attempt a = TryOpen(loaded);
        if (a.outcome == OpenOutcome::Ok) {
            values = std::move(loaded);
        } else if (a.outcome == OpenOutcome::Failed) {
            log::Warning("Store: cannot open " + Quoted(file) + " (" + a.reason +
                         "); values are kept in memory only and will not be saved");
        } else {
            ReplaceDamaged(a.reason);
        }
    }

    int Step(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    /// Binds text that outlives the statement's next step (keys and values held in the maps).
    static int BindText(sqlite3_stmt* s, int index, const std::string& text) {
        return sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }

    int Put(const std::string& key, const Value& value) {
        int rc = BindText(put, 1, key);
        if (rc == SQLITE_OK) {
            if (const auto* n = std::get_if<std::int64_t>(&value))
                rc = sqlite3_bind_int64(put, 2, *n);
            else
                rc = BindText(put, 2, std::get<std::string>(value));
        }
        if (rc != SQLITE_OK) {
            sqlite3_clear_bindings(put);
            return rc;
        }
        return Step(put);
    }

    /// One transaction: the pending changes, or (`everything`) the whole state in memory.
    int Write(bool everything) {
        int rc = Exec("BEGIN IMMEDIATE");
        if (rc != SQLITE_OK) {
            writeError = Error();
            return rc;
        }
        if (everything || clearAll) rc = Step(eraseAll);
        if (everything) {
            for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it)
                rc = Put(it->first, it->second);
        } else {
            for (auto it = pending.begin(); rc == SQLITE_OK && it != pending.end(); ++it) {
                if (it->second) {
                    rc = Put(it->first, *it->second);
                } else {
                    rc = BindText(erase, 1, it->first);
                    if (rc == SQLITE_OK) rc = Step(erase);
                }
            }
        }
        if (rc == SQLITE_OK) rc = Exec("COMMIT");
        if (rc != SQLITE_OK) {
            writeError = Error();  // before the rollback replaces the message
            int failed = rc;
            if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
            return failed;
        }
        return SQLITE_OK;
    }

    bool HasPending() const { return clearAll || rewriteAll || !pending.empty(); }

    bool Flush() {
        if (!HasPending()) return true;
        if (!db) return false;  // memory only: the opening warning said so
        int rc = Write(rewriteAll);
        if (rc != SQLITE_OK && IsDamage(rc)) {
            // The file went bad while open. Memory holds the whole state, so a fresh file can
            // take all of it.
            if (!ReplaceDamaged(writeError)) return false;  // now memory only; the warning is written
            rewriteAll = true;  // until a flush succeeds, whatever else goes wrong first
            rc = Write(true);
        }
        if (rc != SQLITE_OK) {
            log::Warning("Store: flush to " + Quoted(file) + " failed (" + writeError +
                         "); the changes stay pending for the next flush");
            return false;
        }
        pending.clear();
        clearAll = false;
        rewriteAll = false;
        return true;
    }

    void Set(std::string_view key, Value value) {
        auto it = values.find(key);
        if (it != values.end() && it->second == value) return;
        if (it == values.end()) it = values.emplace(std::string(key), Value{}).first;
        it->second = value;
        pending.insert_or_assign(std::string(key), std::move(value));
    }
};

Store::Store(std::filesystem::path file) : m_impl(std::make_unique<Impl>(std::move(file))) { m_impl->Open(); }

Store::~Store() = default;

namespace {
std::mutex& DefaultMutex() {
    static std::mutex m;
    return m;
}
std::unique_ptr<Store>& DefaultSlot() {
    static std::unique_ptr<Store> store;
    return store;
}
}  // namespace

Store& Store::Default() {
    std::lock_guard lock(DefaultMutex());
    auto& slot = DefaultSlot();
    if (!slot) slot = std::make_unique<Store>(UserDataDir() / kDefaultFileName);
    return *slot;
}

void Store::CloseDefault() {
    std::lock_guard lock(DefaultMutex());
    DefaultSlot().reset();
}

void Store::UseInMemoryDefault() {
    std::lock_guard lock(DefaultMutex());
    DefaultSlot() = std::make_unique<Store>(kInMemory);
}

std::string Store::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(m_impl->mutex);
    auto it = m_impl->values.find(key);
    if (it != m_impl->values.end())
        if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(defaultValue);
}

void Store::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->Set(key, std::string(value));
}

int Store::GetInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(m_impl->mutex);
    auto it = m_impl->values.find(key);
    if (it != m_impl->values.end())
        if (const auto* n = std::get_if<std::int64_t>(&it->second)) {
            // Only this store writes here, with ints; a wider value from elsewhere is clamped.
            constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
            return static_cast<int>(*n < lo ? lo : *n > hi ? hi : *n);
        }
    return defaultValue;
}

void Store::SetInt(std::string_view key, int value) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->Set(key, std::int64_t{value});
}

bool Store::HasKey(std::string_view key) const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->values.find(key) != m_impl->values.end();
}

void Store::DeleteKey(std::string_view key) {
    std::lock_guard lock(m_impl->mutex);
    auto it = m_impl->values.find(key);
    if (it == m_impl->values.end()) return;
    m_impl->values.erase(it);
    m_impl->pending.insert_or_assign(std::string(key), std::nullopt);
}

void Store::DeleteAll() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->values.clear();
    m_impl->pending.clear();
    m_impl->clearAll = true;
}

bool Store::Flush() {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->Flush();
}

bool Store::HasPendingChanges() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->HasPending();
}

bool Store::IsPersistent() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->db != nullptr && !m_impl->InMemory();
}

const std::filesystem::path& Store::File() const { return m_impl->file; }

}  // namespace engine
