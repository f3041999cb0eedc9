/*
 * Keeps two parallel logs of the analytics calls it receives: structured records for checking
 * single fields, and text lines for comparing whole sequences. Each call adds one entry to both,
 * so equal indexes describe the same call.
 */
#include "platform/sdk/RecordingAnalytics.h"

#include <sstream>

namespace engine {

void RecordingAnalytics::Initialize() {
    m_initialized = true;
    // A default Record already has the kind Initialize.
    m_records.push_back(Record{});
    m_calls.push_back("Initialize()");
}

void RecordingAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& level,
                                          std::optional<int> score) {
    Record r;
    r.kind = Kind::Progression;
    r.status = status;
    r.level = level;
    r.score = score;
    m_records.push_back(r);
    std::string call = std::string("ProgressionEvent(") + ToString(status) + ", " + level;
    // Tests presence, not value: a score of 0 is still written.
    if (score) call += ", " + std::to_string(*score);
    m_calls.push_back(call + ")");
}

void RecordingAnalytics::DesignEvent(const std::string& name, std::optional<float> value) {
    Record r;
    r.kind = Kind::Design;
    r.name = name;
    r.value = value;
    m_records.push_back(r);
    // A stream writes 0.5 as "0.5", where std::to_string would give "0.500000".
    std::ostringstream call;
    call << "DesignEvent(" << name;
    if (value) call << ", " << *value;
    call << ")";
    m_calls.push_back(call.str());
}

void RecordingAnalytics::AdImpression(const ImpressionReport& report) {
    Record r;
    r.kind = Kind::AdImpression;
    r.impression = report;
    m_records.push_back(r);
    std::ostringstream call;
    call << "AdImpression(" << ToString(report.ad.format) << ", " << report.ad.adUnitId << ", "
         << report.revenue << ")";
    m_calls.push_back(call.str());
}

void RecordingAnalytics::Clear() {
    // Both logs are emptied together to keep their indexes aligned; the initialized flag stays
    // set.
    m_records.clear();
    m_calls.clear();
}

}  // namespace engine
