/*
 * Converts reflected records to JSON text and back by walking a type's field list. Writing builds
 * an ordered tree recursively and dumps it. Reading parses the text into a tree, then a Reader
 * walks tree and type side by side, finds members by name and puts the path of a bad member into
 * its error. Neither entry point lets an exception out: WriteJson logs and returns an empty
 * string, ReadJson returns a failed status.
 */
#include "platform/json/Json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/ValueType.h"

namespace engine {
namespace {

using Tree = nlohmann::json;                 // reading: members found by name
using OrderedTree = nlohmann::ordered_json;  // writing: members in registration order

// ---------------------------------------------------------------------------------------------
// Number fields. The registry hands numbers over as double, which cannot hold every 64-bit
// integer and whose conversion back is undefined out of range; integer fields are therefore read
// and written through their exact C++ type, found by the value type's class.

template <class I, class F>
bool TryInteger(const ValueType& type, F& f) {
    // The pointer cast gives null unless the field's class is NumberValue for exactly this I, so
    // it serves as the type test. The null I* passed to f only carries the type and must not be
    // read through.
    if (!dynamic_cast<const detail::NumberValue<I>*>(&type)) return false;
    f(static_cast<I*>(nullptr));
    return true;
}

/// Calls `f((I*)nullptr)` with the field's integer type I; false when it is none of them.
template <class F>
bool WithIntegerType(const ValueType& type, F f) {
    // The chain stops at the first match, so f runs at most once. In C++ long and long long are
    // distinct types even where both have 64 bits, and std::int64_t names just one of them, so all
    // are listed.
    return TryInteger<int>(type, f) || TryInteger<unsigned>(type, f) || TryInteger<std::int64_t>(type, f) ||
           TryInteger<std::uint64_t>(type, f) || TryInteger<long long>(type, f) ||
           TryInteger<unsigned long long>(type, f) || TryInteger<long>(type, f) ||
           TryInteger<unsigned long>(type, f) || TryInteger<short>(type, f) ||
           TryInteger<unsigned short>(type, f) || TryInteger<signed char>(type, f) ||
           TryInteger<unsigned char>(type, f) || TryInteger<char>(type, f) || TryInteger<wchar_t>(type, f) ||
           TryInteger<char8_t>(type, f) || TryInteger<char16_t>(type, f) || TryInteger<char32_t>(type, f);
}

template <class I>
bool FitsSigned(std::int64_t v) {
    if constexpr (std::is_signed_v<I>)
        return v >= static_cast<std::int64_t>(std::numeric_limits<I>::min()) &&
               v <= static_cast<std::int64_t>(std::numeric_limits<I>::max());
    else
        return v >= 0 &&
               static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(std::numeric_limits<I>::max());
}

// Takes values that are zero or more, so only the upper limit matters: 200 fits unsigned char,
// whose limit is 255, but not signed char, whose limit is 127.
template <class I>
bool FitsUnsigned(std::uint64_t v) {
    return v <= static_cast<std::uint64_t>(std::numeric_limits<I>::max());
}

/// A JSON number with a whole value, as a signed or unsigned 64-bit integer.
struct Whole {
    // Selects the member that holds the value: s when true, u when false.
    bool negative = false;
    std::int64_t s = 0;
    std::uint64_t u = 0;
};

// Unsigned is asked first because is_number_integer is also true for unsigned numbers, and reading
// one above 2^63 - 1 as signed would change it. A float with a whole value counts too: 1e3 gives
// 1000, while 2.5 gives nothing.
std::optional<Whole> WholeValue(const Tree& j) {
    // Both powers of two are exact as doubles, but 2^64 - 1 would round up to 2^64. Hence the
    // upper test is strict, while the lower one takes in -2^63, which fits.
    constexpr double kTwo63 = 9223372036854775808.0, kTwo64 = 18446744073709551616.0;
    if (j.is_number_unsigned()) return Whole{false, 0, j.get<std::uint64_t>()};
    if (j.is_number_integer()) {
        std::int64_t s = j.get<std::int64_t>();
        return s < 0 ? Whole{true, s, 0} : Whole{false, 0, static_cast<std::uint64_t>(s)};
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) return std::nullopt;
        if (d < 0 && d >= -kTwo63) return Whole{true, static_cast<std::int64_t>(d), 0};
        // -0.0 compares equal to 0 and ends here as 0. A value of 2^64 or more, such as 1e20,
        // falls through to nothing.
        if (d >= 0 && d < kTwo64) return Whole{false, 0, static_cast<std::uint64_t>(d)};
    }
    return std::nullopt;
}

/// The float nearest to `f`'s shortest decimal form, so 0.1f is written as 0.1, not
/// 0.10000000149011612.
double ShortFloat(float f) {
    // Without a format argument, to_chars writes the shortest text that reads back as the same
    // float, and 32 characters are ample for it. d starts as f, so it holds a usable value
    // whatever from_chars does.
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, f);
    double d = f;
    std::from_chars(text, written.ptr, d);
    return d;
}

