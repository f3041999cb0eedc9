/*
 * Turns parsed JSON into scene objects and fills the fields of components and data assets through
 * the type registry. Objects are built in passes: ids are gathered, objects and their components
 * are created, and field values are read last, so a reference may point to an object that comes
 * later in the text. The passes meet through maps keyed by the address of each JSON node, so the
 * tree must stay alive and unmoved until the build ends. ReadValue recurses through lists and
 * records and hands events and references to their own readers. Problems are added to m_errors and
 * reading goes on where it can, so one load can report several.
 */
#include "platform/assets/AssetFileReader.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {
namespace {

using Json = nlohmann::json;

const char* const kObjectKeys[] = {"name",     "id",    "tag",        "layer",    "active",   "position",
                                   "rotation", "scale", "components", "children", "instance", "overrides"};

// A root gets no leading slash: Join("", "Door") gives "Door", and Join("Door", "Handle") gives
// "Door/Handle".
std::string Join(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

// The results carry their article so that they fit after "found " in a message. JSON's signed,
// unsigned and floating-point numbers share the default case.
std::string Describe(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "a number";
    }
}

// Lists the type's own fields first, then those of each base in turn, because inherited fields can
// be set from the text as well.
std::string FieldNames(const TypeInfo& type) {
    std::string names;
    for (const TypeInfo* t = &type; t; t = t->Base())
        for (const auto& f : t->OwnFields()) names += (names.empty() ? "" : ", ") + f->Name();
    return names.empty() ? "no fields" : names;
}

/// An int-sized integer of the text, whole and in range (get<int> would wrap larger ones).
bool ReadInt(const Json& j, int& out) {
    // Only numbers written as integers pass: 2 is accepted and 2.0 is not. On failure `out` keeps
    // its old value, which callers can use as a default.
    if (!j.is_number_integer()) return false;
    double d = j.get<double>();
    // A double holds every int exactly, so these limits are exact: 3000000000 is above 2147483647
    // and is refused instead of wrapping to a negative number.
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(d);
    return true;
}

/// A float of the text, finite and inside float's range.
bool ReadFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    // The range is tested before the cast because converting a double beyond float's range is
    // undefined; 1e39 is refused here.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// Accepts "#RRGGBB" and "#RRGGBBAA"; without the last pair alpha stays 255. "#FF8000" gives 1,
// about 0.502, 0 and 1. `out` is written only after every pair has been read, so a failure leaves
// the caller's defaults intact.
bool ParseHexColour(const std::string& s, float* out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        unsigned x = 0;
        if (std::sscanf(s.c_str() + 1 + i * 2, "%2x", &x) != 1) return false;
        v[i] = x;
    }
    for (int i = 0; i < 4; ++i) out[i] = static_cast<float>(v[i]) / 255.0f;
    return true;
}

}  // namespace

// Only records the problem. It does not throw or stop anything, so each caller decides whether to
// skip a value, a component or a whole object.
void AssetFileReader::Error(const std::string& objectPath, const std::string& field,
                            const std::string& message) {
    m_errors.push_back({m_file, objectPath, field, message});
}

// --- objects -------------------------------------------------------------------------------

std::vector<SceneObject*> AssetFileReader::BuildObjects(const Json& specs, Transform* parent) {
    // Holds the top-level objects only; children are reached through their parents' transforms. A
    // root that could not be created is left out, so the result can be shorter than the list.
    std::vector<SceneObject*> roots;
    if (!specs.is_array()) {
        Error("", "", "expected a list of objects, found " + Describe(specs));
        return roots;
    }
    for (const Json& spec : specs) CollectIds(spec, "");
    for (const Json& spec : specs) {
        SceneObject* o = CreateObject(spec, parent, "");
        if (o) roots.push_back(o);
    }
    // Must follow the creation of the whole list: a reference in the first object may name the
    // last one, or a component on it, and both have to exist by now.
    for (const Built& b : m_built) ApplyComponents(b);
    return roots;
}

