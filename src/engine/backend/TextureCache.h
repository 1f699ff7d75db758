// Pictures by full path, loaded once and shared by every sprite that shows them.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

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

    // Resolves the name, loads it on first use; null when missing (logged once).
    Texture* addImage(const std::string& name);
    // Forgets every picture and every missing name (so a file that appears later is tried again).
    void removeAll();
    size_t size() const { return textures_.size(); }

private:
    Resolver resolver_;
    std::unordered_map<std::string, Texture*> textures_;  // by full path; holds one reference
    std::unordered_map<std::string, Texture*> byName_;    // the names asked for
    std::unordered_set<std::string> missing_;
};

}  // namespace kovrat