// Member names for the object form that Floats accepts, index for index with its float array.
const char* const kVectorNames[] = {"x", "y", "z", "w"};
const char* const kColourNames[] = {"r", "g", "b", "a"};

// ---------------------------------------------------------------------------------------------
// Writing

OrderedTree WriteRecord(const TypeInfo& type, const void* object);

// Recurses through lists and records. JSON has no form for NaN or infinity, so such numbers go out
// as null, which the reader treats as an absent member.
OrderedTree WriteValue(const ValueType& type, const void* value) {
    switch (type.Kind()) {
        case ValueKind::Number: {
            if (type.IsInteger()) {
                OrderedTree out;
                bool known = WithIntegerType(type, [&](auto* tag) {
                    using I = std::remove_pointer_t<decltype(tag)>;
                    // Reading the memory as its exact type keeps every digit: 9007199254740993 in
                    // a 64-bit field would become 9007199254740992 on the way through double.
                    I v = *static_cast<const I*>(value);
                    if constexpr (std::is_signed_v<I>)
                        out = static_cast<std::int64_t>(v);
                    else
                        out = static_cast<std::uint64_t>(v);
                });
                // Integer types outside the list go through the registry's double, which is exact
                // up to 2^53 in magnitude.
                if (!known) out = static_cast<std::int64_t>(type.GetNumber(value));
                return out;
            }
            if (dynamic_cast<const detail::NumberValue<float>*>(&type)) {
                float f = *static_cast<const float*>(value);
                return std::isfinite(f) ? OrderedTree(ShortFloat(f)) : OrderedTree(nullptr);
            }
            double d = type.GetNumber(value);
            return std::isfinite(d) ? OrderedTree(d) : OrderedTree(nullptr);
        }
        case ValueKind::Bool: return type.GetBool(value);
        case ValueKind::String: return type.GetString(value);
        case ValueKind::Vector:
        case ValueKind::Colour: {
            // Has room for four floats, so a Vector or Colour type must not have more than four
            // components.
            float f[4] = {};
            type.GetFloats(value, f);
            OrderedTree out = OrderedTree::array();
            for (int i = 0; i < type.Components(); ++i)
                out.push_back(std::isfinite(f[i]) ? OrderedTree(ShortFloat(f[i])) : OrderedTree(nullptr));
            return out;
        }
        case ValueKind::Enum: {
            // A value without a registered name goes out as its number, which the reader's Enum
            // accepts in turn.
            int v = type.GetEnum(value);
            const std::string* name = type.Enum() ? type.Enum()->NameOf(v) : nullptr;
            return name ? OrderedTree(*name) : OrderedTree(v);
        }
        case ValueKind::Reference: return nullptr;
        case ValueKind::List: {
            OrderedTree out = OrderedTree::array();
            std::size_t n = type.ListSize(value);
            for (std::size_t i = 0; i < n; ++i)
                out.push_back(WriteValue(*type.Element(), type.ListElement(value, i)));
            return out;
        }
        case ValueKind::Record: return WriteRecord(*type.Record(), value);
    }
    return nullptr;
}