// Walks the specs depth first and maps each id to its JSON node, not to an object, since none has
// been created yet.
void AssetFileReader::CollectIds(const Json& spec, const std::string& parentPath) {
    if (!spec.is_object()) return;  // reported when created
    std::string name =
        spec.contains("name") && spec["name"].is_string() ? spec["name"].get<std::string>() : "?";
    std::string path = Join(parentPath, name);
    if (spec.contains("id")) {
        if (!spec["id"].is_string()) {
            Error(path, "id", "expected a string, found " + Describe(spec["id"]));
        } else {
            std::string id = spec["id"].get<std::string>();
            // emplace does not replace an entry, so with a duplicate the first spec keeps the id
            // and references go to that one.
            if (!m_ids.emplace(id, &spec).second) Error(path, "id", "duplicate local id '" + id + "'");
        }
    }
    if (spec.contains("children") && spec["children"].is_array())
        for (const Json& c : spec["children"]) CollectIds(c, path);
}

// Creates one object, adds its components without field values, then recurses into its children. A
// null result means the spec was unusable and already reported; its children are then not created
// either.
SceneObject* AssetFileReader::CreateObject(const Json& spec, Transform* parent,
                                           const std::string& parentPath) {
    if (!spec.is_object()) {
        Error(parentPath, "", "expected an object, found " + Describe(spec));
        return nullptr;
    }
    World& world = Engine::Get().GetWorld();
    // A missing name is allowed, and one of the wrong type is reported but does not stop the
    // object. Either way the name stays empty here and a fallback is chosen below.
    std::string name;
    if (spec.contains("name")) {
        if (spec["name"].is_string()) {
            name = spec["name"].get<std::string>();
        } else {
            Error(parentPath, "name", "expected a string, found " + Describe(spec["name"]));
        }
    }
    // An unknown key, such as a misspelt one, is reported, but the object is still created from
    // the keys that are known.
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        bool known = false;
        for (const char* k : kObjectKeys) known = known || it.key() == k;
        if (!known) Error(Join(parentPath, name.empty() ? "?" : name), it.key(), "unknown object key");
    }

    SceneObject* object = nullptr;
    if (spec.contains("instance")) {
        const Json& inst = spec["instance"];
        if (!inst.is_string()) {
            Error(Join(parentPath, name), "instance", "expected a template path, found " + Describe(inst));
            return nullptr;
        }
        std::string tpath = AssetStore::NormalizePath(inst.get<std::string>());
        // An unnamed instance is shown by its template path in angle brackets, because the
        // template's own name is not known before it has loaded.
        std::string shown = Join(parentPath, name.empty() ? "<" + tpath + ">" : name);
        // This has to come before LoadTemplate, so that a template that contains itself ends in an
        // error and not in endless nesting. The comparison is on normalised paths, so two
        // spellings of one path that normalise alike still match.
        for (const std::string& open : m_store.m_instancing) {
            if (open == tpath) {
                Error(shown, "instance", "template '" + tpath + "' contains itself");
                return nullptr;
            }
        }
        SceneObject* tmpl = m_store.LoadTemplate(tpath);
        if (!tmpl) {
            Error(shown, "instance", "template '" + inst.get<std::string>() + "' cannot be loaded");
            return nullptr;
        }
        ClonePlacement placement;
        placement.parent = parent;
        placement.asTemplate = true;
        object = &world.Clone(*tmpl, placement);
        // The name in the spec wins; without one the instance takes the template's name, which
        // then also appears in its error path.
        object->SetName(name.empty() ? tmpl->GetName() : name);
    } else {
        if (name.empty()) name = "Object";
        // A root without a parent is created as a template; with a parent it becomes an ordinary
        // child of it.
        object = parent ? &world.CreateObject(name, parent) : &world.CreateTemplate(name);
    }
    // Built from the final name, so fallback names such as "Object" show up in later messages.
    std::string path = Join(parentPath, object->GetName());
    // Uses the same node address that CollectIds stored, which lets ResolveReference go from id to
    // spec to object. Copying the spec between the passes would break that link.
    m_objectsBySpec[&spec] = object;
    ApplyPlacement(spec, *object, path);

    // An instance already has its template's components; those are changed through "overrides" in
    // ApplyComponents.
    if (!spec.contains("instance") && spec.contains("components")) {
        const Json& comps = spec["components"];
        if (!comps.is_array()) {
            Error(path, "components", "expected a list, found " + Describe(comps));
        } else {
            for (const Json& c : comps) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    Error(path, "components", "each component needs a \"type\" name");
                    continue;
                }
                std::string typeName = c["type"].get<std::string>();
                const TypeInfo* type = TypeRegistry::Find(typeName);
                // ApplyComponents repeats this test and the one on "type" above, then pairs specs
                // with components by position. If one place skips an entry the other keeps, fields
                // would be read into the wrong component.
                if (!type || type->Category() != TypeCategory::Component || !type->CanCreate()) {
                    Error(path, typeName, "unknown component type '" + typeName + "'");
                    continue;
                }
                Component* comp = object->AddComponent(*type);
                if (c.contains("enabled")) {
                    if (c["enabled"].is_boolean()) {
                        comp->SetEnabled(c["enabled"].get<bool>());
                    } else {
                        Error(path, typeName + ".enabled",
                              "expected a boolean, found " + Describe(c["enabled"]));
                    }
                }
            }
        }
    }
    // Queued before the children are created, so a parent's fields are read before those of its
    // children.
    m_built.push_back({&spec, object, path});
    if (spec.contains("children")) {
        const Json& children = spec["children"];
        if (!children.is_array()) {
            Error(path, "children", "expected a list, found " + Describe(children));
        } else {
            for (const Json& c : children) CreateObject(c, &object->GetTransform(), path);
        }
    }
    return object;
}

