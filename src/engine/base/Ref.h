// Intrusive reference count shared by every engine object that lives in the node tree or in lists.
#pragma once

namespace kovrat {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Hands one reference to the autorelease pool, which releases it when the frame ends.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return referenceCount_; }

    // Number of Ref objects alive in the process; the tests use it to find leaks.
    static long liveCount();

protected:
    Ref();

private:
    unsigned int referenceCount_ = 1;
};

// Releases a pointer and nulls it.
template <typename T>
inline void safeRelease(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

}  // namespace kovrat
