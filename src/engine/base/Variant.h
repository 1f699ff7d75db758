// The engine's tagged value: none, byte, int, float, double, bool, text, vector, text-keyed map and
// int-keyed map. Containers hold their elements by value.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/SmallBlockPool.h"

namespace kovrat {

class Variant;
using VariantVector = std::vector<Variant>;
using VariantIntKeyMap = std::unordered_map<int, Variant>;

// A map from text to Variant with an unordered map's interface. The members live in one flat
// array, in the order they were first stored: the maps the game keeps are small (a saved cell has
// two members), and one block per map makes building, copying and dropping them cheap. Past
// kIndexedFrom members a hash index keeps lookups constant-time, so a big map read from outside
// text costs no more than it would in a hash map.
//
// Unlike std::unordered_map, storing a new member may move the others: do not keep a reference or
// iterator into the map across an insertion. Keys must not be changed through an iterator.
class VariantMap {
public:
    using key_type = std::string;
    using mapped_type = Variant;
    using value_type = std::pair<std::string, Variant>;
    using size_type = std::size_t;
    using Entries = std::vector<value_type, SmallBlockAllocator<value_type>>;
    using iterator = Entries::iterator;
    using const_iterator = Entries::const_iterator;

    static constexpr size_type kIndexedFrom = 16;

    VariantMap() noexcept;
    // Like std::unordered_map, a repeated key keeps its first value.
    VariantMap(std::initializer_list<value_type> members);
    VariantMap(const VariantMap& other);
    VariantMap(VariantMap&& other) noexcept;
    VariantMap& operator=(const VariantMap& other);
    VariantMap& operator=(VariantMap&& other) noexcept;
    ~VariantMap();

    size_type size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    void reserve(size_type count) { entries_.reserve(count); }
    void clear() noexcept;

    iterator begin() noexcept { return entries_.begin(); }
    iterator end() noexcept { return entries_.end(); }
    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }
    const_iterator cbegin() const noexcept { return entries_.cbegin(); }
    const_iterator cend() const noexcept { return entries_.cend(); }

    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;
    size_type count(std::string_view key) const;
    // Throws std::out_of_range for a missing key.
    Variant& at(std::string_view key);
    const Variant& at(std::string_view key) const;

    // A missing key is stored as none first.
    Variant& operator[](const std::string& key);
    Variant& operator[](std::string&& key);
    Variant& operator[](const char* key);

    // Stores the member unless the key is present; gives the member of that key either way.
    std::pair<iterator, bool> emplace(std::string key, Variant value);
    std::pair<iterator, bool> insert(value_type member);
    // Stores the member, replacing the value of a present key. The key text is copied only when
    // it is new.
    std::pair<iterator, bool> insert_or_assign(std::string_view key, Variant value);

    size_type erase(std::string_view key);
    iterator erase(const_iterator position);

    // Equal when both hold the same keys with equal values, whatever their order.
    bool operator==(const VariantMap& other) const;
    bool operator!=(const VariantMap& other) const { return !(*this == other); }

private:
    static constexpr size_type kMissing = static_cast<size_type>(-1);

    size_type indexOf(std::string_view key) const;
    size_type indexOfHashed(std::string_view key) const;
    iterator append(std::string&& key, Variant&& value);
    // Indexes the member just added at the end.
    iterator appended();
    void rebuildIndex();
    void indexEntry(size_type position);

    Entries entries_;
    // Open-addressing table of entry positions + 1 (0 marks a free slot); only for big maps.
    std::unique_ptr<std::vector<std::uint32_t>> index_;
};

class Variant {
public:
    enum class Type {
        NONE,
        BYTE,
        INTEGER,
        FLOAT,
        DOUBLE,
        BOOLEAN,
        STRING,
        VECTOR,
        MAP,
        INT_KEY_MAP
    };

    Variant() noexcept {}
    explicit Variant(unsigned char v) noexcept : type_(Type::BYTE) { u_.byte_ = v; }
    Variant(int v) noexcept : type_(Type::INTEGER) { u_.int_ = v; }
    Variant(float v) noexcept : type_(Type::FLOAT) { u_.float_ = v; }
    Variant(double v) noexcept : type_(Type::DOUBLE) { u_.double_ = v; }
    Variant(bool v) noexcept : type_(Type::BOOLEAN) { u_.bool_ = v; }
    Variant(const char* v);
    Variant(const std::string& v);
    Variant(std::string&& v);
    Variant(const VariantVector& v);
    Variant(VariantVector&& v) noexcept : type_(Type::VECTOR) {
        new (&u_.vector_) VariantVector(std::move(v));
    }
    Variant(const VariantMap& v);
    Variant(VariantMap&& v) noexcept;
    Variant(const VariantIntKeyMap& v);
    Variant(VariantIntKeyMap&& v);

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept {
        if (other.holdsScalar()) {
            takeScalar(other);
        } else {
            stealFrom(other);
        }
    }
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept {
        if (this != &other) {
            if (holdsScalar() && other.holdsScalar()) {
                takeScalar(other);
            } else {
                moveAssign(other);
            }
        }
        return *this;
    }
    ~Variant() {
        if (!holdsScalar()) reset();
    }

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    unsigned char asByte() const;
    // int itself; float and double truncated toward zero (clamped to the int range); text read
    // like atoi (leading blanks, optional sign, digits; clamped to the int range); bool 1 or 0.
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    // Numbers: not zero; text: not empty and not "0" or "false".
    bool asBool() const;
    // int as "%d"; float with 7 and double with 16 decimals in fixed notation; bool "true"/"false";
    // none and containers give the empty text.
    std::string asString() const;

