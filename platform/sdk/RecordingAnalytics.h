/*
 * Lets tests check which analytics events were sent, in which order and with which values. Events
 * arrive through the Analytics interface and are read back through Records and Calls, which stay
 * in step. Events are recorded even before Initialize.
 */
#pragma once
// A test double of the analytics SDK: records every call, in order.
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/Analytics.h"

namespace engine {

class RecordingAnalytics final : public Analytics {
public:
    enum class Kind { Initialize, Progression, Design, AdImpression };
    // One flat struct serves every kind, so read `kind` first: fields that belong to another kind
    // keep their defaults, such as `status` being Start on a design event.
    struct Record {
        Kind kind = Kind::Initialize;
        ProgressionStatus status = ProgressionStatus::Start;
        std::string level;
        std::optional<int> score;
        std::string name;
        std::optional<float> value;
        ImpressionReport impression;
    };

    void Initialize() override;
    bool IsInitialized() const override { return m_initialized; }
    void ProgressionEvent(ProgressionStatus status, const std::string& level,
                          std::optional<int> score = std::nullopt) override;
    void DesignEvent(const std::string& name, std::optional<float> value = std::nullopt) override;

    // A reference to the live list: later events and Clear change it.
    const std::vector<Record>& Records() const { return m_records; }
    /// The calls as text: "Initialize()", "ProgressionEvent(start, 3)",
    /// "ProgressionEvent(fail, 2, 5)", "DesignEvent(BuyTurret_Cannon)",
    /// "AdImpression(interstitial, unit, 0.001)".
    const std::vector<std::string>& Calls() const { return m_calls; }
    void Clear();

protected:
    void AdImpression(const ImpressionReport& report) override;

private:
    std::vector<Record> m_records;
    std::vector<std::string> m_calls;
    bool m_initialized = false;
};

}  // namespace engine
