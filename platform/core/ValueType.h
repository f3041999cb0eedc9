#pragma once
// Type-erased description of a field's value: what the loader, cloning and the serializer need
// to read, write and copy it without knowing the C++ type.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Object;
class TypeInfo;

enum class ValueKind { Number, Bool, String, Vector, Colour, Enum, Reference, List, Record };

/// Names and values of an enumeration.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;

    const std::string* NameOf(int value) const;
    const int* ValueOf(const std::string& name) const;
};

/// Maps objects of a source tree to their clones while a tree is copied.
class CloneMap {
public:
    void Add(const Object* source, Object* clone);
    /// The clone of `source`, or `source` itself when it lies outside the copied tree.
    Object* Map(Object* source) const;
    void Sort();

private:
    std::vector<std::pair<const Object*, Object*>> m_pairs;
    bool m_sorted = true;
};

class ValueType {
public:
    explicit ValueType(ValueKind kind, std::string name) : m_kind(kind), m_name(std::move(name)) {}
    virtual ~ValueType() = default;

    ValueKind Kind() const { return m_kind; }
    const std::string& Name() const { return m_name; }

    /// Copies a value; references into the copied tree are re-pointed through `map` (may be null).
    virtual void Copy(void* dst, const void* src, const CloneMap* map) const = 0;

    // Number
    bool IsInteger() const { return m_integer; }
    virtual double GetNumber(const void*) const { return 0; }
    virtual void SetNumber(void*, double) const {}
    /// True when `n` is finite and the field's C++ type holds it (SetNumber converts unchecked).
    virtual bool HoldsNumber(double) const { return false; }
    // Bool
    virtual bool GetBool(const void*) const { return false; }
    virtual void SetBool(void*, bool) const {}
    // String
    virtual std::string GetString(const void*) const { return {}; }
    virtual void SetString(void*, const std::string&) const {}
    // Vector (2, 3 or 4 floats) and Colour (4 floats: r, g, b, a)
    int Components() const { return m_components; }
    virtual void GetFloats(const void*, float*) const {}
    virtual void SetFloats(void*, const float*) const {}
    // Enum
    const EnumInfo* Enum() const { return m_enum; }
    virtual int GetEnum(const void*) const { return 0; }
    virtual void SetEnum(void*, int) const {}
    // Reference
    /// The referenced type (resolved lazily: a type may hold references to itself).
    virtual const TypeInfo* Target() const { return nullptr; }
    virtual Object* GetReference(const void*) const { return nullptr; }
    /// False (and nothing set) when `object` is not of the target type.
    virtual bool SetReference(void*, Object*) const { return false; }
    // List
    const ValueType* Element() const { return m_element; }
    virtual std::size_t ListSize(const void*) const { return 0; }
    virtual void ListResize(void*, std::size_t) const {}
    virtual void* ListElement(void*, std::size_t) const { return nullptr; }
    const void* ListElement(const void* list, std::size_t i) const {
        return ListElement(const_cast<void*>(list), i);
    }
    // Record
    const TypeInfo* Record() const { return m_record; }

protected:
    ValueKind m_kind;
    std::string m_name;
    bool m_integer = false;
    int m_components = 0;
    const EnumInfo* m_enum = nullptr;
    const ValueType* m_element = nullptr;
    const TypeInfo* m_record = nullptr;
};

/// Copies every registered field of a record or object of type `type` from src to dst.
void CopyFields(const TypeInfo& type, void* dst, const void* src, const CloneMap* map);

}  // namespace engine
