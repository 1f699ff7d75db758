// Reference-counted scalars for the old parameter containers (Dictionary, ArrayObject); code that
// reads them tells the kinds apart with dynamic_cast.
#pragma once

#include <string>
#include <utility>

#include "engine/base/Ref.h"

namespace kovrat {

template <typename T>
class Boxed : public Ref {
public:
    explicit Boxed(T value) : value_(std::move(value)) {}

    // The new object waits in the autorelease pool; retain it to keep it past the frame.
    static Boxed* create(T value) {
        Boxed* box = new Boxed(std::move(value));
        box->autorelease();
        return box;
    }

    const T& getValue() const { return value_; }
    void setValue(T value) { value_ = std::move(value); }

private:
    T value_;
};

using BoxedFloat = Boxed<float>;
using BoxedInteger = Boxed<int>;
using BoxedDouble = Boxed<double>;
using BoxedBool = Boxed<bool>;
using BoxedText = Boxed<std::string>;

}  // namespace kovrat
