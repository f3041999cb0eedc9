/*
 * Loads the data files under a folder in an engine of its own and gathers their problems into one
 * report, in sorted file order. Each JSON file is parsed here to tell its kind from its top-level
 * keys, then loaded again through the store, whose findings are copied if that fails. Check rules
 * run only on what loaded, and a bad file ends just its own turn. Rules write to the shared
 * report, so its location is set before each call.
 */
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/assets/Assets.h"
#include "platform/assets/JsonDepth.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Walks depth first, a parent's components before its children, building paths such as
// "Root/Child/Leaf". The location is set again for each rule because every rule can write to the
// report.
void CheckTree(const SceneObject& o, const std::string& file, const std::string& parentPath,
               CheckReport& report) {
    std::string path = parentPath.empty() ? o.GetName() : parentPath + "/" + o.GetName();
    for (const auto& c : o.Components()) {
        for (const CheckRule* rule : c->Type().CheckRules()) {
            report.SetLocation(file, path);
            (*rule)(*c, report);
        }
    }
    for (const Transform* child : o.GetTransform().Children()) CheckTree(child->Owner(), file, path, report);
}

}  // namespace

std::vector<CheckFinding> CheckAssets(const std::filesystem::path& dir) {
    // Declared before the engine, so it is destroyed after it and also captures what the engine
    // logs while shutting down.
    LogCapture quiet;  // loading errors come back as findings; keep them off stderr
    quiet.SetEcho(false);
    EngineConfig config;
    config.seed = 1;
    Engine engine(config);
    AssetStore& store = engine.Module<AssetStore>();
    store.SetRoot(dir);
    CheckReport report;

    std::vector<std::string> files;
    std::error_code ec;
    // increment(ec) reports an unreadable folder through `ec`, where ++ would throw. The walk then
    // stops, and the files found so far are still checked.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file())
            files.push_back(std::filesystem::relative(it->path(), dir).generic_string());
    }
    if (ec) report.Add({dir.string(), "", "", "cannot list the folder: " + ec.message()});
    // Directory order is unspecified. Sorting keeps the findings in a stable order and is required
    // by the binary_search below.
    std::sort(files.begin(), files.end());
    // What the game cannot start without, whatever the files themselves say.
    if (files.empty()) {
        report.Add({dir.string(), "", "", "the folder holds no data files"});
        return report.Findings();
    }
    if (!std::binary_search(files.begin(), files.end(), "build.json"))
        report.Add({"build.json", "", "", "no build list: the game needs build.json with its scene list"});

    for (const std::string& file : files) {
        std::string ext = std::filesystem::path(file).extension().string();
        if (ext != ".json") {
            // These need a registered loader; without one, LoadAsset would try to parse the bytes
            // as JSON and fail. Other extensions are ignored.
            if (ext == ".wav" || ext == ".png" || ext == ".ttf") {
                if (!store.LoadAsset(file))
                    for (const CheckFinding& f : store.ErrorsOf(file)) report.Add(f);
            }
            continue;
        }
        std::ifstream in(dir / file);
        std::stringstream ss;
        ss << in.rdbuf();
        Json json;
        std::string deep;
        // Depth is tested on the raw text, before this function parses it or asks the store to
        // load it. `deep` is filled by the call and serves as the finding's field.
        if (!JsonDepthWithin(ss.str(), kMaxJsonDepth, deep)) {
            report.Add({file, "", deep, "nested too deep"});
            continue;
        }
        try {
            json = Json::parse(ss.str());
        } catch (const Json::exception& e) {
            report.Add({file, "", "", std::string("not valid JSON: ") + e.what()});
            continue;
        }
        if (!json.is_object()) {
            report.Add({file, "", "", "expected a JSON object"});
            continue;
        }
        // The first matching key decides, so a file with both "asset" and "objects" is handled as
        // a data asset.
        if (json.contains("asset")) {
            // An earlier file may already have loaded this one by reference. The store then
            // answers from its cache or failure list, and ErrorsOf still has the findings where
            // LastErrors may describe another file.
            DataAsset* a = store.LoadAsset(file);
            if (!a) {
                for (const CheckFinding& f : store.ErrorsOf(file)) report.Add(f);
                continue;
            }
            for (const CheckRule* rule : a->Type().CheckRules()) {
                report.SetLocation(file, "");
                (*rule)(*a, report);
            }
        } else if (json.contains("template")) {
            SceneObject* t = store.LoadTemplate(file);
            if (!t) {
                for (const CheckFinding& f : store.ErrorsOf(file)) report.Add(f);
                continue;
            }
            CheckTree(*t, file, "", report);
        } else if (json.contains("objects")) {
            std::string stem = std::filesystem::path(file).stem().string();
            // The store builds the path from the bare name. For scenes/ui/Main.json the stem is
            // Main, which would load scenes/Main.json instead, so such a file is refused.
            if (file != "scenes/" + stem + ".json") {
                report.Add({file, "", "", "scene files live in scenes/ and are named after the scene"});
                continue;
            }
            const std::vector<SceneObject*>* roots = store.LoadSceneTemplates(stem);
            if (!roots) {
                for (const CheckFinding& f : store.ErrorsOf(file)) report.Add(f);
                continue;
            }
            for (const SceneObject* r : *roots) CheckTree(*r, file, "", report);
            for (const auto& rule : AssetStore::SceneRules()) {
                report.SetLocation(file, "");
                rule(stem, *roots, report);
            }
        } else if (json.contains("scenes")) {
            const Json& scenes = json["scenes"];
            if (!scenes.is_array()) {
                report.Add({file, "", "scenes", "expected a list of scene names"});
                continue;
            }
            // Holds only entries that have a scene file, so the rules below never receive a name
            // without one.
            std::vector<std::string> names;
            if (scenes.empty()) report.Add({file, "", "scenes", "the build list names no scenes"});
            for (const Json& n : scenes) {
                // is_string() must come first, because get<std::string>() throws on other types.
                // An entry 7 is reported as "no scene file for 7".
                if (!n.is_string() ||
                    !std::filesystem::exists(dir / ("scenes/" + n.get<std::string>() + ".json"), ec))
                    report.Add({file, "", "scenes", "no scene file for " + n.dump()});
                else
                    names.push_back(n.get<std::string>());
            }
            for (const auto& rule : AssetStore::BuildListRules()) {
                report.SetLocation(file, "");
                rule(names, report);
            }
        } else {
            report.Add({file, "", "", "not a data asset, template, scene or build list"});
        }
    }
    // Runs last, when the store has already tried the files above, so these rules can look across
    // the whole folder. An empty folder returns earlier and never gets here.
    for (const auto& rule : AssetStore::FolderRules()) {
        report.SetLocation("", "");
        rule(store, report);
    }
    return report.Findings();
}

}  // namespace engine
