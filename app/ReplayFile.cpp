/*
 * Turns a recorded run into JSON text and back, and computes the content hash that is stored with
 * it. Writing goes from WriteReplayFile through ReplayText to EventJson; reading goes from
 * ReadReplayFile through ParseReplay and ReadMatch to ReadEvent, where a value is checked for type
 * and range before it is accepted. A reader that fails returns false with a reason, and its
 * callers put their own place in front of it.
 */
#include "app/ReplayFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/CommandLine.h"

namespace app {
namespace {

using nlohmann::json;
constexpr const char* kMagic = "tollkeep";
constexpr int kVersion = 1;

// Continues an FNV-1a hash over more bytes: the result of one call is the start of the next, so
// hashing "ab" at once equals hashing "a" and then "b". The cast to unsigned char keeps bytes
// above 127 from spreading their sign into the upper bits.
std::uint64_t Fnv(std::uint64_t hash, const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// ReadEvent takes the four values by index, so their order must change in both places together.
json EventJson(const game::PointerEvent& e) {
    return json::array({e.frame, game::PointerEvent::NameOf(e.kind), e.at.x, e.at.y});
}

// Here after is the frame of the event before this one. An equal frame is accepted, so several
// events can share a frame. On failure out may be partly filled.
bool ReadEvent(const json& j, std::uint64_t after, game::PointerEvent& out, std::string& error) {
    // The size is tested before the elements are touched. A frame of -1 or 1.5 does not parse as
    // an unsigned number and is turned down here.
    if (!j.is_array() || j.size() != 4 || !j[0].is_number_unsigned() || !j[1].is_string() ||
        !j[2].is_number() || !j[3].is_number()) {
        error = "expected [frame, \"press\" | \"release\" | \"click\", x, y]";
        return false;
    }
    const auto kind = game::PointerEvent::KindNamed(j[1].get<std::string>());
    if (!kind) {
        error = "unknown kind '" + j[1].get<std::string>() + "' (press, release or click)";
        return false;
    }
    const double x = j[2].get<double>(), y = j[3].get<double>();
    // The range is tested on the doubles, before they are narrowed to float.
    constexpr double kMaxPixels = kMaxWindowSide * 4.0;
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kMaxPixels || std::abs(y) > kMaxPixels) {
        error = "the position is off any screen";
        return false;
    }
    out.frame = j[0].get<std::uint64_t>();
    if (out.frame < after || out.frame > kMaxReplayFrames) {
        error = "frame " + std::to_string(out.frame) + " is out of order or past the frame cap";
        return false;
    }
    out.kind = *kind;
    out.at = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

bool ReadMatch(const json& j, ReplayMatch& out, std::string& error) {
    if (!j.is_object()) {
        error = "is not an object";
        return false;
    }
    const auto level = j.find("level"), seed = j.find("seed"), save = j.find("save"),
               frames = j.find("frames"), events = j.find("events");
    // The range is tested on the 64-bit value, before the cast to int below, so a huge number
    // cannot wrap into a valid level.
    if (level == j.end() || !level->is_number_unsigned() || level->get<std::uint64_t>() < 1 ||
        level->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxLevelOption)) {
        error = "\"level\": expected a level number from 1 to " + std::to_string(kMaxLevelOption);
        return false;
    }
    if (seed == j.end() || !seed->is_number_unsigned()) {
        error = "\"seed\": expected a whole number from 0";
        return false;
    }
    if (save == j.end() || !save->is_string()) {
        error = "\"save\": expected the stored record's text";
        return false;
    }
    if (frames == j.end() || !frames->is_number_unsigned() ||
        frames->get<std::uint64_t>() > kMaxReplayFrames) {
        error = "\"frames\": expected a whole number up to " + std::to_string(kMaxReplayFrames);
        return false;
    }
    if (events == j.end() || !events->is_array()) {
        error = "\"events\": expected a list";
        return false;
    }
    out.level = static_cast<int>(level->get<std::uint64_t>());
    out.seed = seed->get<std::uint64_t>();
    out.save = save->get<std::string>();
    out.frames = frames->get<std::uint64_t>();
    out.events.clear();
    for (std::size_t i = 0; i < events->size(); ++i) {
        game::PointerEvent e;
        // The first event is measured against frame 0 and a later one against its predecessor,
        // which keeps the list in frame order.
        if (!ReadEvent((*events)[i], out.events.empty() ? 0 : out.events.back().frame, e, error)) {
            error = "\"events\"[" + std::to_string(i) + "]: " + error;
            return false;
        }
        out.events.push_back(e);
    }
    return true;
}

}  // namespace

std::string ContentHash(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), root, ec));
    // Directory iteration has no fixed order, so the paths are sorted to give the same files the
    // same hash.
    std::sort(files.begin(), files.end());
    std::uint64_t hash = 14695981039346656037ULL;
    std::vector<char> buffer(1 << 16);
    for (const fs::path& file : files) {
        // The name is relative to the root and uses forward slashes, so moving the folder does not
        // change the hash.
        const std::string name = file.generic_string();
        // The extra byte is the terminating zero. It marks where the name ends, so a file "ab"
        // holding "c" does not hash like a file "a" holding "bc".
        hash = Fnv(hash, name.c_str(), name.size() + 1);
        std::ifstream in(root / file, std::ios::binary);
        // The last, short block makes read fail but still counts. A file of 70000 bytes gives
        // 65536 bytes, then a failed read with 4464 more, then 0, which ends the loop.
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            hash = Fnv(hash, buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    char text[32];
    std::snprintf(text, sizeof text, "fnv1a64:%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string ReplayText(const Replay& replay) {
    json matches = json::array();
    for (const ReplayMatch& m : replay.matches) {
        json events = json::array();
        for (const game::PointerEvent& e : m.events) events.push_back(EventJson(e));
        matches.push_back({{"level", m.level},
                           {"seed", m.seed},
                           {"save", m.save},
                           {"frames", m.frames},
                           {"events", std::move(events)}});
    }
    const json j = {{"replay", kMagic},
                    {"version", kVersion},
                    {"content", replay.content},
                    {"strategy", replay.strategy},
                    {"matches", std::move(matches)}};
    return j.dump() + "\n";
}

bool ParseReplay(std::string_view text, Replay& out, std::string& error) {
    // With false as the last argument a syntax error gives a discarded value and no exception.
    const json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        error = "not a replay (the file is not JSON)";
        return false;
    }
    // The marker and the version are tested before the other fields, so a foreign or differently
    // versioned file is named as such and not blamed for a missing field.
    if (!j.is_object() || !j.contains("replay") || j["replay"] != kMagic) {
        error = "not a replay (no \"replay\": \"tollkeep\")";
        return false;
    }
    if (!j.contains("version") || j["version"] != kVersion) {
        error = "a replay of another version (this build reads version " + std::to_string(kVersion) + ")";
        return false;
    }
    const auto content = j.find("content"), strategy = j.find("strategy"), matches = j.find("matches");
    if (content == j.end() || !content->is_string() || strategy == j.end() || !strategy->is_string()) {
        error = "\"content\" and \"strategy\": expected text";
        return false;
    }
    if (matches == j.end() || !matches->is_array() || matches->empty()) {
        error = "\"matches\": expected a list of at least one match";
        return false;
    }
    // The matches are gathered in a local replay and moved to out at the end, so a failure leaves
    // the caller's object untouched.
    Replay replay{content->get<std::string>(), strategy->get<std::string>(), {}};
    for (std::size_t i = 0; i < matches->size(); ++i) {
        ReplayMatch m;
        if (!ReadMatch((*matches)[i], m, error)) {
            // The places add up from the outside in, as in "matches"[0]: "events"[2]: followed by
            // the reason.
            error = "\"matches\"[" + std::to_string(i) + "]: " + error;
            return false;
        }
        replay.matches.push_back(std::move(m));
    }
    out = std::move(replay);
    return true;
}

bool WriteReplayFile(const std::filesystem::path& file, const Replay& replay, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << ReplayText(replay);
    // Closing flushes the buffer, so the one test below covers a failed open, a failed write and a
    // failed flush.
    out.close();
    if (!out) {
        error = "cannot write '" + file.string() + "'";
        return false;
    }
    return true;
}

bool ReadReplayFile(const std::filesystem::path& file, Replay& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "'" + file.string() + "' is not a file";
        return false;
    }
    // The size is tested before the text is loaded into memory. If the size cannot be read,
    // file_size returns the largest value and the file is turned down here too.
    if (std::filesystem::file_size(file, ec) > kMaxReplayFileBytes) {
        error = "'" + file.string() + "' is too large for a replay";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open shows in the stream's state here. An empty file gets past this point and is
    // turned down by ParseReplay as not JSON.
    if (!in && !in.eof()) {
        error = "cannot read '" + file.string() + "'";
        return false;
    }
    if (!ParseReplay(text.str(), out, error)) {
        error = "'" + file.string() + "': " + error;
        return false;
    }
    return true;
}

}  // namespace app