// Each key is optional and an absent one leaves the object as it is, so an instance keeps its
// template's value. A bad value is reported and likewise changes nothing.
void AssetFileReader::ApplyPlacement(const Json& spec, SceneObject& o, const std::string& path) {
    Transform& t = o.GetTransform();
    float v[4];
    if (spec.contains("position")) {
        if (ReadVector(spec["position"], 3, v)) {
            t.SetLocalPosition({v[0], v[1], v[2]});
        } else {
            Error(path, "position", "expected [x, y, z], found " + Describe(spec["position"]));
        }
    }
    if (spec.contains("rotation")) {
        const Json& r = spec["rotation"];
        // ReadVector needs the exact count, so the length alone picks the form: three numbers are
        // Euler degrees, four are a quaternion in x, y, z, w order.
        if (ReadVector(r, 3, v)) {
            t.SetLocalRotation(Quat::Euler(v[0], v[1], v[2]));
        } else if (ReadVector(r, 4, v)) {
            t.SetLocalRotation(Quat{v[0], v[1], v[2], v[3]});
        } else {
            Error(path, "rotation", "expected Euler degrees [x, y, z], found " + Describe(r));
        }
    }
    if (spec.contains("scale")) {
        if (ReadVector(spec["scale"], 3, v)) {
            t.SetLocalScale({v[0], v[1], v[2]});
        } else {
            Error(path, "scale", "expected [x, y, z], found " + Describe(spec["scale"]));
        }
    }
    if (spec.contains("active")) {
        if (spec["active"].is_boolean()) {
            o.SetActive(spec["active"].get<bool>());
        } else {
            Error(path, "active", "expected a boolean, found " + Describe(spec["active"]));
        }
    }
    if (spec.contains("tag")) {
        if (spec["tag"].is_string()) {
            o.SetTag(spec["tag"].get<std::string>());
        } else {
            Error(path, "tag", "expected a string, found " + Describe(spec["tag"]));
        }
    }
    if (spec.contains("layer")) {
        int layer = -1;
        // ReadInt must succeed as well as the range test, so 31 passes while 32, -1, 2.0 and "3"
        // all give the same error.
        if (ReadInt(spec["layer"], layer) && layer >= 0 && layer < 32) {
            o.SetLayer(layer);
        } else {
            Error(path, "layer", "expected an integer from 0 to 31");
        }
    }
}

