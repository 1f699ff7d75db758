// Pictures by full path, loaded once and shared by every sprite that shows them.
#pragma once

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct SDL_Surface;

namespace kovrat {

class Texture;

class TextureCache {
public:
    // Turns a resource name into a full path; the empty text when there is no such file.
    using Resolver = std::function<std::string(const std::string& name)>;

    static TextureCache& getInstance();
    ~TextureCache();

    // The director installs the FileUtils lookup at start-up; until then (and in tests) names
    // are taken as full paths. An empty resolver restores that.
    void setResolver(Resolver resolver);

    // Resolves the name, loads it on first use; null when missing (logged once). On a dense
    // screen a picture with a copy drawn at twice the size ("name@2x.png" beside "name.png") is
    // loaded from that copy, with a content scale of 2: the choice is made when it is loaded.
    Texture* addImage(const std::string& name);

    // Screen pixels per design unit; above kDenseFrom the double-size copies are used.
    static constexpr float kDenseFrom = 1.25f;
    void setPixelsPerUnit(float pixelsPerUnit) { pixelsPerUnit_ = pixelsPerUnit; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // The name with "@2x" before its extension; the empty text for a name without one.
    static std::string denseName(const std::string& name);
    // Starts decoding the pictures at these full paths on worker threads, so that a later
    // addImage of one of them only waits for what is left of its decoding. Meant for the first
    // screen's pictures while the window opens and the game sets up (in a build whose allocator
    // is not ready for a fork while other threads allocate, only once the window is open: SDL's
    // set-up may fork); everything else stays on the calling thread. Does nothing in a build
    // without threads (KOVRAT_NO_THREADS).
    void preload(const std::vector<std::string>& fullPaths);
    // Forgets every picture and every missing name (so a file that appears later is tried again);
    // decodings still under way are waited for and dropped.
    void removeAll();
    size_t size() const { return textures_.size(); }

private:
    Texture* load(const std::string& name, bool quietWhenMissing);

    Resolver resolver_;
    float pixelsPerUnit_ = 1.0f;
    std::unordered_map<std::string, Texture*> textures_;  // by full path; holds one reference
    std::unordered_map<std::string, Texture*> byName_;    // the names asked for
    std::unordered_set<std::string> missing_;
    std::unordered_map<std::string, std::future<SDL_Surface*>> decoding_;  // by full path
    // A few workers take the pictures in the order given: the first (the largest, as a rule)
    // starts at once, and the window's own set-up keeps the other cores.
    static constexpr size_t kDecoders = 2;
    std::vector<std::thread> decoders_;
};

}  // namespace kovrat
