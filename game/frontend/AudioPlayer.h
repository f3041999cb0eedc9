#pragma once
// Sits on template objects that carry their own sound: from the first frame on which its object
// has no parent (detached, or created without one) the object has 3 seconds left, so that a
// sound still playing can finish. The destruction is scheduled once only.
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"

namespace game {

class AudioPlayer : public engine::Component {
    ENGINE_COMPONENT(AudioPlayer, engine::Component)
public:
    static constexpr float kLingerSeconds = 3.0f;

    void OnStart() override;
    void OnFrame() override;

    /// Destruction of the object has been scheduled.
    bool HasCalledDestroy() const { return calledDestroy; }

    static void Describe(engine::TypeBuilder<AudioPlayer>& t);

private:
    engine::Ref<engine::AudioSource> audioSource;
    bool calledDestroy = false;
};

}  // namespace game
