/*
 * Splits name patterns into queries and tests scene objects against them for the header's search
 * templates. A search parses its pattern, settles the origin, then walks the hierarchy with the
 * name test first and the nested requirements last. Those requirements start new searches from the
 * candidate, so a chained pattern is split one qualifier per level of recursion. The default
 * parent is the only state kept between searches.
 */
#include "toolkit/TransformTools.h"

#include <array>
#include <exception>
#include <stdexcept>

namespace DorvanTools {

engine::Ref<engine::SceneObject> TransformTools::defaultParent;

void TransformTools::SetDefaultParent(engine::Transform* origin) {
    defaultParent = origin ? &origin->Owner() : nullptr;
}

engine::Transform* TransformTools::DefaultParent() {
    engine::SceneObject* o = defaultParent.Get();
    return o ? &o->GetTransform() : nullptr;
}

void TransformTools::ManageRequirements(std::string& childName, std::string& parentName, bool& contains,
                                        const Pattern& pattern, std::string& name) {
    if (pattern.IsAbsent()) throw std::invalid_argument("Value cannot be null. (Parameter 'name')");
    // At each position the long forms are tried before the short ones.
    static constexpr std::array<std::string_view, 4> kQualifiers{":parent<", ":p<", ":child<", ":c<"};
    const std::string& text = pattern.Text();
    std::size_t at = std::string::npos;
    std::size_t which = 0;
    for (std::size_t i = 0; i < text.size() && at == std::string::npos; ++i) {
        if (text[i] != ':') continue;
        for (std::size_t k = 0; k < kQualifiers.size(); ++k) {
            if (text.compare(i, kQualifiers[k].size(), kQualifiers[k]) == 0) {
                at = i;
                which = k;
                break;
            }
        }
    }
    // Without a qualifier `at` is npos and the base is the whole text. "Head:p<~Enemy:c<Health"
    // splits at 4: base "Head", parent sub-pattern "~Enemy:c<Health", left unsplit for the nested
    // search.
    std::string base = text.substr(0, at);
    // Must be read before the erase below; only a leading '~' selects substring matching, so
    // "En~emy" means exactly "Enemy".
    contains = !base.empty() && base.front() == '~';
    std::erase(base, '~');
    if (at != std::string::npos) {
        std::string rest = text.substr(at + kQualifiers[which].size());
        // Relies on the order of kQualifiers: entries 0 and 1 are the parent forms.
        if (which < 2) {
            parentName = std::move(rest);
        } else {
            childName = std::move(rest);
        }
    }
    name = std::move(base);
}

TransformTools::Query TransformTools::Parse(const Pattern& pattern) {
    Query q;
    try {
        ManageRequirements(q.childName, q.parentName, q.contains, pattern, q.name);
    } catch (const std::exception& e) {
        engine::log::Error(std::string("EXCEPTION:") + e.what() +
                           "\nTransfromTools has failed to continue at\nName: (" + pattern.Text() +
                           ")\nChild Name: (" + q.childName + ")\nParent Name: (" + q.parentName + ")");
        // Makes the search return an empty list; otherwise the empty name would match every
        // object.
        q.failed = true;
    }
    return q;
}

engine::SceneObject& TransformTools::ResolveOrigin(engine::Transform* origin) {
    if (origin) return origin->Owner();
    if (engine::SceneObject* d = defaultParent.Get()) return *d;
    throw std::invalid_argument("TransformTools: the search has no origin and no default parent is set");
}

bool TransformTools::NameMatches(const engine::SceneObject& candidate, const engine::SceneObject& origin,
                                 const Query& q) {
    if (!q.name.empty()) {
        const std::string& n = candidate.GetName();
        if (q.contains ? n.find(q.name) == std::string::npos : n != q.name) return false;
    }
    // Both walks visit the origin first, so it is excluded here by identity; other objects sharing
    // its name still match.
    return &candidate != &origin;
}

bool TransformTools::RequirementsMet(engine::SceneObject& candidate, const Query& q) {
    engine::Transform* at = &candidate.GetTransform();
    // The candidate becomes the nested origin, so it cannot satisfy its own requirement, and
    // ancestors above the outer origin count too.
    if (!q.parentName.empty() && !GetParent<engine::Transform>(at, q.parentName)) return false;
    if (!q.childName.empty() && !GetChild<engine::Transform>(at, q.childName)) return false;
    return true;
}

}  // namespace DorvanTools
