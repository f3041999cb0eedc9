#pragma once
// The record-to-JSON serializer: any type registered in the field registry (records, data assets,
// components) to compact JSON and back, by the registered field names.
//
//   struct SaveData { ENGINE_RECORD(SaveData) public: int gamesPlayed = 0; bool musicOn = true; ... };
//   std::string text = ToJson(save);                 // {"gamesPlayed":0,"musicOn":true}
//   JsonResult<SaveData> loaded = FromJson<SaveData>(text);
//   if (!loaded) log::Warning(loaded.Reason());
//
// Writing: one object per record, no spaces, members in registration order (base type's first).
//   integers         JSON integers, exact at every width up to 64 bits
//   floats           the shortest text that reads back to the same value (3.0 stays 3.0);
//                    NaN and infinities as null
//   bool, string     true/false, JSON strings (invalid UTF-8 bytes become U+FFFD)
//   enum             the value's name; a value without a name as its number
//   vector, colour   arrays: [x,y], [x,y,z], quaternions [x,y,z,w], colours [r,g,b,a]
//   list, record     arrays and nested objects
//   reference        null (references are not serialized; lists of them become arrays of null)
// Reading (by member name, case-sensitive):
//   - members missing from the text, or null, keep the record's current value (its defaults in
//     FromJson); unknown members are ignored; references are ignored;
//   - integer fields take JSON numbers with a whole value inside the field's range; enums take a
//     name or an integer; vectors and colours take the array form or an object with members
//     x,y,z,w / r,g,b,a (missing ones keep their value); a list in the text replaces the whole
//     list, each element starting from its defaults;
//   - text that does not parse, is empty, is not an object, or has a member of the wrong kind
//     gives no record, with a reason that names the member; the target is then left untouched.
// Nothing here throws (ToJson gives an empty string, with an error logged, only when memory runs
// out). Any thread, as long as no one changes the record meanwhile.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/core/Object.h"
#include "platform/core/TypeInfo.h"

namespace engine {

/// Outcome of reading JSON into a record: success, or why it failed.
class JsonStatus {
public:
    static JsonStatus Ok() { return JsonStatus(); }
    static JsonStatus Fail(std::string reason) { return JsonStatus(std::move(reason)); }

    bool IsOk() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    /// Empty on success.
    const std::string& Reason() const { return m_reason; }

private:
    JsonStatus() = default;
    explicit JsonStatus(std::string reason) : m_ok(false), m_reason(std::move(reason)) {}
    bool m_ok = true;
    std::string m_reason;
};

/// A record read from JSON, or "no record" with the reason.
template <class T>
class JsonResult {
public:
    JsonResult(T record) : m_record(std::move(record)) {}  // NOLINT: implicit, like optional
    JsonResult(JsonStatus failure) : m_reason(failure.Reason()) {}

    bool HasRecord() const { return m_record.has_value(); }
    explicit operator bool() const { return m_record.has_value(); }
    T& operator*() { return *m_record; }
    const T& operator*() const { return *m_record; }
    T* operator->() { return &*m_record; }
    const T* operator->() const { return &*m_record; }
    /// The record as an optional (empty when reading failed).
    std::optional<T>& Record() { return m_record; }
    /// Why there is no record; empty when there is one.
    const std::string& Reason() const { return m_reason; }

private:
    std::optional<T> m_record;
    std::string m_reason;
};

/// The type-erased forms, for callers that hold only a TypeInfo. `object` points to an instance
/// of `type`: for engine objects its `Object` sub-object, for records the record itself.
std::string WriteJson(const TypeInfo& type, const void* object);
JsonStatus ReadJson(const TypeInfo& type, std::string_view text, void* object);

namespace detail {
template <class T>
void* JsonAddress(T& value) {
    if constexpr (std::is_base_of_v<Object, T>)
        return static_cast<Object*>(&value);
    else
        return &value;
}
}  // namespace detail

/// Compact JSON of a registered type (see the header for the form).
template <class T>
std::string ToJson(const T& record) {
    return WriteJson(T::StaticType(), detail::JsonAddress(const_cast<T&>(record)));
}

/// Fills `record` from `text`: only the members present are changed. On failure `record` is
/// left exactly as it was.
template <class T>
JsonStatus FromJsonOverwrite(std::string_view text, T& record) {
    return ReadJson(T::StaticType(), text, detail::JsonAddress(record));
}

/// A new record from its defaults and the members in `text`, or no record with the reason.
template <class T>
requires std::is_default_constructible_v<T> JsonResult<T> FromJson(std::string_view text) {
    T record{};
    JsonStatus status = FromJsonOverwrite(text, record);
    if (!status) return JsonResult<T>(std::move(status));
    return JsonResult<T>(std::move(record));
}

}  // namespace engine
