/*
 * Builds the run-time descriptions through which fields are copied, read and written by address,
 * without their C++ types. The first call of a type's StaticType runs BuildType, which links the
 * base and passes a TypeBuilder to the type's Describe to add fields, checks and operations. Each
 * field joins a member pointer to the shared ValueType that ValueTypeOf picks, and lists and
 * records hand the work on to their elements and fields. ENGINE_DEFINE_TYPE also creates a static
 * registrar, which triggers all this during static initialisation and adds the type to the
 * registry.
 */
#pragma once
// Registration of types and their fields (see TypeInfo.h for the overview and an example).
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Argument.h"
#include "platform/core/Object.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/ValueType.h"
#include "platform/math/Math.h"

namespace engine {

template <class T>
struct ValueTraits;  // defined below for every supported field type

template <class T>
const ValueType& ValueTypeOf();

namespace detail {

// Serves the arithmetic types other than bool. Values pass through double, so 64-bit integers are
// exact only up to 2^53 in magnitude.
template <class T>
class NumberValue final : public ValueType {
public:
    NumberValue() : ValueType(ValueKind::Number, std::is_integral_v<T> ? "int" : "float") {
        m_integer = std::is_integral_v<T>;
    }
    void Copy(void* d, const void* s, const CloneMap*) const override {
        *static_cast<T*>(d) = *static_cast<const T*>(s);
    }
    double GetNumber(const void* v) const override { return static_cast<double>(*static_cast<const T*>(v)); }
    // The cast is undefined for a value outside T's range, so n must satisfy HoldsNumber. For
    // integers the fraction is cut: 2.7 is stored as 2.
    void SetNumber(void* v, double n) const override { *static_cast<T*>(v) = static_cast<T>(n); }
    // Fractions pass, since SetNumber cuts them. An unsigned byte accepts 255.9 but refuses 256
    // and -0.5; NaN and the infinities are refused for every T.
    bool HoldsNumber(double n) const override {
        if (!std::isfinite(n)) return false;
        if constexpr (std::is_integral_v<T>) {
            // max() + 1 is a power of two, exact as a double even where max() itself is not.
            return n >= static_cast<double>(std::numeric_limits<T>::min()) &&
                   n < static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
        } else {
            return std::fabs(n) <= static_cast<double>(std::numeric_limits<T>::max());
        }
    }
};

class BoolValue final : public ValueType {
public:
    BoolValue() : ValueType(ValueKind::Bool, "bool") {}
    void Copy(void* d, const void* s, const CloneMap*) const override {
        *static_cast<bool*>(d) = *static_cast<const bool*>(s);
    }
    bool GetBool(const void* v) const override { return *static_cast<const bool*>(v); }
    void SetBool(void* v, bool b) const override { *static_cast<bool*>(v) = b; }
};

class StringValue final : public ValueType {
public:
    StringValue() : ValueType(ValueKind::String, "string") {}
    void Copy(void* d, const void* s, const CloneMap*) const override {
        *static_cast<std::string*>(d) = *static_cast<const std::string*>(s);
    }
    std::string GetString(const void* v) const override { return *static_cast<const std::string*>(v); }
    void SetString(void* v, const std::string& s) const override { *static_cast<std::string*>(v) = s; }
};

/// Vectors, quaternions and colours: N consecutive floats.
template <class T, int N>
class FloatsValue final : public ValueType {
public:
    FloatsValue(ValueKind kind, const char* name) : ValueType(kind, name) { m_components = N; }
    void Copy(void* d, const void* s, const CloneMap*) const override {
        *static_cast<T*>(d) = *static_cast<const T*>(s);
    }
    // T must store its components as consecutive floats from its first byte, and the caller's
    // array must have room for N of them.
    void GetFloats(const void* v, float* out) const override {
        const float* f = reinterpret_cast<const float*>(v);
        for (int i = 0; i < N; ++i) out[i] = f[i];
    }
    void SetFloats(void* v, const float* in) const override {
        float* f = reinterpret_cast<float*>(v);
        for (int i = 0; i < N; ++i) f[i] = in[i];
    }
};

template <class E>
class EnumValue final : public ValueType {
public:
    // Keeps the address of info, so DescribeEnum must return a reference to something that lives
    // as long as this description, such as a static.
    explicit EnumValue(const EnumInfo& info) : ValueType(ValueKind::Enum, info.name) { m_enum = &info; }
    void Copy(void* d, const void* s, const CloneMap*) const override {
        *static_cast<E*>(d) = *static_cast<const E*>(s);
    }
    int GetEnum(const void* v) const override { return static_cast<int>(*static_cast<const E*>(v)); }
    void SetEnum(void* v, int n) const override { *static_cast<E*>(v) = static_cast<E>(n); }
};

template <class T>
class RefValue final : public ValueType {
public:
    RefValue() : ValueType(ValueKind::Reference, "ref") {}
    const TypeInfo* Target() const override { return &T::StaticType(); }
    // Without a map the copy refers to the same object as the source. With one, the target is
    // whatever the map gives for the source object. A source that is empty or whose object was
    // destroyed copies as empty.
    void Copy(void* d, const void* s, const CloneMap* map) const override {
        T* src = static_cast<const Ref<T>*>(s)->Get();
        *static_cast<Ref<T>*>(d) = map && src ? static_cast<T*>(map->Map(src)) : src;
    }
    Object* GetReference(const void* v) const override { return static_cast<const Ref<T>*>(v)->Get(); }
    bool SetReference(void* v, Object* o) const override;
};

template <class E>
class ListValue final : public ValueType {
public:
    ListValue() : ValueType(ValueKind::List, "list") { m_element = &ValueTypeOf<E>(); }
    void Copy(void* d, const void* s, const CloneMap* map) const override {
        auto& dst = *static_cast<std::vector<E>*>(d);
        const auto& src = *static_cast<const std::vector<E>*>(s);
        // Elements need an address before they can be copied into. Copying them one by one,
        // instead of assigning the vector, carries the map down to references inside lists and
        // records.
        dst.resize(src.size());
        for (std::size_t i = 0; i < src.size(); ++i) m_element->Copy(&dst[i], &src[i], map);
    }
    std::size_t ListSize(const void* v) const override {
        return static_cast<const std::vector<E>*>(v)->size();
    }
    void ListResize(void* v, std::size_t n) const override { static_cast<std::vector<E>*>(v)->resize(n); }
    // The index must be below ListSize, and the address holds only until the list is next resized.
    // A std::vector<bool> cannot be a field, because its elements have no address of their own.
    void* ListElement(void* v, std::size_t i) const override {
        return &(*static_cast<std::vector<E>*>(v))[i];
    }
};

template <class R>
class RecordValue final : public ValueType {
public:
    // Asking for R's StaticType builds that description on the spot if needed, so records may be
    // used before their own registrar has run.
    RecordValue() : ValueType(ValueKind::Record, R::StaticType().Name()) { m_record = &R::StaticType(); }
    void Copy(void* d, const void* s, const CloneMap* map) const override {
        CopyFields(*m_record, d, s, map);
    }
};

template <class C, class M>
class MemberField final : public FieldInfo {
public:
    MemberField(std::string name, M C::*member)
        : FieldInfo(std::move(name), ValueTypeOf<M>()), m_member(member) {}
    // The owner must be the address of the C itself, since a void pointer carries no base-class
    // adjustment. For engine objects, m_cast, set in BuildType, yields that address from an Object
    // pointer.
    void* Address(void* owner) const override { return &(static_cast<C*>(owner)->*m_member); }

private:
    M C::*m_member;
};

// Matches any class with a StaticType, engine objects included. ValueTypeOf therefore excludes
// classes derived from Object, leaving records as the types held by value.
template <class T>
concept Described = requires(T* t) {
    T::StaticType();
};

}  // namespace detail

template <class T>
requires std::is_arithmetic_v<T>
struct ValueTraits<T> {
    using Type = detail::NumberValue<T>;
};
template <>
struct ValueTraits<bool> {
    using Type = detail::BoolValue;
};
template <>
struct ValueTraits<std::string> {
    using Type = detail::StringValue;
};
template <class T>
struct ValueTraits<Ref<T>> {
    using Type = detail::RefValue<T>;
};
template <class E>
struct ValueTraits<std::vector<E>> {
    using Type = detail::ListValue<E>;
};

/// An enumeration becomes a field type by offering `const EnumInfo& DescribeEnum(E)` found by
/// argument-dependent lookup.
template <class E>
requires std::is_enum_v<E>
struct ValueTraits<E> {
    using Type = detail::EnumValue<E>;
};

// Returns the one description of T, a local static built on first use, so its address can be kept
// by fields and lists. Types not picked out here go through ValueTraits; an unsupported type, or
// an engine object held by value instead of through a Ref, has no traits and fails to compile.
template <class T>
const ValueType& ValueTypeOf() {
    if constexpr (std::is_same_v<T, Vec2>) {
        static const detail::FloatsValue<Vec2, 2> v(ValueKind::Vector, "Vec2");
        return v;
    } else if constexpr (std::is_same_v<T, Vec3>) {
        static const detail::FloatsValue<Vec3, 3> v(ValueKind::Vector, "Vec3");
        return v;
    } else if constexpr (std::is_same_v<T, Quat>) {
        static const detail::FloatsValue<Quat, 4> v(ValueKind::Vector, "Quat");
        return v;
    } else if constexpr (std::is_same_v<T, Color>) {
        static const detail::FloatsValue<Color, 4> v(ValueKind::Colour, "Color");
        return v;
    } else if constexpr (std::is_enum_v<T>) {
        static const detail::EnumValue<T> v(DescribeEnum(T{}));
        return v;
    } else if constexpr (detail::Described<T> && !std::is_base_of_v<Object, T>) {
        static const detail::RecordValue<T> v;
        return v;
    } else {
        static const typename ValueTraits<T>::Type v;
        return v;
    }
}

template <class T>
bool detail::RefValue<T>::SetReference(void* v, Object* o) const {
    // Null is accepted and clears the reference. An object of another type is refused and the old
    // reference stays; this test is what makes the cast below valid.
    if (o && !o->Type().IsA(T::StaticType())) return false;
    *static_cast<Ref<T>*>(v) = static_cast<T*>(o);
    return true;
}

/// Describes type T while it is registered; used in `static void Describe(TypeBuilder<T>&)`.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    /// Registers an authored field. `member` may be declared in a base of T.
    template <class M, class C>
    TypeBuilder& Field(std::string name, M C::*member) {
        // A member declared in a base has type M Base::*, so the cast turns it into a member of T,
        // and Address can then take a T as the owner. Fields keep the order of these calls, on
        // which Required depends.
        m_info.m_fields.push_back(
            std::make_unique<detail::MemberField<T, M>>(std::move(name), static_cast<M T::*>(member)));
        return *this;
    }
    /// Marks the field registered last as required in data files.
    TypeBuilder& Required() {
        // The list holds only fields added through this type's builder, so a field registered by
        // the base cannot be marked here, and a call before the first Field has no effect.
        if (!m_info.m_fields.empty()) m_info.m_fields.back()->SetRequired(true);
        return *this;
    }
    /// Adds a rule the asset checker runs on every authored object of this type.
    TypeBuilder& Check(std::function<void(const T&, CheckReport&)> rule) {
        // Rules for different types are stored under one signature taking an Object, so the
        // wrapper casts back to T. It must be run only on a T or a class derived from it.
        m_info.m_checks.push_back([rule = std::move(rule)](const Object& o, CheckReport& report) {
            rule(static_cast<const T&>(o), report);
        });
        return *this;
    }
    /// Hooks of types with a lower order run first; equal orders run in order of creation.
    TypeBuilder& ExecutionOrder(int order) {
        // Replaces the order inherited from the base, which BuildType has already stored when
        // Describe runs.
        m_info.m_executionOrder = order;
        return *this;
    }
    template <class I>
    TypeBuilder& Implements() {
        m_info.m_interfaces.push_back(&I::StaticType());
        return *this;
    }
    /// An operation with no argument that data may call by name.
    TypeBuilder& Operation(std::string name, void (T::*fn)()) {
        // The lambda hides T and fn behind a common signature; the object passed to it must be a
        // T.
        m_info.m_operations.push_back({std::move(name), ArgumentKind::None, nullptr,
                                       [fn](Object& o, const Argument&) { (static_cast<T&>(o).*fn)(); }});
        return *this;
    }
    /// An operation with one argument (bool, int, float, string or an object pointer).
    template <class A>
    TypeBuilder& Operation(std::string name, void (T::*fn)(A)) {
        using Plain = std::remove_cvref_t<A>;
        OperationInfo op{std::move(name), ArgumentKind::None, nullptr, nullptr};
        // Tested before the integers because bool is an integral type too and would otherwise be
        // registered as Int.
        if constexpr (std::is_same_v<Plain, bool>) {
            op.argument = ArgumentKind::Bool;
            op.call = [fn](Object& o, const Argument& a) { (static_cast<T&>(o).*fn)(a.boolValue); };
        } else if constexpr (std::is_integral_v<Plain> || std::is_enum_v<Plain>) {
            // Enumerations travel as their integer value and are cast back just before the call.
            op.argument = ArgumentKind::Int;
            op.call = [fn](Object& o, const Argument& a) {
                (static_cast<T&>(o).*fn)(static_cast<Plain>(a.intValue));
            };
        } else if constexpr (std::is_floating_point_v<Plain>) {
            op.argument = ArgumentKind::Float;
            op.call = [fn](Object& o, const Argument& a) { (static_cast<T&>(o).*fn)(a.floatValue); };
        } else if constexpr (std::is_same_v<Plain, std::string> || std::is_same_v<Plain, std::string_view>) {
            op.argument = ArgumentKind::String;
            op.call = [fn](Object& o, const Argument& a) { (static_cast<T&>(o).*fn)(a.stringValue); };
        } else {
            static_assert(std::is_pointer_v<Plain>, "operation argument must be bool, number, string or T*");
            using Target = std::remove_cv_t<std::remove_pointer_t<Plain>>;
            op.argument = ArgumentKind::Object;
            op.argumentType = &Target::StaticType();
            op.call = [fn](Object& o, const Argument& a) {
                Object* arg = a.objectValue.Get();
                // An argument that is missing or of the wrong type reaches fn as null and the call
                // still takes place, so operations taking a pointer must handle null.
                Target* typed =
                    arg && arg->Type().IsA(Target::StaticType()) ? static_cast<Target*>(arg) : nullptr;
                (static_cast<T&>(o).*fn)(typed);
            };
        }
        m_info.m_operations.push_back(std::move(op));
        return *this;
    }
    TypeInfo& Info() { return m_info; }

private:
    TypeInfo& m_info;
};

