#pragma once
// Base of every data asset: an authored object outside any scene, with a name.
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"

namespace engine {

class DataAsset : public Object {
public:
    using Super = void;
    static constexpr TypeCategory kTypeCategory = TypeCategory::Asset;
    static const TypeInfo& StaticType();
    const TypeInfo& Type() const override { return StaticType(); }

    const std::string& GetName() const override { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

private:
    std::string m_name;
};

}  // namespace engine
