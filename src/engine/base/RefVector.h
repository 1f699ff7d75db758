// An ordered list that keeps a counted reference to every object it holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kovrat {

// Holds raw pointers in a std::vector and owns one reference per slot, so an object added twice is
// retained twice. Adding retains, removing releases and copying retains the whole list, while
// moves and swap hand the references over with the counts unchanged. Accessors and iterators lend
// pointers without retaining them, so a caller that keeps one beyond its removal must retain it.
template <typename T>
class RefVector {
public:
    RefVector() = default;
    RefVector(const RefVector& other) : data_(other.data_) { retainAll(); }
    RefVector(RefVector&& other) noexcept : data_(std::move(other.data_)) { other.data_.clear(); }
    RefVector& operator=(const RefVector& other) {
        if (this != &other) {
            // The new objects are retained before the old ones are released, so an object in both
            // lists cannot drop to zero in between; the old references go when copy is destroyed.
            RefVector copy(other);
            swap(copy);
        }
        return *this;
    }
    RefVector& operator=(RefVector&& other) noexcept {
        if (this != &other) {
            clear();
            data_ = std::move(other.data_);
            other.data_.clear();
        }
        return *this;
    }
    ~RefVector() { clear(); }

    void swap(RefVector& other) noexcept { data_.swap(other.data_); }

    size_t size() const { return data_.size(); }
    bool empty() const { return data_.empty(); }
    T* at(size_t i) const { return data_.at(i); }
    T* operator[](size_t i) const { return data_[i]; }
    T* front() const { return data_.front(); }
    T* back() const { return data_.back(); }

    void pushBack(T* object) {
        if (!object) return;
        object->retain();
        data_.push_back(object);
    }
    void insert(size_t index, T* object) {
        if (!object) return;
        object->retain();
        // An index past the end appends: index 9 in a list of 3 inserts at 3.
        data_.insert(data_.begin() + static_cast<std::ptrdiff_t>(std::min(index, data_.size())),
                     object);
    }
    // Removes the first occurrence of the object.
    void eraseObject(T* object) {
        auto it = std::find(data_.begin(), data_.end(), object);
        if (it == data_.end()) return;
        // The slot goes before the release, which may destroy the object and run a destructor that
        // looks into this list.
        data_.erase(it);
        object->release();
    }
    void erase(size_t index) {
        if (index >= data_.size()) return;
        T* object = data_[index];
        data_.erase(data_.begin() + static_cast<std::ptrdiff_t>(index));
        object->release();
    }
    void clear() {
        // Emptying the list first means a destructor that reaches back during the releases finds
        // no dangling entries.
        std::vector<T*> old;
        old.swap(data_);
        for (T* object : old) object->release();
    }
    bool contains(const T* object) const {
        return std::find(data_.begin(), data_.end(), object) != data_.end();
    }
    long getIndex(const T* object) const {
        auto it = std::find(data_.begin(), data_.end(), object);
        return it == data_.end() ? -1 : static_cast<long>(it - data_.begin());
    }

    typename std::vector<T*>::const_iterator begin() const { return data_.begin(); }
    typename std::vector<T*>::const_iterator end() const { return data_.end(); }
    const std::vector<T*>& raw() const { return data_; }

private:
    void retainAll() {
        for (T* object : data_) object->retain();
    }
    std::vector<T*> data_;
};

}  // namespace kovrat
