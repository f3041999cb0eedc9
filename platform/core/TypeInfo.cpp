/*
 * Answers queries on type descriptions by walking from a type along its base pointers, and copies
 * field values with the help of those descriptions. Name lookups go from derived to base, while
 * field visits and copies run base first. TypeRegistry finds types by name, and CloneMap redirects
 * references during a copy: pairs are added first, then looked up by binary search.
 */
#include "platform/core/TypeInfo.h"

#include <algorithm>
#include <map>

#include "platform/core/DataAsset.h"
#include "platform/core/Object.h"
#include "platform/core/ValueType.h"

namespace engine {

const TypeInfo& Object::StaticType() {
    static const TypeInfo info("Object", TypeCategory::Object);
    return info;
}

const TypeInfo& DataAsset::StaticType() {
    static const TypeInfo info("DataAsset", TypeCategory::Asset);
    return info;
}

std::vector<const TypeInfo*> TypeInfo::Interfaces() const {
    std::vector<const TypeInfo*> out;
    for (const TypeInfo* t = this; t; t = t->m_base)
        for (const TypeInfo* i : t->m_interfaces)
            if (std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
    return out;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Object is matched by category, not by the base chain, so even an interface type counts as an
    // Object; records do not.
    if (&other == &Object::StaticType()) return m_category != TypeCategory::Record;
    for (const TypeInfo* t = this; t; t = t->m_base) {
        if (t == &other) return true;
        // Interfaces are compared directly; a base of an interface is not followed.
        for (const TypeInfo* i : t->m_interfaces)
            if (i == &other) return true;
    }
    return false;
}

void TypeInfo::ForEachField(void* object, const std::function<void(const FieldInfo&, void*)>& visit) const {
    // The base gets the original pointer, not `self`, because each type's Cast starts from the
    // Object address.
    if (m_base) m_base->ForEachField(object, visit);
    if (m_fields.empty()) return;
    void* self = Cast(object);
    for (const auto& f : m_fields) visit(*f, f->Address(self));
}

std::vector<const CheckRule*> TypeInfo::CheckRules() const {
    std::vector<const CheckRule*> out;
    for (const TypeInfo* t = this; t; t = t->m_base)
        for (const CheckRule& r : t->m_checks) out.push_back(&r);
    return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->m_base)
        for (const auto& f : t->m_fields)
            if (f->Name() == name) return f.get();
    return nullptr;
}

// Searches in the same order as FindField, so for a name declared twice both settle on the most
// derived declaration.
const TypeInfo* TypeInfo::FieldOwner(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->m_base)
        for (const auto& f : t->m_fields)
            if (f->Name() == name) return t;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->m_base)
        for (const auto& op : t->m_operations)
            if (op.name == name) return &op;
    return nullptr;
}

namespace {
std::map<std::string, const TypeInfo*, std::less<>>& Types() {
    // Built on first use, so types can register from static initialisers of other source files in
    // whatever order those run.
    static std::map<std::string, const TypeInfo*, std::less<>> types;
    return types;
}
}  // namespace

void TypeRegistry::Add(const TypeInfo& type) { Types()[type.Name()] = &type; }

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (const auto& [name, type] : Types()) out.push_back(type);
    return out;
}

const std::string* EnumInfo::NameOf(int value) const {
    // Two names may share a value; the first one listed is returned.
    for (const auto& [n, v] : values)
        if (v == value) return &n;
    return nullptr;
}

const int* EnumInfo::ValueOf(const std::string& name) const {
    for (const auto& [n, v] : values)
        if (n == name) return &v;
    return nullptr;
}

void CloneMap::Add(const Object* source, Object* clone) {
    m_pairs.emplace_back(source, clone);
    m_sorted = false;
}

void CloneMap::Sort() {
    std::sort(m_pairs.begin(), m_pairs.end());
    m_sorted = true;
}

Object* CloneMap::Map(Object* source) const {
    // The binary search needs sorted pairs; an Add after the last Sort makes the next Map sort
    // again, even through a const map.
    if (!m_sorted) const_cast<CloneMap*>(this)->Sort();
    auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), source,
                               [](const auto& p, const Object* s) { return p.first < s; });
    return it != m_pairs.end() && it->first == source ? it->second : source;
}

void CopyFields(const TypeInfo& type, void* dst, const void* src, const CloneMap* map) {
    if (type.Base()) CopyFields(*type.Base(), dst, src, map);
    if (type.OwnFields().empty()) return;
    void* d = type.Cast(dst);
    // Cast takes a mutable pointer; the source is only read.
    const void* s = type.Cast(const_cast<void*>(src));
    for (const auto& f : type.OwnFields()) f->Type().Copy(f->Address(d), f->Address(s), map);
}

}  // namespace engine

#include "platform/core/CheckReport.h"

namespace engine {
// Gives, for example, door.json:Root/Door:speed: must be positive.
std::string CheckFinding::ToString() const { return file + ":" + objectPath + ":" + field + ": " + message; }
}  // namespace engine
