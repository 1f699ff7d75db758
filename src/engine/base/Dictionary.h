// The old parameter dictionary: text keys to reference-counted objects, listed in the order the
// keys were first added (the legacy JSON writer relies on that order).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace kovrat {

class Dictionary : public Ref {
public:
    Dictionary() = default;
    ~Dictionary() override;

    static Dictionary* create();

    // Keeps a reference to the object. A key already present keeps its place and gets the new
    // object; a null object removes the key.
    void setObject(Ref* object, const std::string& key);
    Ref* objectForKey(const std::string& key) const;
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();

    std::vector<std::string> allKeys() const;
    size_t count() const { return entries_.size(); }

    // Entries in key order, for readers that want keys and values together.
    const std::vector<std::pair<std::string, Ref*>>& entries() const { return entries_; }

private:
    long indexOf(const std::string& key) const;

    std::vector<std::pair<std::string, Ref*>> entries_;
};

}  // namespace kovrat