// The field pass for one object. An instance gets its overrides and nothing else; any other object
// gets the fields listed with its components.
void AssetFileReader::ApplyComponents(const Built& b) {
    const Json& spec = *b.spec;
    if (spec.contains("instance")) {
        if (!spec.contains("overrides")) return;
        const Json& overrides = spec["overrides"];
        if (!overrides.is_array()) {
            Error(b.path, "overrides", "expected a list, found " + Describe(overrides));
            return;
        }
        for (const Json& ov : overrides) {
            if (!ov.is_object() || !ov.contains("type") || !ov["type"].is_string()) {
                Error(b.path, "overrides", "each override needs a component \"type\"");
                continue;
            }
            // Without "path" the override applies to the instance's root; with it, the child is
            // looked up from that root, and a failed lookup skips this override only.
            SceneObject* target = b.object;
            std::string path = b.path;
            if (ov.contains("path")) {
                Transform* t = ov["path"].is_string()
                                   ? b.object->GetTransform().Find(ov["path"].get<std::string>())
                                   : nullptr;
                if (!t) {
                    Error(b.path, "overrides", "no child at path " + ov["path"].dump());
                    continue;
                }
                target = &t->Owner();
                path = Join(b.path, ov["path"].get<std::string>());
            }
            std::string typeName = ov["type"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Find(typeName);
            Component* comp = type ? target->GetComponent(*type) : nullptr;
            if (!comp) {
                Error(path, typeName, "the template has no component '" + typeName + "' here");
                continue;
            }
            if (ov.contains("enabled") && ov["enabled"].is_boolean())
                comp->SetEnabled(ov["enabled"].get<bool>());
            // Fields are looked up on the component's actual type and not on the type named in the
            // override, so if a base type was named, the fields of the derived type can still be
            // set.
            if (ov.contains("fields")) ReadFields(ov["fields"], comp->Type(), *comp, path, typeName + ".");
        }
        return;
    }
    // A "components" value that is not a list needs no message here, because CreateObject has
    // already reported it.
    if (!spec.contains("components") || !spec["components"].is_array()) return;
    // Components were added in spec order, skipping the ones in error; match them up by type.
    const auto& comps = b.object->Components();
    // Moves on only for entries that produced a component. For the list A, unknown type, B the
    // object holds A and B: A takes index 0, the unknown one is skipped, B takes index 1. This
    // relies on Components() starting with those added in CreateObject, in that order.
    std::size_t next = 0;
    for (const Json& c : spec["components"]) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
        const TypeInfo* type = TypeRegistry::Find(c["type"].get<std::string>());
        if (!type || type->Category() != TypeCategory::Component || !type->CanCreate()) continue;
        if (next >= comps.size()) break;
        Component& comp = *comps[next++];
        std::string typeName = type->Name();
        for (auto it = c.begin(); it != c.end(); ++it) {
            if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
                Error(b.path, typeName, "unknown component key '" + it.key() + "'");
        }
        // Stands in for missing "fields" so that ReadFields still runs and reports required fields
        // that were not given.
        const Json empty = Json::object();
        ReadFields(c.contains("fields") ? c["fields"] : empty, *type, comp, b.path, typeName + ".");
    }
}

// --- fields --------------------------------------------------------------------------------

void AssetFileReader::ReadAssetFields(const Json& fields, DataAsset& asset) {
    // An asset has no object path and no component prefix, so its errors carry the bare field
    // name.
    ReadFields(fields, asset.Type(), asset, "", "");
}

void AssetFileReader::ReadFields(const Json& fields, const TypeInfo& type, Object& object,
                                 const std::string& objectPath, const std::string& prefix) {
    // ReadValue, ReadEvent and ResolveReference take no object path and use this member for their
    // errors, so it must be set before any of them runs.
    m_objectPath = objectPath;
    if (!fields.is_object()) {
        Error(objectPath, prefix + "fields", "expected an object of fields, found " + Describe(fields));
        return;
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* f = type.FindField(it.key());
        if (!f) {
            Error(objectPath, prefix + it.key(),
                  "unknown field (" + type.Name() + " has: " + FieldNames(type) + ")");
            continue;
        }
        const TypeInfo* owner = type.FieldOwner(it.key());
        // The field may be declared in a base type, and its address is worked out from that type,
        // so the object's pointer is first converted to the declaring type.
        void* base = owner->Cast(static_cast<void*>(&object));
        ReadValue(it.value(), f->Type(), f->Address(base), prefix + it.key());
    }
    // Checks the whole base chain for presence only. A required field with a bad value counts as
    // present and gets just the error from ReadValue.
    for (const TypeInfo* t = &type; t; t = t->Base())
        for (const auto& f : t->OwnFields())
            if (f->IsRequired() && !fields.contains(f->Name()))
                Error(objectPath, prefix + f->Name(), "missing required field");
}

