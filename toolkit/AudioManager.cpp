#include "toolkit/AudioManager.h"

#include <algorithm>

namespace DorvanTools {

ENGINE_DEFINE_TYPE(AudioManager)

engine::Ref<AudioManager> AudioManager::instance;
std::vector<engine::Ref<engine::AudioSource>> AudioManager::audioSources;

namespace {
// Entries whose objects are gone are skipped by every reader, so dropping them changes nothing
// anyone can see; it keeps the list from growing with every sound ever played.
void DropDeadEntries() {
    std::erase_if(AudioManager::audioSources, [](const engine::Ref<engine::AudioSource>& s) { return !s; });
}
}  // namespace

AudioManager& AudioManager::Instance() {
    if (instance) return *instance;
    engine::World& world = engine::Engine::Get().GetWorld();
    engine::SceneObject& object = world.CreateObject("");
    instance = &object.AddComponent<AudioManager>();
    // The engine keeps no hierarchy listing, so there is nothing to hide the object from.
    world.KeepAcrossLoads(object);
    return *instance;
}

engine::AudioSource* AudioManager::Play(engine::Ref<engine::AudioClip> clip,
                                        std::shared_ptr<AudioPlayOptions> audioOptions) {
    if (!clip) {
        engine::log::Error("No Audio Clip Given");
        return nullptr;
    }
    if (!audioOptions) audioOptions = std::make_shared<AudioPlayOptions>();
    AudioPlayOptions& options = *audioOptions;

    engine::World& world = engine::Engine::Get().GetWorld();
    engine::SceneObject& object = world.CreateObject(clip->GetName());
    engine::AudioSource& source = object.AddComponent<engine::AudioSource>();
    source.clip = clip;
    DropDeadEntries();
    audioSources.emplace_back(source);

    if (engine::SceneObject* parent = options.parent.Get())
        object.GetTransform().SetParent(&parent->GetTransform(), true);
    if (options.callback)
        Instance().StartRoutine(Instance().InvokeSoundEndCallback(source, options.callback));
    // Written into the caller's options: a reused options object keeps this clip's length.
    if (options.destroyTime == 0 && !options.loop) options.destroyTime = clip->Length();

    object.GetTransform().SetPosition(options.position);
    source.spatialBlend = options.blend;
    source.volume = options.volume;
    source.pitch = options.pitch;
    source.loop = options.loop;
    source.priority = options.priority;
    if (options.destroyTime != 0) world.Destroy(object, options.destroyTime);
    source.PlayDelayed(options.startTime);  // a negative delay counts as 0
    return &source;
}

std::vector<engine::AudioSource*> AudioManager::GetLoopAudioSources() {
    std::vector<engine::AudioSource*> out;
    for (const auto& s : audioSources)
        if (engine::AudioSource* source = s.Get(); source && source->loop) out.push_back(source);
    return out;
}

std::vector<engine::AudioSource*> AudioManager::GetNoneLoopAudioSources() {
    std::vector<engine::AudioSource*> out;
    for (const auto& s : audioSources)
        if (engine::AudioSource* source = s.Get(); source && !source->loop) out.push_back(source);
    return out;
}

void AudioManager::OnPhysics() {
    const float timeScale = Owner().GetWorld().GetEngine().GetTime().TimeScale();
    if (timeScale == lastTimeScale) return;
    lastTimeScale = timeScale;
    // By index over the length at the start: nothing a source does can reach this walk, but a
    // changed list must never make it read past the end.
    const std::size_t count = audioSources.size();
    for (std::size_t i = 0; i < count && i < audioSources.size(); ++i)
        if (engine::AudioSource* source = audioSources[i].Get()) source->pitch = timeScale;
}

engine::Routine AudioManager::InvokeSoundEndCallback(engine::Ref<engine::AudioSource> sound,
                                                     std::function<void()> callback) {
    co_await engine::EndOfFrame{};
    // A destroyed source counts as ended.
    co_await engine::WaitUntil([sound] { return !sound || !sound->IsPlaying(); });
    // The source, or (when it is gone) the entry it left behind: dead entries are all alike.
    std::erase_if(audioSources, [&](const engine::Ref<engine::AudioSource>& s) { return !s || s == sound; });
    callback();
}

}  // namespace DorvanTools