namespace detail {

template <class T>
const TypeInfo& BuildType(const char* name) {
    // The static gives one TypeInfo per T, but the statements after it run on every call.
    // StaticType guards them with a static of its own; calling this directly a second time would
    // register the fields and operations again.
    static TypeInfo info(name, T::kTypeCategory);
    using Base = typename T::Super;
    // Calling the base's StaticType completes the base first, whatever order the source files
    // initialise in, so its execution order can be read below.
    if constexpr (!std::is_void_v<Base>) info.m_base = &Base::StaticType();
    if constexpr (std::is_base_of_v<Object, T>) {
        // The step through Object* matters when T has several bases, since its Object part may
        // then start at a different address from the T.
        info.m_cast = [](void* o) -> void* { return static_cast<T*>(static_cast<Object*>(o)); };
        // Abstract classes and those without a default constructor get no factory here.
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.m_create = []() -> std::unique_ptr<Object> { return std::make_unique<T>(); };
    }
    // ENGINE_COMPONENT supplies this function; assets, records and interfaces made with the other
    // macros have none and skip the line.
    if constexpr (requires { T::ComputeHookMask(); }) info.m_hookMask = T::ComputeHookMask();
    // Must come before Describe, so that a type's own order wins: under a base with order 5, a
    // type gets 5 unless its Describe sets another.
    if constexpr (!std::is_void_v<Base>) info.m_executionOrder = info.m_base->ExecutionOrder();
    // Describe is optional. A class without its own may inherit the base's, but that one takes a
    // TypeBuilder of the base, so the test fails and the base's fields are not registered twice. A
    // Describe that is not accessible from here also counts as absent.
    if constexpr (requires(TypeBuilder<T> & b) { T::Describe(b); }) {
        TypeBuilder<T> builder(info);
        T::Describe(builder);
    }
    return info;
}

template <class T>
struct TypeRegistrar {
    // Runs while namespace-scope statics are initialised, and the StaticType call builds the
    // description before it is added.
    TypeRegistrar() { TypeRegistry::Add(T::StaticType()); }
};

}  // namespace detail
}  // namespace engine

