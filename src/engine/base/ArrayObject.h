// The old parameter list: an ordered list of reference-counted objects. Unlike RefVector it keeps
// absent (null) slots, because old save data marks the end of a list with one.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"

namespace kovrat {

class ArrayObject : public Ref {
public:
    ArrayObject() = default;
    ~ArrayObject() override;

    static ArrayObject* create();

    // Keeps a reference to the object; null is stored as an absent slot.
    void addObject(Ref* object);
    Ref* objectAtIndex(size_t index) const;
    size_t count() const { return objects_.size(); }
    void removeAllObjects();

    const std::vector<Ref*>& objects() const { return objects_; }

private:
    std::vector<Ref*> objects_;
};

}  // namespace kovrat
