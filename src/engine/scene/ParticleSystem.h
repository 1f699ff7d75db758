// A particle emitter loaded from a property list. Particles live in the emitter's own space;
// when its duration is over and the last particle has died, it can remove itself.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/backend/Renderer.h"
#include "engine/scene/Node.h"

namespace kovrat {

class Texture;

struct ParticleSettings {
    std::string texture;  // relative to the property list's folder
    int maxParticles = 50;
    float duration = -1.0f;  // seconds; negative: forever
    float emissionRate = 10.0f;
    float lifetime = 1.0f, lifetimeVar = 0.0f;
    float angle = 90.0f, angleVar = 0.0f;  // degrees, 0 = +x, counter-clockwise
    float speed = 0.0f, speedVar = 0.0f;
    float gravityX = 0.0f, gravityY = 0.0f;
    float positionVarX = 0.0f, positionVarY = 0.0f;
    float startSize = 10.0f, startSizeVar = 0.0f, endSize = 10.0f, endSizeVar = 0.0f;
    float startColor[4] = {1, 1, 1, 1}, startColorVar[4] = {0, 0, 0, 0};
    float endColor[4] = {1, 1, 1, 0}, endColorVar[4] = {0, 0, 0, 0};
    float spin = 0.0f, spinVar = 0.0f;
    bool additive = false;
};

class ParticleSystem : public Node {
public:
    // Null (logged) when the file is missing or unreadable.
    static ParticleSystem* create(const std::string& plistFile);
    // Forgets the files read so far and starts the systems' own random seeds again, as a fresh
    // engine has them; the engine's reset calls it.
    static void purgeCache();
    static ParticleSystem* createWithSettings(const ParticleSettings& settings, Texture* texture);
    ~ParticleSystem() override;

    void setAutoRemoveOnFinish(bool autoRemove) { autoRemove_ = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    // Emitting and alive.
    bool isActive() const { return active_; }
    void stopSystem() { active_ = false; }
    size_t getParticleCount() const { return particles_.size(); }
    const ParticleSettings& getSettings() const { return settings_; }
    const std::string& getFileName() const { return file_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;
    bool contentBounds(Rect& out) const override;
    bool clipsExactly(const AffineTransform& world) const override;

    // Reads the settings of a property list text; false when it is not one.
    static bool parseSettings(const std::string& xml, ParticleSettings& out);

private:
    ParticleSystem();
    void emit();
    float random(float base, float variance);

    struct Particle {
        Point2 pos, vel;
        float life, total;
        float size, sizeDelta;
        float color[4], colorDelta[4];
        float rotation, spin;
    };

    ParticleSettings settings_;
    std::string file_;
    Texture* texture_ = nullptr;
    std::vector<Particle> particles_;
    std::vector<Vertex2> vertices_;
    std::vector<int> indices_;
    float elapsed_ = 0.0f;
    float emitCounter_ = 0.0f;
    bool active_ = true;
    bool autoRemove_ = false;
    std::minstd_rand rng_;
};

}  // namespace kovrat
