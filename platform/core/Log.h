#pragma once
// The platform log: information, warning and error lines, written to stderr with their level.
// Safe to call from any thread.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
}  // namespace log

/// Records every log line written while it lives (the innermost capture wins). Lines are still
/// echoed to stderr unless `SetEcho(false)`. For tests.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void SetEcho(bool echo) { m_echo = echo; }
    /// Lines recorded so far (copied under the lock).
    std::vector<Line> Lines() const;
    /// How many lines were exactly `text` (at `level`, when given).
    int Count(std::string_view text) const;
    int Count(LogLevel level, std::string_view text) const;
    /// How many lines at `level` were written.
    int CountLevel(LogLevel level) const;
    /// True when some line contains `fragment`.
    bool Contains(std::string_view fragment) const;
    void Clear();

private:
    friend void log::Write(LogLevel, std::string_view);
    std::vector<Line> m_lines;
    LogCapture* m_previous = nullptr;
    bool m_echo = true;
};

const char* ToString(LogLevel level);

}  // namespace engine
