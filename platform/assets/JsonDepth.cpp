/*
 * Measures how deeply JSON text is nested without building a tree, and names the place where a
 * limit is crossed. The parser feeds its events to a probe whose stack holds one level per open
 * array or object. Scalars and containers advance the element index of the enclosing array, keys
 * update the enclosing object, and a container beyond the limit stops the parse while the stack
 * still describes the route to it.
 */
#include "platform/assets/JsonDepth.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace engine {
namespace {

using Json = nlohmann::json;

/// Walks the text as events only (no tree is built) and stops at the first level too deep.
class DepthProbe final : public nlohmann::json_sax<Json> {
public:
    explicit DepthProbe(std::size_t maxDepth) : m_max(maxDepth) {}

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& k) override {
        m_levels.back().key = k;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    bool TooDeep() const { return m_tooDeep; }

    std::string Path() const {
        std::string path;
        const std::size_t shown = 8;  // the first levels say where; the rest would only repeat
        for (std::size_t i = 0; i < m_levels.size() && i < shown; ++i) {
            const Level& l = m_levels[i];
            if (l.array) {
                path += "[" + std::to_string(l.index < 0 ? 0 : l.index) + "]";
            } else if (!l.key.empty()) {
                path += (path.empty() ? "" : ".") + l.key;
            }
        }
        if (m_levels.size() > shown) path += "...";
        // A limit of 0 refuses the outermost container with no level on the stack, which gives
        // "(top)".
        return path.empty() ? "(top)" : path;
    }

private:
    struct Level {
        bool array = false;
        // Starts before the first element, so the first Value() call makes it 0.
        long index = -1;  // of the current element, in an array
        std::string key;  // of the current member, in an object
    };

    bool Value() {
        if (!m_levels.empty() && m_levels.back().array) ++m_levels.back().index;
        return true;
    }
    bool Open(bool array) {
        // The container is itself an element of the enclosing array, so it is counted before its
        // own level goes on the stack. With a limit of 2, "[[[" is refused at the third bracket
        // and Path() gives "[0][0]".
        Value();
        if (m_levels.size() >= m_max) {
            m_tooDeep = true;
            return false;
        }
        m_levels.push_back({array, -1, {}});
        return true;
    }
    bool Close() {
        m_levels.pop_back();
        return true;
    }

    std::size_t m_max;
    std::vector<Level> m_levels;
    bool m_tooDeep = false;
};

}  // namespace

bool JsonDepthWithin(std::string_view text, std::size_t maxDepth, std::string& path) {
    DepthProbe probe(maxDepth);
    try {
        Json::sax_parse(text.begin(), text.end(), &probe);
    } catch (...) {
        return true;  // the real parse reports what is wrong
    }
    // Decided by the flag and not by the parser's result, which is false for malformed text too.
    if (!probe.TooDeep()) return true;
    path = probe.Path();
    return false;
}

}  // namespace engine
