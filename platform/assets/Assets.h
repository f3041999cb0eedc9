#pragma once
// Data files: scenes, templates and data assets read from JSON under the assets folder.
//
// Formats are documented with examples in docs/assets.md. In short:
//   data asset  {"asset": "Level", "fields": {...}}
//   template    {"template": OBJECT}
//   scene       {"scene": "Name", "objects": [OBJECT, ...]}
//   OBJECT      {"name", "id", "tag", "layer", "active", "position", "rotation" (Euler degrees),
//                "scale", "components": [{"type", "enabled", "fields": {...}}], "children": [...]}
//               or an instance of a template file: {"instance": "templates/x.json", "id", "name",
//                "position", ..., "overrides": [{"path": "child/path", "type", "fields"}]}
//   references  {"asset": "path/of/file.json"}, {"object": "localId"},
//               {"object": "localId", "component": "Type"}, or null
//
// A file is checked whole before anything of it is kept: an error names the file, the object path,
// the field and what was expected, and nothing of that file remains.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/CheckReport.h"
#include "platform/core/Core.h"

namespace engine {

class AssetStore : public EngineModule {
public:
    explicit AssetStore(Engine& engine);
    ~AssetStore() override;

    /// The store of the current engine.
    static AssetStore& Get() { return Engine::Get().Module<AssetStore>(); }

    /// Folder the paths are relative to. Default: $<prefix>ASSETS (ProductIdentity), else the first "assets"
    /// folder found from the working directory or the executable's folder upwards.
    void SetRoot(std::filesystem::path root) { m_root = std::move(root); }
    const std::filesystem::path& Root() const { return m_root; }

    /// A data asset by path (loaded once, then cached); null when it cannot be loaded (logged).
    DataAsset* LoadAsset(std::string_view path);
    template <class T>
    T* Load(std::string_view path) {
        DataAsset* a = LoadAsset(path);
        if (a && !a->Type().IsA(T::StaticType())) {
            log::Error("Asset '" + std::string(path) + "' is a " + a->Type().Name() + ", not a " +
                       T::StaticType().Name());
            return nullptr;
        }
        return static_cast<T*>(a);
    }
    /// The root of a template by path (loaded once, held outside every scene); null on errors.
    SceneObject* LoadTemplate(std::string_view path);
    /// A data asset found by name under resources/ ("Ad Units Holder" → resources/Ad Units Holder.json).
    DataAsset* LoadResource(std::string_view name);
    /// The validated template forest of a scene file (scenes/<name>.json); null on errors.
    const std::vector<SceneObject*>* LoadSceneTemplates(const std::string& name);
    /// Reads build.json into the engine's scene list and makes scene files loadable by name.
    bool InstallScenes();

    /// Serves `text` as the file at `path` instead of the disk (tests and the loader fuzzer).
    void SetFileText(const std::string& path, std::string text) {
        m_memoryFiles[NormalizePath(path)] = std::move(text);
    }

    /// Adds an asset made in code under a path (tests, generated assets).
    void Add(const std::string& path, std::unique_ptr<DataAsset> asset);
    /// Path an asset or template was loaded from ("" when unknown).
    std::string PathOf(const Object* object) const;

    /// Findings of the last load that failed.
    const std::vector<CheckFinding>& LastErrors() const { return m_lastErrors; }
    /// Findings that made the file at `path` fail (empty when it loaded or was never tried).
    std::vector<CheckFinding> ErrorsOf(std::string_view path) const;

    /// Loads assets that are not JSON, by file extension (".wav", ".png", ".ttf").
    using FileLoader = std::function<std::unique_ptr<DataAsset>(const std::vector<std::uint8_t>& bytes,
                                                                const std::string& path, std::string& error)>;
    static void RegisterFileLoader(const std::string& extension, FileLoader loader);

    /// A rule over a whole scene file (e.g. "the match scene has an object named X").
    using SceneRule = std::function<void(const std::string& sceneName, const std::vector<SceneObject*>& roots,
                                         CheckReport& report)>;
    static void RegisterSceneRule(SceneRule rule);
    static const std::vector<SceneRule>& SceneRules();

    /// Normalises a relative asset path; empty when it is absolute or leaves the root.
    static std::string NormalizePath(std::string_view path);

private:
    friend class AssetFileReader;
    struct Pending;
    bool ReadFile(const std::string& path, std::string& text, std::vector<CheckFinding>& errors);
    /// Reads and parses a JSON file; on failure the file is marked broken (Fail) and false returned.
    bool ReadJson(const std::string& path, nlohmann::json& json);
    void Fail(const std::string& path, std::vector<CheckFinding> errors);

    Engine& m_engine;
    std::filesystem::path m_root;
    std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> m_assets;
    std::map<std::string, Ref<SceneObject>, std::less<>> m_templates;
    std::map<std::string, std::vector<SceneObject*>, std::less<>> m_scenes;
    std::map<std::string, std::vector<CheckFinding>, std::less<>> m_failed;  // broken files and why
    std::map<std::string, std::string, std::less<>> m_memoryFiles;
    std::vector<std::string> m_instancing;  // template files being instanced, outermost first
    std::vector<CheckFinding> m_lastErrors;
};

/// Loads every file under `dir` and runs the registered check rules; findings in file order.
std::vector<CheckFinding> CheckAssets(const std::filesystem::path& dir);

/// The default assets folder (see AssetStore::SetRoot).
std::filesystem::path DefaultAssetRoot();

}  // namespace engine