// The list must have exactly n entries, and `out` needs room for n floats. A failure may leave the
// leading ones changed: [1, 2, "x"] has written two by then. Use `out` only when this returns
// true.
bool AssetFileReader::ReadVector(const Json& j, int n, float* out) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
    for (int i = 0; i < n; ++i) {
        if (!ReadFloat(j[static_cast<std::size_t>(i)], out[i])) return false;
    }
    return true;
}

// `dst` must point to storage of exactly this `type`. A bad single value is reported and leaves
// `dst` unchanged; lists and records go on with their other parts. `where` grows on the way down,
// as in "Spawner.waves[2].count".
void AssetFileReader::ReadValue(const Json& j, const ValueType& type, void* dst, const std::string& where) {
    auto fail = [&](const std::string& expected) {
        Error(m_objectPath, where, "expected " + expected + ", found " + Describe(j));
    };
    switch (type.Kind()) {
        case ValueKind::Number:
            if (!j.is_number()) return fail(type.IsInteger() ? "an integer" : "a number");
            // A whole number written with a decimal point is accepted for an integer field: 3.0
            // passes, 3.5 does not.
            if (type.IsInteger() && !j.is_number_integer()) {
                double d = j.get<double>();
                if (d != std::floor(d)) return fail("an integer");
            }
            // Tested before SetNumber so that a value too large for a narrow type is reported and
            // not stored altered.
            if (!type.HoldsNumber(j.get<double>()))
                return Error(m_objectPath, where,
                             "the number " + j.dump() + " is out of range for " + type.Name());
            type.SetNumber(dst, j.get<double>());
            return;
        case ValueKind::Bool:
            if (!j.is_boolean()) return fail("a boolean");
            type.SetBool(dst, j.get<bool>());
            return;
        case ValueKind::String:
            if (!j.is_string()) return fail("a string");
            type.SetString(dst, j.get<std::string>());
            return;
        case ValueKind::Vector: {
            float v[4];
            int n = type.Components();
            // The shorter form applies to any four-component vector type. For example [0, 90, 0]
            // is stored as about (0, 0.707, 0, 0.707).
            if (n == 4 && ReadVector(j, 3, v)) {  // a rotation given as Euler degrees
                Quat q = Quat::Euler(v[0], v[1], v[2]);
                float qv[4] = {q.x, q.y, q.z, q.w};
                type.SetFloats(dst, qv);
                return;
            }
            if (!ReadVector(j, n, v)) return fail("a list of " + std::to_string(n) + " numbers");
            type.SetFloats(dst, v);
            return;
        }
        case ValueKind::Colour: {
            // Alpha starts at 1 so that a colour of three numbers is opaque. A malformed hex
            // string falls through to the error below, since ReadVector refuses anything but a
            // list.
            float v[4] = {0, 0, 0, 1};
            if (j.is_string() && ParseHexColour(j.get<std::string>(), v)) {
                type.SetFloats(dst, v);
                return;
            }
            if (ReadVector(j, 4, v) || ReadVector(j, 3, v)) {
                if (j.size() == 3) v[3] = 1;
                type.SetFloats(dst, v);
                return;
            }
            return fail("a colour ([r, g, b, a] or \"#RRGGBB\")");
        }
        case ValueKind::Enum: {
            const EnumInfo* e = type.Enum();
            if (j.is_string()) {
                const int* v = e->ValueOf(j.get<std::string>());
                if (!v)
                    return Error(m_objectPath, where,
                                 "unknown " + e->name + " value '" + j.get<std::string>() + "'");
                type.SetEnum(dst, *v);
                return;
            }
            int value = 0;
            // A number is accepted only if the enum has a name for it, so the field cannot receive
            // an undeclared value from the text.
            if (ReadInt(j, value) && e->NameOf(value)) {
                type.SetEnum(dst, value);
                return;
            }
            return fail("a " + e->name + " name");
        }
        case ValueKind::Reference: {
            if (j.is_null()) {
                type.SetReference(dst, nullptr);
                return;
            }
            Object* o = ResolveReference(j, type.Target(), where);
            // ResolveReference has already reported the reason, so the field keeps its value
            // without a second message.
            if (!o) return;
            // The resolved object need not fit the field: an asset path can lead to an asset of
            // another type. SetReference refuses it then.
            if (!type.SetReference(dst, o))
                Error(m_objectPath, where,
                      "expected a reference to a " + type.Target()->Name() + ", found a " + o->Type().Name());
            return;
        }
        case ValueKind::List: {
            if (!j.is_array()) return fail("a list");
            // Sized once before any element is read, so element addresses stay valid during the
            // loop. Old entries beyond the new length are dropped, and an element that fails to
            // read still keeps its place.
            type.ListResize(dst, j.size());
            for (std::size_t i = 0; i < j.size(); ++i)
                ReadValue(j[i], *type.Element(), type.ListElement(dst, i),
                          where + "[" + std::to_string(i) + "]");
            return;
        }
        case ValueKind::Record: {
            const TypeInfo& record = *type.Record();
            // An event is a record in the registry but a list of listeners in the text, so it has
            // to branch off before the test for an object.
            if (&record == &Event::StaticType()) return ReadEvent(j, dst, where);
            if (!j.is_object()) return fail("an object with the fields of " + record.Name());
            for (auto it = j.begin(); it != j.end(); ++it) {
                const FieldInfo* f = record.FindField(it.key());
                if (!f) {
                    Error(m_objectPath, where + "." + it.key(),
                          "unknown field (" + record.Name() + " has: " + FieldNames(record) + ")");
                    continue;
                }
                ReadValue(it.value(), f->Type(), f->Address(record.FieldOwner(it.key())->Cast(dst)),
                          where + "." + it.key());
            }
            for (const auto& f : record.OwnFields())
                if (f->IsRequired() && !j.contains(f->Name()))
                    Error(m_objectPath, where + "." + f->Name(), "missing required field");
            return;
        }
    }
}