// Pasting with ## does not expand its operands. The outer macro lets __COUNTER__ become a number
// first; pasting directly would give every registrar in a translation unit the same name.
#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)

// StaticType is only declared here, so each type also needs ENGINE_DEFINE_TYPE in one source file.
// This leaves access public; the component and asset macros return it to private, while records
// and interfaces stay public.
#define ENGINE_TYPE_COMMON(T, BaseT, category)                        \
public:                                                               \
    using Super = BaseT;                                              \
    static constexpr ::engine::TypeCategory kTypeCategory = category; \
    static const ::engine::TypeInfo& StaticType();

/// Inside a component class: declares its type; `Base` is the component it derives from.
#define ENGINE_COMPONENT(T, BaseT)                                                       \
    ENGINE_TYPE_COMMON(T, BaseT, ::engine::TypeCategory::Component)                      \
    const ::engine::TypeInfo& Type() const override { return StaticType(); }             \
    static std::uint32_t ComputeHookMask() { return ::engine::detail::HookMaskOf<T>(); } \
                                                                                         \
private:

/// Inside a data-asset class.
#define ENGINE_ASSET(T, BaseT)                                               \
    ENGINE_TYPE_COMMON(T, BaseT, ::engine::TypeCategory::Asset)              \
    const ::engine::TypeInfo& Type() const override { return StaticType(); } \
                                                                             \
private:

/// Inside a plain serialisable record (a struct with fields but no identity).
#define ENGINE_RECORD(T) ENGINE_TYPE_COMMON(T, void, ::engine::TypeCategory::Record)

/// Inside an interface class that components may implement.
#define ENGINE_INTERFACE(T) ENGINE_TYPE_COMMON(T, void, ::engine::TypeCategory::Interface)

/// In the type's source file, at namespace scope of the type. The registrar is named by
/// __COUNTER__, not __LINE__: a batched build compiles several source files as one.
#define ENGINE_DEFINE_TYPE(T)                                                       \
    const ::engine::TypeInfo& T::StaticType() {                                     \
        static const ::engine::TypeInfo& info = ::engine::detail::BuildType<T>(#T); \
        return info;                                                                \
    }                                                                               \
    static const ::engine::detail::TypeRegistrar<T> ENGINE_CONCAT(s_typeRegistrar, __COUNTER__);
