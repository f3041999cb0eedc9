/*
 * Subscribes to the initialization, per-format and impression events of an AdMediation and appends
 * one line of text for each event. All handlers write to the same list, so the order of events is
 * kept across formats. A test triggers something, then compares the lines it gets from Take.
 */
#pragma once
// Test helper: writes every event of an ad-mediation SDK into a journal, as text.
#include <string>
#include <vector>

#include "platform/sdk/AdMediation.h"

namespace testing_support {

class AdJournal {
public:
    // The handlers capture this and are not removed here, so the journal must stay at its address
    // for as long as the SDK can raise events.
    explicit AdJournal(engine::AdMediation& ads) {
        ads.initialized.Add([this](const engine::AdConfiguration& c) {
            lines.push_back(std::string("initialized ") + engine::ToString(c.consentDialogState));
        });
        for (engine::AdFormat f :
             {engine::AdFormat::Interstitial, engine::AdFormat::Rewarded, engine::AdFormat::Banner}) {
            engine::AdEvents& e = ads.Events(f);
            e.loaded.Add([this](const engine::AdInfo& a) { Note("loaded", a); });
            // A load failure carries its format and unit id directly, without an AdInfo, so Note
            // cannot be used for it.
            e.loadFailed.Add([this](const engine::AdLoadFailure& x) {
                lines.push_back(std::string("loadFailed ") + engine::ToString(x.format) + " " + x.adUnitId +
                                " " + engine::ToString(x.error.code));
            });
            e.displayed.Add([this](const engine::AdInfo& a) { Note("displayed", a); });
            e.displayFailed.Add([this](const engine::AdDisplayFailure& x) {
                lines.push_back(std::string("displayFailed ") + engine::ToString(x.ad.format) + " " +
                                x.ad.adUnitId + " " + engine::ToString(x.error.code));
            });
            e.clicked.Add([this](const engine::AdInfo& a) { Note("clicked", a); });
            e.hidden.Add([this](const engine::AdInfo& a) { Note("hidden", a); });
            e.rewardReceived.Add([this](const engine::AdReward& r) {
                lines.push_back("reward " + r.ad.adUnitId + " " + r.label + " " + std::to_string(r.amount));
            });
        }
        ads.impressions.Add([this](const engine::ImpressionReport& r) {
            // Keeps the full report, since the text line holds just the unit id.
            impressions.push_back(r);
            lines.push_back("impression " + r.ad.adUnitId);
        });
    }

    // Empties the lines so that the next call returns only newer events; impressions keep adding
    // up.
    std::vector<std::string> Take() {
        auto out = lines;
        lines.clear();
        return out;
    }

    std::vector<std::string> lines;
    std::vector<engine::ImpressionReport> impressions;

private:
    void Note(const char* what, const engine::AdInfo& a) {
        lines.push_back(std::string(what) + " " + engine::ToString(a.format) + " " + a.adUnitId);
    }
};

}  // namespace testing_support
