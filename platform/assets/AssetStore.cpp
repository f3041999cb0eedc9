/*
 * Turns relative paths into data assets, templates and scene forests, and remembers both outcomes:
 * a success is cached under its normalised path, and a failure is kept with its findings so the
 * file is not read again. The load methods share one route: normalise, look in the cache and the
 * failure list, read and parse, check the outer shape, let AssetFileReader build the contents,
 * then keep the result or discard it whole. Loaders and scene rules sit in static tables shared by
 * all stores, so a loader must be registered before the first load that needs it. InstallScenes
 * ties scene loading to the engine, which then pulls scene files in by name on demand.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/assets/AssetFileReader.h"
#include "platform/assets/Assets.h"
#include "platform/core/Identity.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// A function-local static is built on first call, so static initialisers in other source files can
// register here whatever order they run in.
std::map<std::string, AssetStore::FileLoader>& FileLoaders() {
    static std::map<std::string, AssetStore::FileLoader> loaders;
    return loaders;
}

std::vector<AssetStore::SceneRule>& Rules() {
    static std::vector<AssetStore::SceneRule> rules;
    return rules;
}

// The assignment happens only after a successful parse, so `out` keeps its old value when the text
// is malformed.
bool ParseJson(const std::string& text, Json& out, std::string& error) {
    try {
        out = Json::parse(text);
        return true;
    } catch (const Json::exception& e) {
        error = std::string("not valid JSON: ") + e.what();
        return false;
    }
}

std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

// The environment variable wins when set and not empty, without a check that the folder exists.
// Otherwise a folder counts only if it contains assets/build.json, so an unrelated "assets"
// directory is passed over.
std::filesystem::path DefaultAssetRoot() {
    const std::string variable = ProductIdentity::Current().Env("ASSETS");
    if (const char* env = std::getenv(variable.c_str()); env && *env) return env;
    std::error_code ec;
    std::vector<std::filesystem::path> starts{std::filesystem::current_path(ec)};
    // This link exists on Linux; where it can't be read, only the working directory is searched.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) starts.push_back(exe.parent_path());
    for (std::filesystem::path dir : starts) {
        // Looks at the start folder and up to five parents. From /a/b it tries /a/b, /a and /,
        // then stops because the root is its own parent. A working directory that could not be
        // read is an empty path and skips the loop.
        for (int up = 0; up < 6 && !dir.empty(); ++up) {
            if (std::filesystem::exists(dir / "assets" / "build.json", ec)) return dir / "assets";
            if (dir == dir.parent_path()) break;
            dir = dir.parent_path();
        }
    }
    return "assets";
}

AssetStore::AssetStore(Engine& engine) : m_engine(engine), m_root(DefaultAssetRoot()) {}

AssetStore::~AssetStore() = default;

void AssetStore::RegisterFileLoader(const std::string& extension, FileLoader loader) {
    // The key includes the dot and is case-sensitive, since it is compared with path::extension().
    // Registering an extension again replaces the earlier loader.
    FileLoaders()[extension] = std::move(loader);
}

void AssetStore::RegisterSceneRule(SceneRule rule) { Rules().push_back(std::move(rule)); }
const std::vector<AssetStore::SceneRule>& AssetStore::SceneRules() { return Rules(); }

// Works on the text alone, so the path need not exist. "a/../b.json" becomes "b.json", giving one
// cache key per file, while "a/../../b.json" becomes "../b.json" and is refused with an empty
// string.
std::string AssetStore::NormalizePath(std::string_view path) {
    std::filesystem::path p{std::string(path)};
    if (p.is_absolute() || path.empty()) return {};
    std::filesystem::path norm = p.lexically_normal();
    std::string s = norm.generic_string();
    if (s == ".." || s.rfind("../", 0) == 0 || s == ".") return {};
    return s;
}

bool AssetStore::ReadFile(const std::string& path, std::string& text, std::vector<CheckFinding>& errors) {
    // Memory text hides a disk file of the same path. SetFileText stores normalised keys, so
    // `path` must be normalised too.
    if (auto mem = m_memoryFiles.find(path); mem != m_memoryFiles.end()) {
        text = mem->second;
        return true;
    }
    // Binary mode keeps the bytes unchanged, which the non-JSON loaders depend on.
    std::ifstream in(m_root / path, std::ios::binary);
    if (!in) {
        errors.push_back({path, "", "", "file not found under " + m_root.string()});
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

std::vector<CheckFinding> AssetStore::ErrorsOf(std::string_view path) const {
    auto it = m_failed.find(NormalizePath(path));
    return it == m_failed.end() ? std::vector<CheckFinding>{} : it->second;
}

bool AssetStore::ReadJson(const std::string& path, nlohmann::json& json) {
    std::vector<CheckFinding> errors;
    std::string text, error;
    if (!ReadFile(path, text, errors)) {
        Fail(path, std::move(errors));
        return false;
    }
    if (!ParseJson(text, json, error)) {
        Fail(path, {{path, "", "", error}});
        return false;
    }
    return true;
}

// Marks the path as broken: later loads of it return null without reading or logging again. The
// vector is copied into the map first and moved last, because the logging loop still reads it.
void AssetStore::Fail(const std::string& path, std::vector<CheckFinding> errors) {
    m_failed[path] = errors;
    for (const CheckFinding& f : errors) log::Error(f.ToString());
    m_lastErrors = std::move(errors);
}

// Replacing an asset destroys the previous one, so pointers handed out earlier for this path
// become invalid. Clearing the failure stops ErrorsOf from reporting old findings for a path that
// now has an asset.
void AssetStore::Add(const std::string& path, std::unique_ptr<DataAsset> asset) {
    std::string norm = NormalizePath(path);
    if (asset->GetName().empty()) asset->SetName(Stem(norm));
    m_failed.erase(norm);
    m_assets[norm] = std::move(asset);
}

// A linear search by identity. Only a template's root matches, not its children, and objects of
// scene files give an empty string.
std::string AssetStore::PathOf(const Object* object) const {
    for (const auto& [path, a] : m_assets)
        if (a.get() == object) return path;
    for (const auto& [path, t] : m_templates)
        if (t.Get() == object) return path;
    return {};
}

DataAsset* AssetStore::LoadAsset(std::string_view rawPath) {
    std::string path = NormalizePath(rawPath);
    if (path.empty()) {
        Fail(std::string(rawPath), {{std::string(rawPath), "", "",
                                     "asset paths are relative to the assets folder and stay inside it"}});
        return nullptr;
    }
    if (auto it = m_assets.find(path); it != m_assets.end()) return it->second.get();
    // The findings were logged when the load first failed, so repeated requests stay silent.
    if (m_failed.count(path) != 0) return nullptr;

    std::vector<CheckFinding> errors;
    std::string ext = std::filesystem::path(path).extension().string();
    // A registered extension takes precedence over JSON. Unlike a JSON asset, the result is listed
    // only once the loader has finished.
    if (auto loader = FileLoaders().find(ext); loader != FileLoaders().end()) {
        std::string bytes;
        if (!ReadFile(path, bytes, errors)) {
            Fail(path, std::move(errors));
            return nullptr;
        }
        std::string error;
        std::unique_ptr<DataAsset> asset =
            loader->second(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), path, error);
        if (!asset) {
            Fail(path, {{path, "", "", error.empty() ? "cannot be read" : error}});
            return nullptr;
        }
        if (asset->GetName().empty()) asset->SetName(Stem(path));
        DataAsset* raw = asset.get();
        m_assets[path] = std::move(asset);
        return raw;
    }

    Json json;
    if (!ReadJson(path, json)) return nullptr;
    if (!json.is_object() || !json.contains("asset") || !json["asset"].is_string()) {
        Fail(path, {{path, "", "asset", "expected {\"asset\": type name, \"fields\": {...}}"}});
        return nullptr;
    }
    std::string typeName = json["asset"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    // The category test is what makes the static_cast to DataAsset below valid.
    if (!type || type->Category() != TypeCategory::Asset || !type->CanCreate()) {
        Fail(path, {{path, "", "asset", "unknown data-asset type '" + typeName + "'"}});
        return nullptr;
    }
    // Unknown keys are collected instead of ending the load, so they are reported together with
    // the field errors.
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() != "asset" && it.key() != "fields" && it.key() != "name")
            errors.push_back({path, "", it.key(), "unknown key"});
    }
    auto asset = std::unique_ptr<DataAsset>(static_cast<DataAsset*>(type->Create().release()));
    asset->SetName(json.contains("name") && json["name"].is_string() ? json["name"].get<std::string>()
                                                                     : Stem(path));
    // Taken before the move empties `asset`. If A refers to B and B back to A, loading B finds A
    // in m_assets and the recursion ends; B then gets a pointer to an asset whose fields may still
    // be unread.
    DataAsset* raw = asset.get();
    m_assets[path] = std::move(asset);  // listed first: assets may refer to each other in a cycle
    AssetFileReader reader(*this, path);
    reader.ReadAssetFields(json.contains("fields") ? json["fields"] : Json::object(), *raw);
    errors.insert(errors.end(), reader.Errors().begin(), reader.Errors().end());
    // Files loaded by reference have already had their own Fail calls, so after this one
    // LastErrors describes the outer file.
    if (!errors.empty()) {
        m_assets.erase(path);
        Fail(path, std::move(errors));
        return nullptr;
    }
    return raw;
}

DataAsset* AssetStore::LoadResource(std::string_view name) {
    return LoadAsset("resources/" + std::string(name) + ".json");
}

SceneObject* AssetStore::LoadTemplate(std::string_view rawPath) {
    std::string path = NormalizePath(rawPath);
    if (path.empty()) {
        Fail(std::string(rawPath), {{std::string(rawPath), "", "",
                                     "template paths are relative to the assets folder and stay inside it"}});
        return nullptr;
    }
    if (auto it = m_templates.find(path); it != m_templates.end() && it->second) return it->second.Get();
    if (m_failed.count(path) != 0) return nullptr;
    // If x.json instances y.json and y.json instances x.json, the second request for x ends here
    // instead of recursing forever. Fail is not called, leaving the outer load of x to record the
    // error.
    for (const std::string& open : m_instancing) {
        if (open == path) return nullptr;  // reported by the reader as a template containing itself
    }

    Json json;
    if (!ReadJson(path, json)) return nullptr;
    if (!json.is_object() || !json.contains("template") || !json["template"].is_object()) {
        Fail(path, {{path, "", "template", "expected {\"template\": object}"}});
        return nullptr;
    }
    // The path must be on the stack for exactly as long as BuildObjects runs, since nested
    // LoadTemplate calls consult it.
    m_instancing.push_back(path);
    AssetFileReader reader(*this, path);
    // BuildObjects takes a list, so the single object is wrapped in one and exactly one root is
    // expected back.
    std::vector<SceneObject*> roots = reader.BuildObjects(Json::array({json["template"]}), nullptr);
    m_instancing.pop_back();
    if (!reader.Errors().empty() || roots.size() != 1) {
        // Roots built before an error already exist in the world and must be destroyed here, or
        // half a template would remain.
        for (SceneObject* r : roots) m_engine.GetWorld().DestroyTemplate(*r);
        Fail(path, reader.Errors());
        return nullptr;
    }
    m_templates[path] = roots.front();
    return roots.front();
}

const std::vector<SceneObject*>* AssetStore::LoadSceneTemplates(const std::string& name) {
    std::string path = NormalizePath("scenes/" + name + ".json");
    if (auto it = m_scenes.find(path); it != m_scenes.end()) return &it->second;
    if (m_failed.count(path) != 0 || path.empty()) return nullptr;
    Json json;
    if (!ReadJson(path, json)) return nullptr;
    if (!json.is_object() || !json.contains("objects")) {
        Fail(path, {{path, "", "objects", "expected {\"scene\": name, \"objects\": [...]}"}});
        return nullptr;
    }
    AssetFileReader reader(*this, path);
    std::vector<SceneObject*> roots = reader.BuildObjects(json["objects"], nullptr);
    if (!reader.Errors().empty()) {
        for (SceneObject* r : roots) m_engine.GetWorld().DestroyTemplate(*r);
        Fail(path, reader.Errors());
        return nullptr;
    }
    // std::map never moves its elements, so this pointer stays valid while other scenes are added.
    return &(m_scenes[path] = std::move(roots));
}

bool AssetStore::InstallScenes() {
    Json json;
    if (!ReadJson("build.json", json)) return false;
    if (!json.is_object() || !json.contains("scenes") || !json["scenes"].is_array()) {
        Fail("build.json", {{"build.json", "", "scenes", "expected {\"scenes\": [names]}"}});
        return false;
    }
    std::vector<std::string> names;
    // Entries that are not strings are skipped here; CheckAssets reports them.
    for (const Json& n : json["scenes"]) {
        if (n.is_string()) names.push_back(n.get<std::string>());
    }
    Scenes& scenes = m_engine.GetScenes();
    scenes.SetBuildList(names);
    // The callback captures `this`, so the store must outlive its use by Scenes.
    scenes.SetSource([this](const std::string& name) -> Scenes::Builder {
        std::error_code ec;
        std::string file = "scenes/" + name + ".json";
        // A name without a file gives an empty builder and is not marked as broken, so a file that
        // appears later can still load.
        if (!m_memoryFiles.count(file) && !std::filesystem::exists(m_root / file, ec)) return {};
        const std::vector<SceneObject*>* roots = LoadSceneTemplates(name);
        if (!roots) return {};
        // Captures a pointer to the cached roots, not a copy. Each run clones them in one call,
        // leaving the originals ready for the next load.
        return [roots](Engine& e) {
            std::vector<const SceneObject*> originals(roots->begin(), roots->end());
            e.GetWorld().CloneForest(originals);
        };
    });
    return true;
}

}  // namespace engine