    // Asking for the container of another kind gives an empty container.
    const VariantVector& asVector() const;
    const VariantMap& asMap() const;
    const VariantIntKeyMap& asIntKeyMap() const;
    VariantVector& asVector();
    VariantMap& asMap();
    VariantIntKeyMap& asIntKeyMap();

    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

    static const Variant Null;

private:
    // None and the number kinds own nothing and move by copying their bits.
    bool holdsScalar() const noexcept { return type_ < Type::STRING; }
    void copyScalar(const Variant& other) noexcept {
        u_.double_ = 0.0;
        switch (other.type_) {
            case Type::BYTE:
                u_.byte_ = other.u_.byte_;
                break;
            case Type::INTEGER:
                u_.int_ = other.u_.int_;
                break;
            case Type::FLOAT:
                u_.float_ = other.u_.float_;
                break;
            case Type::DOUBLE:
                u_.double_ = other.u_.double_;
                break;
            case Type::BOOLEAN:
                u_.bool_ = other.u_.bool_;
                break;
            default:
                break;
        }
        type_ = other.type_;
    }
    void takeScalar(Variant& other) noexcept {
        copyScalar(other);
        other.type_ = Type::NONE;
    }
    // Ends the held value's life and leaves none.
    void reset() noexcept;
    // Both fill this Variant, which must hold none; stealFrom leaves `other` none.
    void copyFrom(const Variant& other);
    void stealFrom(Variant& other) noexcept;
    void moveAssign(Variant& other) noexcept;

    Type type_ = Type::NONE;
    // Texts, vectors and maps are held in place; the rarely used int-keyed map on the heap.
    union Storage {
        Storage() noexcept : double_(0.0) {}
        ~Storage() {}
        unsigned char byte_;
        int int_;
        float float_;
        double double_;
        bool bool_;
        std::string text_;
        VariantVector vector_;
        VariantMap map_;
        VariantIntKeyMap* intKeyMap_;
    } u_;
};

// The map's hot paths, here where Variant is complete so that readers inline them.

inline VariantMap::VariantMap(VariantMap&& other) noexcept = default;

inline VariantMap::~VariantMap() = default;

inline Variant::Variant(VariantMap&& v) noexcept : type_(Type::MAP) {
    new (&u_.map_) VariantMap(std::move(v));
}

inline void Variant::stealFrom(Variant& other) noexcept {
    switch (other.type_) {
        case Type::STRING:
            new (&u_.text_) std::string(std::move(other.u_.text_));
            other.u_.text_.~basic_string();
            break;
        case Type::VECTOR:
            new (&u_.vector_) VariantVector(std::move(other.u_.vector_));
            other.u_.vector_.~VariantVector();
            break;
        case Type::MAP:
            new (&u_.map_) VariantMap(std::move(other.u_.map_));
            other.u_.map_.~VariantMap();
            break;
        case Type::INT_KEY_MAP:
            u_.intKeyMap_ = other.u_.intKeyMap_;
            break;
        default:
            takeScalar(other);
            return;
    }
    type_ = other.type_;
    other.type_ = Type::NONE;
}

inline VariantMap::size_type VariantMap::indexOf(std::string_view key) const {
    if (index_) return indexOfHashed(key);
    const size_type n = entries_.size();
    for (size_type i = 0; i < n; ++i) {
        if (entries_[i].first == key) return i;
    }
    return kMissing;
}

inline std::pair<VariantMap::iterator, bool> VariantMap::insert_or_assign(std::string_view key,
                                                                          Variant value) {
    const size_type i = indexOf(key);
    if (i != kMissing) {
        entries_[i].second = std::move(value);
        return {entries_.begin() + static_cast<std::ptrdiff_t>(i), false};
    }
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key.data(), key.size()),
                          std::forward_as_tuple(std::move(value)));
    if (!index_ && entries_.size() < kIndexedFrom) return {entries_.end() - 1, true};
    return {appended(), true};
}

// A missing key reads as none.
const Variant& valueForKey(const VariantMap& map, std::string_view key);

// atoi's reading of a text, with digits beyond the int range clamped instead of undefined.
int textToInt(const char* text);

}  // namespace kovrat
