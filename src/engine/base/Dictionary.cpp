// The dictionaries stay small (a handful of parameters), so a key is found by a linear walk over
// the ordered entries instead of keeping a second index in step.
#include "engine/base/Dictionary.h"

namespace kovrat {

Dictionary::~Dictionary() {
    removeAllObjects();
}

Dictionary* Dictionary::create() {
    Dictionary* d = new Dictionary();
    d->autorelease();
    return d;
}

long Dictionary::indexOf(const std::string& key) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first == key) return static_cast<long>(i);
    }
    return -1;
}

void Dictionary::setObject(Ref* object, const std::string& key) {
    if (!object) {
        removeObjectForKey(key);
        return;
    }
    object->retain();
    long i = indexOf(key);
    if (i < 0) {
        entries_.emplace_back(key, object);
        return;
    }
    Ref* old = entries_[static_cast<size_t>(i)].second;
    entries_[static_cast<size_t>(i)].second = object;
    old->release();
}

Ref* Dictionary::objectForKey(const std::string& key) const {
    long i = indexOf(key);
    return i < 0 ? nullptr : entries_[static_cast<size_t>(i)].second;
}

void Dictionary::removeObjectForKey(const std::string& key) {
    long i = indexOf(key);
    if (i < 0) return;
    Ref* old = entries_[static_cast<size_t>(i)].second;
    entries_.erase(entries_.begin() + i);
    old->release();
}

void Dictionary::removeAllObjects() {
    // Releasing may destroy objects that touch this dictionary; detach the entries first.
    std::vector<std::pair<std::string, Ref*>> old;
    old.swap(entries_);
    for (auto& entry : old) entry.second->release();
}

std::vector<std::string> Dictionary::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& entry : entries_) keys.push_back(entry.first);
    return keys;
}

}  // namespace kovrat
