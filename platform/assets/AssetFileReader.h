#pragma once
// Internal: turns one parsed JSON file into a data asset or a template tree, collecting every
// error with its location. Used by AssetStore only.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/assets/Assets.h"

namespace engine {

class AssetFileReader {
public:
    using Json = nlohmann::json;

    AssetFileReader(AssetStore& store, std::string file) : m_store(store), m_file(std::move(file)) {}

    /// Fills a created data asset from {"asset": ..., "fields": ...}.
    void ReadAssetFields(const Json& fields, DataAsset& asset);
    /// Builds template objects for the OBJECT specs, as roots (parent null) or under `parent`.
    std::vector<SceneObject*> BuildObjects(const Json& specs, Transform* parent);

    std::vector<CheckFinding>& Errors() { return m_errors; }

private:
    struct Built {
        const Json* spec;
        SceneObject* object;
        std::string path;
    };

    void CollectIds(const Json& spec, const std::string& parentPath);
    SceneObject* CreateObject(const Json& spec, Transform* parent, const std::string& parentPath);
    void ApplyPlacement(const Json& spec, SceneObject& o, const std::string& path);
    void ApplyComponents(const Built& b);
    void ReadFields(const Json& fields, const TypeInfo& type, Object& object, const std::string& objectPath,
                    const std::string& prefix);
    void ReadValue(const Json& j, const ValueType& type, void* dst, const std::string& where);
    void ReadEvent(const Json& j, void* dst, const std::string& where);
    Object* ResolveReference(const Json& j, const TypeInfo* target, const std::string& where);
    bool ReadVector(const Json& j, int n, float* out);
    void Error(const std::string& objectPath, const std::string& field, const std::string& message);

    AssetStore& m_store;
    std::string m_file;
    std::string m_objectPath;  // of the object whose fields are being read
    std::vector<CheckFinding> m_errors;
    std::map<std::string, const Json*> m_ids;
    std::map<const Json*, SceneObject*> m_objectsBySpec;
    std::vector<Built> m_built;
};

}  // namespace engine
