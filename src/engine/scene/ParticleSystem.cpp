// Particle emission, motion and drawing. Each system has its own random generator, so effects
// never disturb the game's random sequence.
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/backend/Texture.h"
#include "engine/backend/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/PropertyList.h"

namespace kovrat {

namespace {
// Turns property lists into emitter nodes, then moves and draws their particles. create keeps
// parsed settings by full path and passes them to createWithSettings, which copies them and
// retains the texture. After onEnter has scheduled it, update emits, ages and moves the particles,
// and draw renders that same vector as upright frames or as triangles. Each system takes its seed
// from this counter, so systems made in the same order after purgeCache get the same seeds.
unsigned int g_seedCounter = 1;
constexpr float kPi = 3.14159265358979f;

float num(const VariantMap& m, const char* key, float fallback) {
    auto it = m.find(key);
    if (it == m.end()) return fallback;
    return it->second.asFloat();
}

// Overwrites only the components present, so the defaults already in out survive a missing key, a
// value that is not an array, or a short one. An endColor of three numbers keeps its default alpha
// of 0.
void color(const VariantMap& m, const char* key, float out[4]) {
    auto it = m.find(key);
    if (it == m.end() || it->second.getType() != Variant::Type::VECTOR) return;
    const VariantVector& v = it->second.asVector();
    for (size_t i = 0; i < 4 && i < v.size(); ++i) out[i] = v[i].asFloat();
}

// A count from the file, clamped while it is still a float and only then made whole: casting a
// value beyond int's range (a file may say 3e9) is undefined. Not a number counts as the least.
int wholeWithin(float v, int least, int most) {
    if (!(v >= static_cast<float>(least))) return least;
    if (v >= static_cast<float>(most)) return most;
    return static_cast<int>(v);
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

bool ParticleSystem::parseSettings(const std::string& xml, ParticleSettings& s) {
    Variant root = PropertyList::parse(xml);
    if (root.getType() != Variant::Type::MAP) return false;
    const VariantMap& m = root.asMap();
    auto tex = m.find("texture");
    if (tex != m.end()) s.texture = tex->second.asString();
    s.maxParticles = wholeWithin(num(m, "maxParticles", 50), 0, 10000);
    s.duration = num(m, "duration", -1);
    s.emissionRate = std::max(0.0f, num(m, "emissionRate", 10));
    s.lifetime = std::max(0.0f, num(m, "lifetime", 1));
    s.lifetimeVar = num(m, "lifetimeVar", 0);
    s.angle = num(m, "angle", 90);
    s.angleVar = num(m, "angleVar", 0);
    s.speed = num(m, "speed", 0);
    s.speedVar = num(m, "speedVar", 0);
    s.gravityX = num(m, "gravityX", 0);
    s.gravityY = num(m, "gravityY", 0);
    s.positionVarX = num(m, "positionVarX", 0);
    s.positionVarY = num(m, "positionVarY", 0);
    s.startSize = num(m, "startSize", 10);
    s.startSizeVar = num(m, "startSizeVar", 0);
    s.endSize = num(m, "endSize", s.startSize);
    s.endSizeVar = num(m, "endSizeVar", 0);
    color(m, "startColor", s.startColor);
    color(m, "startColorVar", s.startColorVar);
    color(m, "endColor", s.endColor);
    color(m, "endColorVar", s.endColorVar);
    s.spin = num(m, "spin", 0);
    s.spinVar = num(m, "spinVar", 0);
    auto add = m.find("additive");
    s.additive = add != m.end() && add->second.asBool();
    return true;
}

ParticleSystem::ParticleSystem() : rng_(g_seedCounter++) {
    anchor_ = Point2(0, 0);
}

ParticleSystem::~ParticleSystem() {
    safeRelease(texture_);
}

namespace {
// Effects are made many times a move; each file is read and parsed once per engine. The texture
// comes from the picture cache on every call, so a cleared cache is refilled. Kept by the file's
// full path: other resource folders (or none) give other files.
struct Parsed {
    ParticleSettings settings;
    std::string texturePath;
};
// Kept by the file found, not by the name asked for: with other resource roots the same name may
// be another file, or none.
std::unordered_map<std::string, Parsed>& parsedFiles() {
    static std::unordered_map<std::string, Parsed> parsed;
    return parsed;
}
}  // namespace

void ParticleSystem::purgeCache() {
    parsedFiles().clear();
    g_seedCounter = 1;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    std::unordered_map<std::string, Parsed>& parsed = parsedFiles();
    FileUtils* fu = FileUtils::getInstance();
    const std::string full = fu->fullPathForFilename(plistFile);
    auto it = full.empty() ? parsed.end() : parsed.find(full);
    if (it == parsed.end()) {
        Parsed entry;
        if (full.empty() || !parseSettings(fu->getStringFromFile(full), entry.settings)) {
            klogWarning("ParticleSystem: cannot read %s", plistFile.c_str());
            return nullptr;
        }
        size_t slash = full.find_last_of('/');
        std::string dir = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
        if (!entry.settings.texture.empty()) entry.texturePath = dir + entry.settings.texture;
        it = parsed.emplace(full, std::move(entry)).first;
    }
    Texture* texture = it->second.texturePath.empty()
                           ? nullptr
                           : TextureCache::getInstance().addImage(it->second.texturePath);
    ParticleSystem* p = createWithSettings(it->second.settings, texture);
    if (p) p->file_ = plistFile;
    return p;
}

ParticleSystem* ParticleSystem::createWithSettings(const ParticleSettings& settings,
                                                   Texture* texture) {
    auto* p = new ParticleSystem();
    p->init();
    p->settings_ = settings;
    p->texture_ = texture;
    if (texture) texture->retain();
    p->particles_.reserve(static_cast<size_t>(settings.maxParticles));
    p->autorelease();
    return p;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// Spreads evenly between base - variance and base + variance: 90 with variance 10 gives 80 to 100.
// A zero variance returns without using rng_, so giving one setting a variance shifts the random
// numbers that later settings receive.
float ParticleSystem::random(float base, float variance) {
    if (variance == 0.0f) return base;
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    return base + variance * d(rng_);
}

void ParticleSystem::emit() {
    const ParticleSettings& s = settings_;
    Particle p;
    p.pos = Point2(random(0, s.positionVarX), random(0, s.positionVarY));
    float a = random(s.angle, s.angleVar) * kPi / 180.0f;
    float v = random(s.speed, s.speedVar);
    p.vel = Point2(std::cos(a) * v, std::sin(a) * v);
    // The floor of 0.01 seconds keeps the divisions by total finite, even for a zero lifetime or a
    // variance larger than the lifetime.
    p.total = p.life = std::max(0.01f, random(s.lifetime, s.lifetimeVar));
    p.size = std::max(0.0f, random(s.startSize, s.startSizeVar));
    float end = std::max(0.0f, random(s.endSize, s.endSizeVar));
    // Change per second, chosen so that the end value is reached as life runs out: 10 to 20 over 2
    // seconds gives 5.
    p.sizeDelta = (end - p.size) / p.total;
    for (int i = 0; i < 4; ++i) {
        float c0 = std::clamp(random(s.startColor[i], s.startColorVar[i]), 0.0f, 1.0f);
        float c1 = std::clamp(random(s.endColor[i], s.endColorVar[i]), 0.0f, 1.0f);
        p.color[i] = c0;
        p.colorDelta[i] = (c1 - c0) / p.total;
    }
    p.rotation = 0;
    p.spin = random(s.spin, s.spinVar);
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (active_) {
        elapsed_ += dt;
        if (settings_.emissionRate > 0) {
            // Seconds between particles, despite the name. At 10 a second it is 0.1, so a first
            // step of 0.25 emits two and carries 0.05 over.
            float rate = 1.0f / settings_.emissionRate;
            emitCounter_ += dt;
            while (emitCounter_ > rate &&
                   particles_.size() < static_cast<size_t>(settings_.maxParticles)) {
                emit();
                emitCounter_ -= rate;
            }
            // True only when the system is full. Dropping the whole intervals keeps missed
            // particles from pouring out in a burst once places free up.
            if (emitCounter_ > rate) emitCounter_ = std::fmod(emitCounter_, rate);
        }
        // Checked after emitting, so even a duration of 0 gets one step of emission. A negative
        // duration runs until stopSystem.
        if (settings_.duration >= 0 && elapsed_ >= settings_.duration) active_ = false;
    }
    // Particles emitted just above are included and age by the full dt too.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0) {
            // The last particle fills the gap and i stays put, so the moved one is still handled
            // in this step. This changes the drawing order but avoids shifting the rest.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity changes before position, so gravity already acts in the same step: from rest,
        // -100 over 0.1 seconds gives a speed of -10 and a move of -1.
        p.vel.x += settings_.gravityX * dt;
        p.vel.y += settings_.gravityY * dt;
        p.pos.x += p.vel.x * dt;
        p.pos.y += p.vel.y * dt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        for (int k = 0; k < 4; ++k) p.color[k] += p.colorDelta[k] * dt;
        p.rotation += p.spin * dt;
        ++i;
    }
    markDirty();
    if (!active_ && particles_.empty() && autoRemove_) {
        unscheduleUpdate();
        // Comes last because leaving the parent can release this object; no member may be touched
        // after it.
        removeFromParentAndCleanup(true);
    }
}

bool ParticleSystem::contentBounds(Rect& out) const {
    if (particles_.empty()) return false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The first particle sets the box; starting from the zeros would stretch it to the emitter's
    // origin.
    bool first = true;
    for (const Particle& p : particles_) {
        // A turned square reaches out to half its diagonal.
        const float r = p.size * (p.rotation == 0.0f ? 0.5f : 0.7072f);
        x0 = first ? p.pos.x - r : std::min(x0, p.pos.x - r);
        y0 = first ? p.pos.y - r : std::min(y0, p.pos.y - r);
        x1 = first ? p.pos.x + r : std::max(x1, p.pos.x + r);
        y1 = first ? p.pos.y + r : std::max(y1, p.pos.y + r);
        first = false;
    }
    out = Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

bool ParticleSystem::clipsExactly(const AffineTransform& t) const {
    return t.b == 0.0f && t.c == 0.0f;  // frames copied upright at whole pixels
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& t, uint8_t opacity) {
    if (particles_.empty() || opacity == 0) return;
    const BlendMode blend = settings_.additive ? BlendMode::Additive : BlendMode::Alpha;
    if (texture_ && renderer->isUpright(t)) {
        // Each particle a frame made once for its size in pixels and its turn to the nearest
        // step: one upright copy instead of two turned triangles, which cost several times more.
        const float sx = std::fabs(t.a) * renderer->pixelScale();
        const float sy = std::fabs(t.d) * renderer->pixelScale();
        const float stepsPerDegree = static_cast<float>(Texture::kTurnSteps) / 360.0f;
        for (const Particle& p : particles_) {
            const auto w = static_cast<int>(std::lround(p.size * sx));
            const auto h = static_cast<int>(std::lround(p.size * sy));
            if (w <= 0 || h <= 0) continue;
            // A mirroring transform turns the other way.
            const float turn = (t.a < 0) != (t.d < 0) ? -p.rotation : p.rotation;
            // Rotation is not wrapped, so frame must take steps below zero or beyond a full turn.
            const auto step = static_cast<int>(std::lround(turn * stepsPerDegree));
            Texture* frame = texture_->frame(w, h, step);
            if (!frame) continue;
            // Multiplying before dividing keeps the precision: alpha 128 at opacity 128 gives
            // 16384 / 255 = 64, while dividing first would give 0.
            Color4B col(toByte(p.color[0]), toByte(p.color[1]), toByte(p.color[2]),
                        static_cast<uint8_t>(toByte(p.color[3]) * opacity / 255u));
            renderer->drawCentred(frame, t.apply(p.pos), col, blend);
        }
        return;
    }
    vertices_.clear();
    indices_.clear();
    for (const Particle& p : particles_) {
        float h = p.size * 0.5f;
        float c = std::cos(p.rotation * kPi / 180.0f), s = std::sin(p.rotation * kPi / 180.0f);
        Color4B col(toByte(p.color[0]), toByte(p.color[1]), toByte(p.color[2]),
                    static_cast<uint8_t>(toByte(p.color[3]) * opacity / 255u));
        const Point2 local[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        const Point2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        int base = static_cast<int>(vertices_.size());
        for (int k = 0; k < 4; ++k) {
            // Turns the corner about the particle's centre and only then moves it to pos; the
            // other order would swing it round the emitter.
            Point2 r(local[k].x * c - local[k].y * s + p.pos.x,
                     local[k].x * s + local[k].y * c + p.pos.y);
            vertices_.push_back(Vertex2{t.apply(r), col, uv[k]});
        }
        const int quad[6] = {0, 1, 2, 0, 2, 3};
        // base moves the indices to this particle's own four vertices: the second particle gets 4,
        // 5, 6, 4, 6, 7.
        for (int q : quad) indices_.push_back(base + q);
    }
    renderer->drawTriangles(texture_, vertices_.data(), static_cast<int>(vertices_.size()),
                            indices_.data(), static_cast<int>(indices_.size()), blend);
}

}  // namespace kovrat
