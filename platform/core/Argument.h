#pragma once
#include <string>

#include "platform/core/Object.h"
#include "platform/core/TypeInfo.h"

namespace engine {

template <class T>
class TypeBuilder;
struct EnumInfo;

const EnumInfo& DescribeEnum(ArgumentKind);

/// The argument of a data-bound call (editor-bindable event listener, animation event).
struct Argument {
    using Super = void;
    static constexpr TypeCategory kTypeCategory = TypeCategory::Record;
    static const TypeInfo& StaticType();
    static void Describe(TypeBuilder<Argument>& t);

    ArgumentKind kind = ArgumentKind::None;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    Ref<Object> objectValue;
};

}  // namespace engine
