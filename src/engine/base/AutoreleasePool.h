// Objects handed back by create() wait here until the end of the frame, so a caller that keeps
// nothing does not leak and a caller that adds them to a parent or list keeps them alive.
#pragma once

#include <cstddef>
#include <vector>

namespace kovrat {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    void addObject(Ref* object);
    // Releases every object added since the last drain. Called once per frame by the director.
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    bool draining_ = false;
};

}  // namespace kovrat