OrderedTree WriteRecord(const TypeInfo& type, const void* object) {
    OrderedTree out = OrderedTree::object();
    // The const_cast only serves ForEachField, which takes a mutable pointer; WriteValue receives
    // the address as const and just reads.
    type.ForEachField(const_cast<void*>(object), [&](const FieldInfo& field, void* address) {
        out[field.Name()] = WriteValue(field.Type(), address);
    });
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reading. Every read runs twice: first with no target, to check the whole text, then for real,
// so that a bad member late in the text leaves the record untouched.

class Reader {
public:
    // Holds the failure that made Record return false; the walk stops there, so later members are
    // not checked.
    const std::string& Error() const { return m_error; }

    /// `object` may be null (checking only).
    bool Record(const Tree& j, const TypeInfo& type, void* object, const std::string& path) {
        if (!j.is_object()) return Fail(path, std::string("expected an object, got ") + j.type_name());
        // Base fields are looked up in the same JSON object, so inherited members stand beside the
        // type's own and not in a nested object. The pointer is passed on uncast, and each level
        // casts it to its own type.
        if (type.Base() && !Record(j, *type.Base(), object, path)) return false;
        if (type.OwnFields().empty()) return true;
        void* self = object ? type.Cast(object) : nullptr;
        for (const auto& field : type.OwnFields()) {
            // A field without a member keeps its value, so a text may set just some fields.
            // Members that match no field are not looked at and cause no error.
            auto member = j.find(field->Name());
            if (member == j.end()) continue;
            if (!Value(*member, field->Type(), self ? field->Address(self) : nullptr,
                       Member(path, field->Name())))
                return false;
        }
        return true;
    }

private:
    // Together with the index that array callers append, this builds paths such as
    // pose.position[1].
    static std::string Member(const std::string& path, const std::string& name) {
        return path.empty() ? name : path + "." + name;
    }

    // Returns false so that a check can record its message and leave in one statement.
    bool Fail(const std::string& path, std::string what) {
        m_error = path.empty() ? std::move(what) : "member \"" + path + "\": " + what;
        return false;
    }

    bool Expected(const std::string& path, const char* what, const Tree& got) {
        return Fail(path, std::string("expected ") + what + ", got " + JsonKind(got));
    }

    // Numbers are quoted in the message, as in "integer 300" or "number 2.5", because the value
    // explains the failure; for other kinds the kind is enough.
    static std::string JsonKind(const Tree& j) {
        if (j.is_number_integer()) return "integer " + j.dump();
        if (j.is_number_float()) return "number " + j.dump();
        if (j.is_string()) return "string";
        return j.type_name();
    }

    // A null dst means checking only: the tests are the same, but nothing is stored. No test may
    // depend on dst, or the second pass could fail with part of the record already written.
    bool Value(const Tree& j, const ValueType& type, void* dst, const std::string& path) {
        if (j.is_null()) return true;  // as if absent: keeps the current value
        switch (type.Kind()) {
            case ValueKind::Number:
                return type.IsInteger() ? Integer(j, type, dst, path) : Float(j, type, dst, path);
            case ValueKind::Bool:
                if (!j.is_boolean()) return Expected(path, "true or false", j);
                if (dst) type.SetBool(dst, j.get<bool>());
                return true;
            case ValueKind::String:
                if (!j.is_string()) return Expected(path, "a string", j);
                if (dst) type.SetString(dst, j.get_ref<const std::string&>());
                return true;
            case ValueKind::Vector:
            case ValueKind::Colour: return Floats(j, type, dst, path);
            case ValueKind::Enum: return Enum(j, type, dst, path);
            case ValueKind::Reference: return true;  // not serialized
            case ValueKind::List: {
                if (!j.is_array()) return Expected(path, "an array", j);
                const ValueType& element = *type.Element();
                // The writer puts null for each reference, so there is nothing to restore, and the
                // list keeps its size and elements.
                if (element.Kind() == ValueKind::Reference) return true;
                if (dst) {
                    type.ListResize(dst, 0);  // fresh elements: members missing in the text get defaults
                    type.ListResize(dst, j.size());
                }
                // The checking pass resizes nothing, so the loop takes its length from the JSON
                // array and hands each element a null target. A null element in the text leaves
                // its fresh slot at the default.
                for (std::size_t i = 0; i < j.size(); ++i)
                    if (!Value(j[i], element, dst ? type.ListElement(dst, i) : nullptr,
                               path + "[" + std::to_string(i) + "]"))
                        return false;
                return true;
            }
            case ValueKind::Record: return Record(j, *type.Record(), dst, path);
        }
        return true;
    }

    // Accepts any number with a whole value that fits the field. For an unsigned char field, 3.0
    // is stored as 3, while 300 passes WholeValue and then fails FitsUnsigned.
    bool Integer(const Tree& j, const ValueType& type, void* dst, const std::string& path) {
        if (!j.is_number()) return Expected(path, "an integer", j);
        std::optional<Whole> whole = WholeValue(j);
        if (!whole) {
            // WholeValue gives nothing in two cases, told apart here for the message: 1e20 is
            // whole but too large, 2.5 is not an integer at all.
            double d = j.get<double>();
            if (std::isfinite(d) && d == std::trunc(d))
                return Fail(path, "the integer " + j.dump() + " is out of range");
            return Expected(path, "an integer", j);
        }
        bool fits = false;
        bool known = WithIntegerType(type, [&](auto* tag) {
            using I = std::remove_pointer_t<decltype(tag)>;
            fits = whole->negative ? FitsSigned<I>(whole->s) : FitsUnsigned<I>(whole->u);
            // The range test comes first, so the cast cannot change the value, and the store
            // bypasses the registry's double.
            if (fits && dst)
                *static_cast<I*>(dst) = whole->negative ? static_cast<I>(whole->s) : static_cast<I>(whole->u);
        });
        if (!known) {  // an integer type this file does not list: through the registry, as int
            // Limiting the value to int keeps it exact in the double that SetNumber takes.
            fits = whole->negative ? FitsSigned<int>(whole->s) : FitsUnsigned<int>(whole->u);
            if (fits && dst)
                type.SetNumber(
                    dst, whole->negative ? static_cast<double>(whole->s) : static_cast<double>(whole->u));
        }
        if (!fits) return Fail(path, "the integer " + j.dump() + " is out of range");
        return true;
    }

    bool Float(const Tree& j, const ValueType& type, void* dst, const std::string& path) {
        if (!j.is_number()) return Expected(path, "a number", j);
        double d = j.get<double>();
        if (dynamic_cast<const detail::NumberValue<float>*>(&type)) {
            // Must come before the cast, because converting a double outside float's range is
            // undefined. The largest float is about 3.4e38, so 1e39 is refused.
            if (std::fabs(d) > std::numeric_limits<float>::max())
                return Fail(path, "the number " + j.dump() + " is out of range");
            if (dst) *static_cast<float*>(dst) = static_cast<float>(d);
        } else if (dst) {
            type.SetNumber(dst, d);
        }
        return true;
    }

    // Takes an array of exactly n numbers or an object with named components. In the object form,
    // a member y alone changes y and leaves the others; in the array form, [1, null, 3] leaves the
    // second component as it is.
    bool Floats(const Tree& j, const ValueType& type, void* dst, const std::string& path) {
        const int n = type.Components();
        const char* const* names = type.Kind() == ValueKind::Colour ? kColourNames : kVectorNames;
        float f[4] = {};
        // SetFloats writes all components back, so f must start from the current ones for those
        // the text leaves out. When checking only, f stays zero and is thrown away.
        if (dst) type.GetFloats(dst, f);
        auto take = [&](const Tree& c, int i, const std::string& at) {
            if (c.is_null()) return true;
            if (!c.is_number()) return Expected(at, "a number", c);
            double d = c.get<double>();
            if (std::fabs(d) > std::numeric_limits<float>::max())
                return Fail(at, "the number " + c.dump() + " is out of range");
            f[i] = static_cast<float>(d);
            return true;
        };
        if (j.is_array()) {
            if (j.size() != static_cast<std::size_t>(n))
                return Fail(path,
                            "expected " + std::to_string(n) + " numbers, got " + std::to_string(j.size()));
            for (int i = 0; i < n; ++i)
                if (!take(j[i], i, path + "[" + std::to_string(i) + "]")) return false;
        } else if (j.is_object()) {
            for (int i = 0; i < n; ++i) {
                auto c = j.find(names[i]);
                if (c != j.end() && !take(*c, i, Member(path, names[i]))) return false;
            }
        } else {
            return Expected(path, "an array of numbers", j);
        }
        // Reached only after every component has passed, so a bad one leaves the whole value
        // unchanged.
        if (dst) type.SetFloats(dst, f);
        return true;
    }

    // Takes a registered name or a whole number within int. The number needs no registered name,
    // so nameless values written by WriteValue can be read back; a type without EnumInfo accepts
    // numbers only.
    bool Enum(const Tree& j, const ValueType& type, void* dst, const std::string& path) {
        const EnumInfo* info = type.Enum();
        int value = 0;
        if (j.is_string()) {
            const int* v = info ? info->ValueOf(j.get_ref<const std::string&>()) : nullptr;
            if (!v)
                return Fail(path,
                            "\"" + j.get_ref<const std::string&>() + "\" is not a value of " + type.Name());
            value = *v;
        } else if (j.is_number()) {
            std::optional<Whole> whole = WholeValue(j);
            if (!whole || !(whole->negative ? FitsSigned<int>(whole->s) : FitsUnsigned<int>(whole->u)))
                return Expected(path, ("a name of " + type.Name()).c_str(), j);
            value = whole->negative ? static_cast<int>(whole->s) : static_cast<int>(whole->u);
        } else {
            return Expected(path, ("a name of " + type.Name()).c_str(), j);
        }
        if (dst) type.SetEnum(dst, value);
        return true;
    }

    std::string m_error;
};

/// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest reads well.
std::string ParseMessage(const char* what) {
    std::string text = what;
    // Text without the bracketed prefix passes through unchanged.
    if (!text.empty() && text[0] == '[') {
        auto end = text.find("] ");
        if (end != std::string::npos) text.erase(0, end + 2);
    }
    return text;
}

}  // namespace