// Replaces the event's persistent listeners with those in the list. A bad listener is reported and
// left out while the rest are kept, so indexes in messages refer to the text and not to the stored
// list.
void AssetFileReader::ReadEvent(const Json& j, void* dst, const std::string& where) {
    auto& event = *static_cast<Event*>(dst);
    if (!j.is_array()) {
        Error(m_objectPath, where, "expected a list of listeners, found " + Describe(j));
        return;
    }
    // Done only after the list test, so a value of the wrong kind leaves the existing listeners in
    // place.
    event.persistent.clear();
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& l = j[i];
        std::string at = where + "[" + std::to_string(i) + "]";
        if (!l.is_object() || !l.contains("target") || !l.contains("operation") ||
            !l["operation"].is_string()) {
            Error(m_objectPath, at, "expected {\"target\": ..., \"operation\": name, \"argument\": value}");
            continue;
        }
        // Any kind of object may be a target, so the expected type is Object. {"object": id} then
        // yields the scene object itself, and "component" must be added to reach one of its
        // components.
        Object* target = ResolveReference(l["target"], &Object::StaticType(), at + ".target");
        if (!target) continue;
        std::string opName = l["operation"].get<std::string>();
        const OperationInfo* op = target->Type().FindOperation(opName);
        if (!op) {
            Error(m_objectPath, at + ".operation",
                  target->Type().Name() + " has no operation '" + opName + "'");
            continue;
        }
        PersistentListener p;
        p.target = target;
        p.operation = opName;
        p.argument.kind = op->argument;
        // A missing argument is treated as null: that suits operations without an argument or with
        // an object argument, and is an error for the other kinds.
        const Json none;
        const Json& arg = l.contains("argument") ? l["argument"] : none;
        bool ok = true;
        switch (op->argument) {
            case ArgumentKind::None: ok = arg.is_null(); break;
            case ArgumentKind::Bool:
                ok = arg.is_boolean();
                if (ok) p.argument.boolValue = arg.get<bool>();
                break;
            case ArgumentKind::Int: ok = ReadInt(arg, p.argument.intValue); break;
            case ArgumentKind::Float: ok = ReadFloat(arg, p.argument.floatValue); break;
            case ArgumentKind::String:
                ok = arg.is_string();
                if (ok) p.argument.stringValue = arg.get<std::string>();
                break;
            case ArgumentKind::Object: {
                // Null is a valid object argument; objectValue keeps its initial value.
                if (arg.is_null()) break;
                Object* o = ResolveReference(arg, op->argumentType, at + ".argument");
                // This continues the listener loop, not the switch, so the listener is dropped
                // with the error already reported.
                if (!o) continue;
                if (!o->Type().IsA(*op->argumentType)) {
                    Error(m_objectPath, at + ".argument",
                          "expected a " + op->argumentType->Name() + ", found a " + o->Type().Name());
                    continue;
                }
                p.argument.objectValue = o;
                break;
            }
        }
        if (!ok) {
            Error(m_objectPath, at + ".argument", "does not fit operation '" + opName + "'");
            continue;
        }
        event.persistent.push_back(std::move(p));
    }
}

