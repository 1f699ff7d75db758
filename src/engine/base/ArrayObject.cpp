// Counted references over a plain vector, null slots included.
#include "engine/base/ArrayObject.h"

namespace kovrat {

// Holds one reference per non-null slot, taken in addObject() and given back in
// removeAllObjects(), which the destructor also runs.
ArrayObject::~ArrayObject() {
    removeAllObjects();
}

ArrayObject* ArrayObject::create() {
    ArrayObject* a = new ArrayObject();
    a->autorelease();
    return a;
}

void ArrayObject::addObject(Ref* object) {
    if (object) object->retain();
    objects_.push_back(object);
}

Ref* ArrayObject::objectAtIndex(size_t index) const {
    return index < objects_.size() ? objects_[index] : nullptr;
}

void ArrayObject::removeAllObjects() {
    // Emptied before the releases, so a destructor that calls back here cannot alter the vector
    // being walked.
    std::vector<Ref*> old;
    old.swap(objects_);
    for (Ref* object : old) {
        if (object) object->release();
    }
}

}  // namespace kovrat
