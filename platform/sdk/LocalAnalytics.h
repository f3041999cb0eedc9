#pragma once
// The built-in local stand-in for the analytics SDK: appends one JSON line per event to
// `analytics.jsonl` in a folder (the user's data folder in the game), for example
//   {"time":"2024-05-01T12:34:56.789Z","kind":"progression","status":"start","level":"3"}
//   {"time":"...","kind":"design","name":"BuyTurret_Cannon"}
//   {"time":"...","kind":"ad_impression","format":"interstitial","adUnitId":"...","revenue":0.001,...}
// Times are UTC, ISO 8601 with milliseconds. Events are written whether or not Initialize was
// called. A write that fails (no folder, no permission, a full disk) logs one warning; further
// failures stay quiet until a write succeeds again, and the game goes on.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/sdk/Analytics.h"

namespace engine {

class LocalAnalytics final : public Analytics {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    /// `folder` holds the file; it is created when missing. Empty: no folder yet (events fail
    /// to write until SetFolder).
    explicit LocalAnalytics(std::filesystem::path folder = {});

    void SetFolder(std::filesystem::path folder) { m_folder = std::move(folder); }
    const std::filesystem::path& Folder() const { return m_folder; }
    std::filesystem::path FilePath() const { return m_folder / kFileName; }
    /// Replaces the wall clock (tests).
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    void Initialize() override;
    bool IsInitialized() const override { return m_initialized; }
    void ProgressionEvent(ProgressionStatus status, const std::string& level,
                          std::optional<int> score = std::nullopt) override;
    void DesignEvent(const std::string& name, std::optional<float> value = std::nullopt) override;

    static constexpr const char* kFileName = "analytics.jsonl";

protected:
    void AdImpression(const ImpressionReport& report) override;

private:
    /// Appends one line; `fields` is the JSON object text without its braces, after the time.
    void Append(const std::string& fields);

    std::filesystem::path m_folder;
    Clock m_clock;
    bool m_initialized = false;
    bool m_failing = false;  // the last write failed and was warned about
};

/// `time` as UTC ISO 8601 with milliseconds: "2024-05-01T12:34:56.789Z".
std::string FormatUtcTimestamp(std::chrono::system_clock::time_point time);

}  // namespace engine
