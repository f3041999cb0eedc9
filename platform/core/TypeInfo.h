#pragma once
// Run-time type descriptions: the one field registry.
//
// Each component, data-asset and record type registers its authored fields once (name, member,
// value type). That table serves cloning, the data-file loader, the JSON serializer and the asset
// checker. Types also declare their execution order, the interfaces they implement and the
// operations that data (editor-bindable events, animation events) may call by name.
//
//   class PathTile : public Component {
//       ENGINE_COMPONENT(PathTile, Component)
//   public:
//       std::vector<Ref<PathTile>> successors;
//       static void Describe(TypeBuilder<PathTile>& t) { t.Field("successors", &PathTile::successors); }
//   };
//   ENGINE_DEFINE_TYPE(PathTile)   // in PathTile.cpp
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;
class ValueType;
struct Argument;

enum class TypeCategory { Object, SceneObject, Component, Asset, Record, Interface };

/// One authored field of a type.
class FieldInfo {
public:
    FieldInfo(std::string name, const ValueType& type) : m_name(std::move(name)), m_type(&type) {}
    virtual ~FieldInfo() = default;
    const std::string& Name() const { return m_name; }
    const ValueType& Type() const { return *m_type; }
    /// Data files must give this field (it has no meaningful default).
    bool IsRequired() const { return m_required; }
    void SetRequired(bool required) { m_required = required; }
    /// Address of the field inside `owner`, which points to the declaring type (see TypeInfo::Cast).
    virtual void* Address(void* owner) const = 0;
    const void* Address(const void* owner) const { return Address(const_cast<void*>(owner)); }

private:
    std::string m_name;
    const ValueType* m_type;
    bool m_required = false;
};

/// The kinds of argument a data-bound call may carry.
enum class ArgumentKind { None, Bool, Int, Float, String, Object };

/// An operation that data may call by name on an object of the type.
struct OperationInfo {
    std::string name;
    ArgumentKind argument = ArgumentKind::None;
    const class TypeInfo* argumentType = nullptr;  // for ArgumentKind::Object
    std::function<void(Object&, const Argument&)> call;
};

class CheckReport;

/// A rule about authored data, run by the asset checker on every object of the type.
using CheckRule = std::function<void(const Object&, CheckReport&)>;

class TypeInfo {
public:
    TypeInfo(std::string name, TypeCategory category) : m_name(std::move(name)), m_category(category) {}

    const std::string& Name() const { return m_name; }
    TypeCategory Category() const { return m_category; }
    bool IsInterface() const { return m_category == TypeCategory::Interface; }
    const TypeInfo* Base() const { return m_base; }
    /// Interfaces implemented by this type or a base, nearest first.
    std::vector<const TypeInfo*> Interfaces() const;
    /// This type, a base of it, or an interface it implements.
    bool IsA(const TypeInfo& other) const;

    /// Fields declared by this type only (base fields live on the base).
    const std::vector<std::unique_ptr<FieldInfo>>& OwnFields() const { return m_fields; }
    /// Visits every field, base types' first, with the field's address inside `object`.
    void ForEachField(void* object, const std::function<void(const FieldInfo&, void*)>& visit) const;
    /// Field by name, searching the bases too.
    const FieldInfo* FindField(std::string_view name) const;
    /// The declaring type of a field found by FindField (for Cast).
    const TypeInfo* FieldOwner(std::string_view name) const;

    const OperationInfo* FindOperation(std::string_view name) const;
    const std::vector<OperationInfo>& OwnOperations() const { return m_operations; }

    /// Creates a default instance (components and data assets); null for abstract types.
    std::unique_ptr<Object> Create() const { return m_create ? m_create() : nullptr; }
    bool CanCreate() const { return m_create != nullptr; }
    /// Pointer to this type's sub-object inside `object` (identity for records).
    void* Cast(void* object) const { return m_cast ? m_cast(object) : object; }

    /// Check rules of this type and its bases.
    std::vector<const CheckRule*> CheckRules() const;

    int ExecutionOrder() const { return m_executionOrder; }
    std::uint32_t HookMask() const { return m_hookMask; }

    // Set while the type is built (TypeBuilder).
    std::string m_name;
    TypeCategory m_category;
    const TypeInfo* m_base = nullptr;
    std::vector<const TypeInfo*> m_interfaces;
    std::vector<std::unique_ptr<FieldInfo>> m_fields;
    std::vector<OperationInfo> m_operations;
    std::unique_ptr<Object> (*m_create)() = nullptr;
    void* (*m_cast)(void*) = nullptr;  // from Object* (as void*) to T*
    std::vector<CheckRule> m_checks;
    int m_executionOrder = 0;
    std::uint32_t m_hookMask = 0;
};

/// All registered types by name.
class TypeRegistry {
public:
    static void Add(const TypeInfo& type);
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
};

}  // namespace engine
