/*
 * Records analytics events as lines of JSON appended to a local file. Each event method builds an
 * object, Body strips its braces, and Append puts the time in front and writes the line. The file
 * is opened and closed for every event. A failed write drops that event and is logged once, until
 * a write succeeds again.
 */
#include "platform/sdk/LocalAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace engine {

namespace {
// The body of a JSON object without its braces, so the time can come first in every line.
std::string Body(const nlohmann::json& object) {
    // {"kind":"design"} becomes "kind":"design", and an empty object gives an empty string, which
    // Append checks for.
    std::string text = object.dump();
    return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
}
}  // namespace

std::string FormatUtcTimestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
    // Rounds down for times before 1970 too, so the milliseconds stay within 0 to 999: -1 ms gives
    // second -1 and 999 ms, where plain division would give second 0 and -1 ms.
    std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    int millis = static_cast<int>(ms - static_cast<long long>(seconds) * 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[128];  // room for any int the format could print
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return buffer;
}

LocalAnalytics::LocalAnalytics(std::filesystem::path folder)
    : m_folder(std::move(folder)), m_clock([] { return std::chrono::system_clock::now(); }) {}

void LocalAnalytics::Initialize() {
    if (m_initialized) return;
    // Set before the write, so a second call adds no line even if this one could not be recorded.
    m_initialized = true;
    Append(Body({{"kind", "initialize"}}));
}

void LocalAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& level,
                                      std::optional<int> score) {
    nlohmann::ordered_json e{{"kind", "progression"}, {"status", ToString(status)}, {"level", level}};
    // Without a score the key is left out, which keeps "no score" distinct from a score of 0.
    if (score) e["score"] = *score;
    Append(Body(e));
}

void LocalAnalytics::DesignEvent(const std::string& name, std::optional<float> value) {
    nlohmann::ordered_json e{{"kind", "design"}, {"name", name}};
    // JSON has no NaN or infinity, so such a value is left out and the event is still recorded.
    if (value && std::isfinite(*value)) e["value"] = *value;
    Append(Body(e));
}

void LocalAnalytics::AdImpression(const ImpressionReport& report) {
    // Unlike a design event's value, revenue is always present: a non-finite amount is written as
    // 0.
    nlohmann::ordered_json e{
        {"kind", "ad_impression"},          {"format", ToString(report.ad.format)},
        {"adUnitId", report.ad.adUnitId},   {"network", report.ad.networkName},
        {"placement", report.ad.placement}, {"revenue", std::isfinite(report.revenue) ? report.revenue : 0.0},
        {"currency", report.currency},      {"precision", report.precision},
        {"country", report.countryCode}};
    Append(Body(e));
}

namespace {

/// Appends `line` to a regular file; empty on success, else what went wrong. Opened without
/// blocking and checked after opening, so a named pipe in the file's place is refused rather
/// than waited on for ever.
std::string AppendLine(const std::filesystem::path& path, const std::string& line) {
    // O_APPEND makes each write go to the current end of the file, and O_CLOEXEC keeps the
    // descriptor from programs this process starts.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) return "the file cannot be opened for appending (" + std::string(std::strerror(errno)) + ")";
    std::string problem;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "it is not a regular file";
    } else {
        std::size_t done = 0;
        // A write may take only part of the line: if 60 of 100 bytes go out, the next round sends
        // the other 40. An interrupted call is retried, and a result of 0 counts as failure so the
        // loop cannot spin for ever.
        while (done < line.size()) {
            const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                problem = "the write failed (" + std::string(std::strerror(errno)) + ")";
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return problem;
}

}  // namespace

void LocalAnalytics::Append(const std::string& fields) {
    std::string line = "{\"time\":\"" + FormatUtcTimestamp(m_clock()) + "\"";
    if (!fields.empty()) line += "," + fields;
    line += "}\n";

    std::string problem;
    if (m_folder.empty()) {
        problem = "no data folder is set";
    } else {
        std::error_code ec;
        // The error code is not checked here, because a folder that could not be made shows up as
        // a failed open in AppendLine.
        std::filesystem::create_directories(m_folder, ec);
        problem = AppendLine(FilePath(), line);
    }
    if (problem.empty()) {
        // Resetting this on success means that a later run of failures is warned about again.
        m_failing = false;
        return;
    }
    // Only the first failure in a row is logged, so a full disk does not add a warning for every
    // event.
    if (!m_failing) {
        log::Warning("Analytics: cannot record events in '" + FilePath().string() + "': " + problem +
                     "; events are dropped until it can be written");
        m_failing = true;
    }
}

}  // namespace engine