std::string WriteJson(const TypeInfo& type, const void* object) {
    try {
        // The arguments ask for a single line without indentation, leave non-ASCII characters as
        // UTF-8, and replace invalid UTF-8 with U+FFFD, where the default handler would throw.
        return WriteRecord(type, object).dump(-1, ' ', false, OrderedTree::error_handler_t::replace);
    } catch (const std::exception& e) {
        log::Error("ToJson: cannot write " + type.Name() + ": " + e.what());
    } catch (...) {
        log::Error("ToJson: cannot write " + type.Name());
    }
    return {};
}

JsonStatus ReadJson(const TypeInfo& type, std::string_view text, void* object) {
    try {
        // These four characters are JSON's whitespace, so a blank text gets this plain message
        // instead of a parser error.
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
            return JsonStatus::Fail(type.Name() + ": empty text");
        // The parser stops at a NUL byte as if the text ended there; raw NULs are never valid JSON.
        if (text.find('\0') != std::string_view::npos)
            return JsonStatus::Fail(type.Name() + ": not JSON (a NUL byte in the text)");
        Tree tree;
        // Syntax errors get the shortened message here. A number too large for a double, such as
        // 1e400, raises out_of_range instead and reaches the outer handler.
        try {
            tree = Tree::parse(text.begin(), text.end());
        } catch (const Tree::parse_error& e) {
            return JsonStatus::Fail(type.Name() + ": not JSON (" + ParseMessage(e.what()) + ")");
        }
        if (!tree.is_object())
            return JsonStatus::Fail(type.Name() + ": expected a JSON object, got " +
                                    std::string(tree.type_name()));
        Reader reader;
        // The || starts the storing pass only when the checking pass returned true. With a null
        // object the second call also only checks, so the text is validated and nothing is stored.
        if (!reader.Record(tree, type, nullptr, {}) || !reader.Record(tree, type, object, {}))
            return JsonStatus::Fail(type.Name() + ": " + reader.Error());
        return JsonStatus::Ok();
    } catch (const std::exception& e) {
        return JsonStatus::Fail(type.Name() + ": cannot read JSON (" + e.what() + ")");
    } catch (...) {
        return JsonStatus::Fail(type.Name() + ": cannot read JSON");
    }
}

}  // namespace engine