// Each null result has been reported here, so callers just stop. A result that is not null may
// still have another type than `target`, and callers check that themselves. If both keys are
// present, "asset" wins.
Object* AssetFileReader::ResolveReference(const Json& j, const TypeInfo* target, const std::string& where) {
    if (!j.is_object() || (!j.contains("asset") && !j.contains("object"))) {
        Error(m_objectPath, where, "expected {\"asset\": path} or {\"object\": id}, found " + Describe(j));
        return nullptr;
    }
    if (j.contains("asset")) {
        if (!j["asset"].is_string()) {
            Error(m_objectPath, where, "asset path must be a string");
            return nullptr;
        }
        std::string path = j["asset"].get<std::string>();
        Object* o = nullptr;
        // The expected type picks the loader: scene objects and components come from templates. A
        // component is looked for on the template's root only, not on its children.
        if (target &&
            (target == &SceneObject::StaticType() || target->Category() == TypeCategory::Component)) {
            SceneObject* tmpl = m_store.LoadTemplate(path);
            if (tmpl && target->Category() == TypeCategory::Component) {
                o = tmpl->GetComponent(*target);
                if (!o) {
                    Error(m_objectPath, where,
                          "template '" + path + "' has no " + target->Name() + " on its root");
                    return nullptr;
                }
            } else {
                o = tmpl;
            }
        } else {
            std::string norm = AssetStore::NormalizePath(path);
            // A starts-with test, needed where the expected type does not tell templates from
            // assets, as with event targets: "templates/door" loads a template, other paths load
            // an asset.
            bool looksLikeTemplate = norm.rfind("templates/", 0) == 0;
            o = looksLikeTemplate ? static_cast<Object*>(m_store.LoadTemplate(path))
                                  : m_store.LoadAsset(path);
        }
        if (!o) Error(m_objectPath, where, "asset '" + path + "' cannot be loaded");
        return o;
    }
    if (!j["object"].is_string()) {
        Error(m_objectPath, where, "object id must be a string");
        return nullptr;
    }
    std::string id = j["object"].get<std::string>();
    auto it = m_ids.find(id);
    SceneObject* obj = nullptr;
    if (it != m_ids.end()) {
        // An id can be known without an object: CollectIds recorded the spec, but CreateObject may
        // have failed on it or on a parent. Both cases end in the same error.
        auto made = m_objectsBySpec.find(it->second);
        if (made != m_objectsBySpec.end()) obj = made->second;
    }
    if (!obj) {
        Error(m_objectPath, where, "unknown object id '" + id + "'");
        return nullptr;
    }
    if (j.contains("component")) {
        std::string typeName = j["component"].is_string() ? j["component"].get<std::string>() : "";
        const TypeInfo* type = TypeRegistry::Find(typeName);
        // A component named in the text takes precedence over `target` and is not compared with it
        // here.
        Component* c = type ? obj->GetComponent(*type) : nullptr;
        if (!c) Error(m_objectPath, where, "object '" + id + "' has no component '" + typeName + "'");
        return c;
    }
    // Lets a component field be written as just {"object": id}: the component is chosen by the
    // field's own type.
    if (target && target->Category() == TypeCategory::Component) {
        Component* c = obj->GetComponent(*target);
        if (!c) Error(m_objectPath, where, "object '" + id + "' has no " + target->Name());
        return c;
    }
    return obj;
}

}  // namespace engine
