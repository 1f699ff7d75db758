// Pictures by full path, loaded once and shared by every sprite that shows them, at the density of
// the window; decoded ahead on worker threads for the screens to come, and let go when no screen
// needs them.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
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
    // loaded from that copy. Either is scaled once to the window's pixels per unit (the copy that
    // was read is let go), so that a picture drawn at its own size is copied one to one; the
    // choice is made when it is loaded.
    Texture* addImage(const std::string& name);

    // Screen pixels per design unit; above kDenseFrom the double-size copies are used.
    static constexpr float kDenseFrom = 1.25f;
    void setPixelsPerUnit(float pixelsPerUnit) { pixelsPerUnit_ = pixelsPerUnit; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // The name with "@2x" before its extension; the empty text for a name without one.
    static std::string denseName(const std::string& name);
    // Starts decoding (and scaling to the density of now) the pictures of these names on worker
    // threads, so that a later addImage of one of them only waits for what is left of its
    // decoding. Names already loaded or under way are skipped. The first screen's pictures are
    // asked for so while the window opens (in a build whose allocator is not ready for a fork
    // while other threads allocate, only once the window is open: SDL's set-up may fork). In a
    // build without threads (KOVRAT_NO_THREADS) nothing is decoded ahead: addImage decodes.
    void preload(const std::vector<std::string>& names);
    // What the screens shown now and next need: every picture that nothing but the cache holds
    // and that is not among them is let go now (the skins not in use, a closed screen's
    // pictures), to be decoded again should it be asked for; the rest are decoded ahead
    // (preload) from startQueued on, so that the decoding does not compete with the frame that
    // shows the screen asking for it.
    void keepReady(const std::vector<std::string>& names);
    // Starts the decoding ahead that keepReady asked for; the director calls it once a frame has
    // been presented.
    void startQueued();
    // Lets go of every picture that nothing but the cache holds, and of decodings under way that
    // no one asked for since.
    void removeUnused() { keepReady({}); }
    // Forgets every picture and every missing name (so a file that appears later is tried again);
    // decodings still under way are waited for and dropped.
    void removeAll();
    size_t size() const { return textures_.size(); }
    // Pictures decoded ahead and not yet asked for.
    size_t decodingAhead() const { return decoding_.size(); }
    // Pictures decoded on the thread that asked for them, nothing having decoded them ahead (for
    // the tests and benchmarks of the first frames).
    size_t decodedWhenAsked() const { return decodedWhenAsked_; }
    // For the tests and benchmarks that tell the pictures from the rest of the heap: every
    // picture held lets go of its scaled copies and particle frames (made again when next
    // drawn), and the bytes of pixels the pictures held keep now.
    void letGoOfCopies();
    size_t pixelBytes() const;

private:
    // A picture decoded off the main thread, already at the density it was asked for.
    struct Decoded {
        SDL_Surface* surface = nullptr;
        float density = 1.0f;  // pixels per unit of surface
        float unitsWide = 0.0f, unitsHigh = 0.0f;
    };
    static Decoded decode(const std::string& fullPath, float fileScale, float pixelsPerUnit);
    Texture* load(const std::string& name, float fileScale, bool quietWhenMissing);
    // The full path of a name (the empty text when there is no such file).
    std::string resolve(const std::string& name, bool quietWhenMissing) const;
    // The file a name is loaded from at this density, and its scale.
    std::string chooseFile(const std::string& name, float& fileScale) const;

    Resolver resolver_;
    std::vector<std::string> queued_;  // for startQueued
    float pixelsPerUnit_ = 1.0f;
    size_t decodedWhenAsked_ = 0;
    std::unordered_map<std::string, Texture*> textures_;  // by full path; holds one reference
    std::unordered_map<std::string, Texture*> byName_;    // the names asked for
    std::unordered_set<std::string> missing_;
    std::unordered_map<std::string, std::future<Decoded>> decoding_;  // by full path
    // A few workers take the pictures in the order given: the first (the largest, as a rule)
    // starts at once, and the window's own set-up keeps the other cores.
    static constexpr size_t kDecoders = 2;
    struct Decoder {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Decoder> decoders_;
};

}  // namespace kovrat
