// Pictures by full path, loaded once and shared by every sprite that shows them.
#pragma once

#include <string>
#include <unordered_map>

namespace kovrat {

class Texture;

class TextureCache {
public:
    static TextureCache& getInstance();

    // Resolves the name through FileUtils, loads it on first use; null when missing (logged once).
    Texture* addImage(const std::string& name);
    void removeAll();
    size_t size() const { return textures_.size(); }

private:
    std::unordered_map<std::string, Texture*> textures_;
};

}  // namespace kovrat
