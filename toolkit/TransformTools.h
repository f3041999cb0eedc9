#pragma once
// TransformTools: finds components by the name of the scene object that carries them, among an
// origin's descendants or ancestors, with a small pattern syntax:
//
//   "Enemy"                exact, case-sensitive name
//   "~Enemy"               substring ("BigEnemy2" matches); every "~" of the base text is dropped
//   "Turret:p<Slot3"       ... with an ancestor matching the sub-pattern (":parent<" is the same)
//   "Barrel:c<Muzzle"      ... with a descendant matching the sub-pattern (":child<" is the same)
//   "Head:p<~Enemy:c<Health"  the sub-pattern is a full pattern, so requirements chain
//   ""  or  "~"            any name
//
// The base text ends at the first qualifier; everything after it is the sub-pattern. Searches
// include inactive objects and never match the origin's own object. Descendants are visited
// depth-first (each object before its children, siblings in order), ancestors nearest first.
// T is a component type (or interface); Transform and SceneObject search the objects as such.
// Main thread only.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Core.h"

namespace DorvanTools {

class TransformTools {
public:
    TransformTools() = delete;

    /// A name pattern. It may be absent (a null text), which is an error logged by the search.
    class Pattern {
    public:
        // Not `= default`: the searches below take `= {}` as a default argument while
        // TransformTools is still incomplete, and clang refuses a defaulted constructor there.
        Pattern() {}
        Pattern(const char* text) : m_absent(text == nullptr), m_text(text ? text : "") {}  // NOLINT
        Pattern(std::string text) : m_text(std::move(text)) {}                              // NOLINT
        Pattern(std::string_view text) : m_text(text) {}                                    // NOLINT
        bool IsAbsent() const { return m_absent; }
        const std::string& Text() const { return m_text; }

    private:
        bool m_absent = false;
        std::string m_text;
    };

    /// The origin of searches given none; null clears it. It reads as none once its object is gone.
    static void SetDefaultParent(engine::Transform* origin);
    static engine::Transform* DefaultParent();

    // The searches. With a null origin they start at the default parent; with neither they throw
    // std::invalid_argument. Nothing found gives null or an empty list.

    /// The first matching T on the origin's descendants.
    template <class T>
    static T* GetChild(engine::Transform* origin = nullptr, const Pattern& name = {}) {
        auto found = Search<T, true>(origin, name, true);
        return found.empty() ? nullptr : found.front();
    }
    /// Every matching T on the origin's descendants, in visiting order.
    template <class T>
    static std::vector<T*> GetChildren(engine::Transform* origin = nullptr, const Pattern& name = {}) {
        return Search<T, false>(origin, name, true);
    }
    /// The first matching T on the origin's ancestors, nearest first.
    template <class T>
    static T* GetParent(engine::Transform* origin = nullptr, const Pattern& name = {}) {
        auto found = Search<T, true>(origin, name, false);
        return found.empty() ? nullptr : found.front();
    }
    /// Every matching T on the origin's ancestors, nearest first.
    template <class T>
    static std::vector<T*> GetParents(engine::Transform* origin = nullptr, const Pattern& name = {}) {
        return Search<T, false>(origin, name, false);
    }

private:
    struct Query {
        std::string name;        // base name; empty matches any
        bool contains = false;   // substring instead of exact
        std::string parentName;  // sub-pattern an ancestor must match; empty for none
        std::string childName;   // sub-pattern a descendant must match; empty for none
        bool failed = false;     // the pattern could not be parsed (logged)
    };

    /// Parses the pattern in `name` into its parts, replacing `name` by the base name. Throws
    /// std::invalid_argument for an absent pattern.
    static void ManageRequirements(std::string& childName, std::string& parentName, bool& contains,
                                   const Pattern& pattern, std::string& name);
    static Query Parse(const Pattern& pattern);
    static engine::SceneObject& ResolveOrigin(engine::Transform* origin);
    /// Name test and "not the origin's own object".
    static bool NameMatches(const engine::SceneObject& candidate, const engine::SceneObject& origin,
                            const Query& q);
    /// The ancestor and descendant requirements.
    static bool RequirementsMet(engine::SceneObject& candidate, const Query& q);

    template <class F>
    static bool VisitDown(engine::SceneObject& o, F& visit) {
        if (!visit(o)) return false;
        for (engine::Transform* c : o.GetTransform().Children())
            if (!VisitDown(c->Owner(), visit)) return false;
        return true;
    }
    template <class F>
    static void VisitUp(engine::SceneObject& o, F& visit) {
        for (engine::SceneObject* p = &o; p; p = p->ParentObject())
            if (!visit(*p)) return;
    }

    template <class T, bool First>
    static std::vector<T*> Search(engine::Transform* originTransform, const Pattern& pattern, bool down) {
        const Query q = Parse(pattern);
        engine::SceneObject& origin = ResolveOrigin(originTransform);
        std::vector<T*> out;
        if (q.failed) return out;
        // Every test depends on the object only, so it is made once per object, cheapest first;
        // the nested requirement searches run only for objects that carry a T.
        auto visit = [&](engine::SceneObject& o) -> bool {
            if (!NameMatches(o, origin, q)) return true;
            if constexpr (std::is_same_v<T, engine::Transform> || std::is_same_v<T, engine::SceneObject>) {
                if (!RequirementsMet(o, q)) return true;
                if constexpr (std::is_same_v<T, engine::Transform>) {
                    out.push_back(&o.GetTransform());
                } else {
                    out.push_back(&o);
                }
                return !First;
            } else {
                std::vector<T*> onObject = o.GetComponents<T>();
                if (onObject.empty() || !RequirementsMet(o, q)) return true;
                if constexpr (First) {
                    out.push_back(onObject.front());
                    return false;
                }
                out.insert(out.end(), onObject.begin(), onObject.end());
                return true;
            }
        };
        if (down) {
            VisitDown(origin, visit);
        } else {
            VisitUp(origin, visit);
        }
        return out;
    }

    static engine::Ref<engine::SceneObject> defaultParent;
};

}  // namespace DorvanTools
