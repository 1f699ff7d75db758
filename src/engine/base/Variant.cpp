// Variant storage and its conversions.
#include "engine/base/Variant.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <tuple>

namespace kovrat {

// Stores one value of several kinds in a tagged union, converts between kinds on request, and
// keeps string-keyed members in insertion order. type_ says which union member is alive;
// construction, copying and reset() must keep the two in step, because strings, vectors and maps
// in the union are built and destroyed by hand. VariantMap looks keys up through indexOf() and,
// from kIndexedFrom entries on, keeps a hash index of positions, which appending extends or
// rebuilds and erasing rebuilds. Asking for a kind that does not fit yields zero, an empty text or
// an empty container rather than an error.
const Variant Variant::Null;

namespace {
// The const container accessors return references, so a value of another kind needs an empty
// container that outlives the call.
const VariantVector kEmptyVector;
const VariantMap kEmptyMap;
const VariantIntKeyMap kEmptyIntKeyMap;

// Drops the fraction, so 3.9 gives 3 and -3.9 gives -3, and saturates at the int range. The checks
// must precede the cast, which is undefined for NaN and for values that do not fit.
template <typename T>
int truncateToInt(T v) {
    if (std::isnan(v)) return 0;
    // As a float INT_MAX rounds up to 2147483648, which does not fit an int, so equality must
    // saturate too.
    if (v >= static_cast<T>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<T>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// Measures first, then writes. The string is one character longer during the write to take
// snprintf's terminator, and is trimmed afterwards.
std::string formatFixed(const char* format, double v) {
    int n = std::snprintf(nullptr, 0, format, v);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&out[0], out.size(), format, v);
    out.resize(static_cast<size_t>(n));
    return out;
}
}  // namespace

// The result refers into the map or to the shared Null, so it must not be kept across a change to
// the map.
const Variant& valueForKey(const VariantMap& map, std::string_view key) {
    auto it = map.find(key);
    return it == map.end() ? Variant::Null : it->second;
}

// Reads leading blanks, one optional sign and digits up to the first other character: " -42px"
// gives -42, and text without leading digits gives 0. Values beyond the int range saturate.
int textToInt(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    long long value = 0;
    // The negative side reaches one further, 2147483648 against 2147483647, so INT_MIN itself can
    // be read.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    while (*p >= '0' && *p <= '9') {
        // Once the limit is reached further digits change nothing, so value stays small enough
        // that the multiplication cannot overflow. For "2147483648", 214748364 * 10 + 8 passes the
        // limit and becomes 2147483647.
        if (value < limit) {
            value = value * 10 + (*p - '0');
            if (value > limit) value = limit;
        }
        ++p;
    }
    return static_cast<int>(negative ? -value : value);
}

// ---- VariantMap ----

VariantMap::VariantMap() noexcept = default;

VariantMap::VariantMap(std::initializer_list<value_type> members) {
    entries_.reserve(members.size());
    // emplace keeps the member already there, so the first of two equal keys wins.
    for (const value_type& member : members) emplace(member.first, member.second);
}

// The index holds positions, not pointers, so a plain copy of it fits the copied entries without
// rehashing.
VariantMap::VariantMap(const VariantMap& other)
    : entries_(other.entries_),
      index_(other.index_ ? std::make_unique<std::vector<std::uint32_t>>(*other.index_) : nullptr) {
}

VariantMap& VariantMap::operator=(const VariantMap& other) {
    if (this != &other) {
        // If copying throws, this map is still unchanged.
        VariantMap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

VariantMap& VariantMap::operator=(VariantMap&& other) noexcept {
    if (this != &other) {
        // `other` may live inside this map: take it over before the old members go.
        Entries entries = std::move(other.entries_);
        // The index must travel with the entries whose positions it records; the source is left
        // without one.
        std::unique_ptr<std::vector<std::uint32_t>> index = std::move(other.index_);
        entries_ = std::move(entries);
        index_ = std::move(index);
    }
    return *this;
}

void VariantMap::clear() noexcept {
    entries_.clear();
    // A kept index would point at positions that no longer exist.
    index_.reset();
}

// Linear probing from the key's hash slot, wrapping at the end: with 16 slots, slot 15 is followed
// by 0. A slot holds position + 1, and 0 means free and ends the search. It needs an existing
// index, a power-of-two slot count for the mask, and at least one free slot, or a missing key
// would loop forever.
VariantMap::size_type VariantMap::indexOfHashed(std::string_view key) const {
    const std::vector<std::uint32_t>& slots = *index_;
    const size_type mask = slots.size() - 1;
    for (size_type s = std::hash<std::string_view>()(key) & mask;; s = (s + 1) & mask) {
        const std::uint32_t entry = slots[s];
        if (entry == 0) return kMissing;
        if (entries_[entry - 1].first == key) return entry - 1;
    }
}

// Takes the first free slot without comparing keys, so the entry must not be indexed yet.
void VariantMap::indexEntry(size_type position) {
    std::vector<std::uint32_t>& slots = *index_;
    const size_type mask = slots.size() - 1;
    size_type s = std::hash<std::string_view>()(entries_[position].first) & mask;
    while (slots[s] != 0) s = (s + 1) & mask;
    slots[s] = static_cast<std::uint32_t>(position + 1);
}

// Builds the index afresh from the entries, or drops it when they are few enough for a search
// without it. The slot count starts at 2 * kIndexedFrom and only doubles, so kIndexedFrom must be
// a power of two for the masks to work.
void VariantMap::rebuildIndex() {
    if (entries_.size() < kIndexedFrom) {
        index_.reset();
        return;
    }
    // At most half the slots in use, so probe runs stay short.
    size_type slots = 2 * kIndexedFrom;
    while (slots < 2 * (entries_.size() + 1)) slots *= 2;
    if (!index_) index_ = std::make_unique<std::vector<std::uint32_t>>();
    index_->assign(slots, 0);
    for (size_type i = 0; i < entries_.size(); ++i) indexEntry(i);
}

// Does not look for the key; callers must have found it missing, or the map would hold it twice.
VariantMap::iterator VariantMap::append(std::string&& key, Variant&& value) {
    entries_.emplace_back(std::move(key), std::move(value));
    return appended();
}

VariantMap::iterator VariantMap::appended() {
    const size_type position = entries_.size() - 1;
    // Keeps the table under half full. With 128 slots the 63rd entry is just added (126 < 128),
    // while the 64th causes a rebuild with 256 slots.
    if (index_ && 2 * entries_.size() < index_->size()) {
        indexEntry(position);
    } else if (entries_.size() >= kIndexedFrom) {
        rebuildIndex();
    }
    return entries_.begin() + static_cast<std::ptrdiff_t>(position);
}

VariantMap::iterator VariantMap::find(std::string_view key) {
    const size_type i = indexOf(key);
    return i == kMissing ? entries_.end() : entries_.begin() + static_cast<std::ptrdiff_t>(i);
}

VariantMap::const_iterator VariantMap::find(std::string_view key) const {
    const size_type i = indexOf(key);
    return i == kMissing ? entries_.end() : entries_.begin() + static_cast<std::ptrdiff_t>(i);
}

VariantMap::size_type VariantMap::count(std::string_view key) const {
    return indexOf(key) == kMissing ? 0 : 1;
}

Variant& VariantMap::at(std::string_view key) {
    const size_type i = indexOf(key);
    if (i == kMissing) throw std::out_of_range("VariantMap::at: no member " + std::string(key));
    return entries_[i].second;
}

const Variant& VariantMap::at(std::string_view key) const {
    const size_type i = indexOf(key);
    if (i == kMissing) throw std::out_of_range("VariantMap::at: no member " + std::string(key));
    return entries_[i].second;
}

// A missing key is added with an empty Variant. A later insertion may move the entries, so the
// returned reference should not be held across one.
Variant& VariantMap::operator[](const std::string& key) {
    const size_type i = indexOf(key);
    if (i != kMissing) return entries_[i].second;
    return append(std::string(key), Variant())->second;
}

Variant& VariantMap::operator[](std::string&& key) {
    const size_type i = indexOf(key);
    if (i != kMissing) return entries_[i].second;
    // The key is moved from only here, when it is really added; if it was present, the caller's
    // string is untouched.
    return append(std::move(key), Variant())->second;
}

Variant& VariantMap::operator[](const char* key) {
    const size_type i = indexOf(key);
    if (i != kMissing) return entries_[i].second;
    return append(std::string(key), Variant())->second;
}

// Leaves an existing member's value as it is and reports false; to overwrite, assign through
// operator[].
std::pair<VariantMap::iterator, bool> VariantMap::emplace(std::string key, Variant value) {
    const size_type i = indexOf(key);
    if (i != kMissing) return {entries_.begin() + static_cast<std::ptrdiff_t>(i), false};
    return {append(std::move(key), std::move(value)), true};
}

std::pair<VariantMap::iterator, bool> VariantMap::insert(value_type member) {
    return emplace(std::move(member.first), std::move(member.second));
}

VariantMap::size_type VariantMap::erase(std::string_view key) {
    const size_type i = indexOf(key);
    if (i == kMissing) return 0;
    erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    return 1;
}

VariantMap::iterator VariantMap::erase(const_iterator position) {
    // Taken before the erase, which invalidates position.
    const auto offset = position - entries_.cbegin();
    entries_.erase(position);
    // The later entries have each moved down by one, so their recorded positions are wrong. Every
    // erase from an indexed map therefore costs a full pass.
    if (index_) rebuildIndex();
    return entries_.begin() + offset;
}

// Order does not matter: {a:1, b:2} equals {b:2, a:1}. Keys are unique, so with equal sizes
// looking up one side's members in the other is enough.
bool VariantMap::operator==(const VariantMap& other) const {
    if (size() != other.size()) return false;
    for (const value_type& member : entries_) {
        auto it = other.find(member.first);
        if (it == other.end() || it->second != member.second) return false;
    }
    return true;
}

// ---- Variant ----

Variant::Variant(const char* v) : type_(Type::STRING) {
    // The union's storage is raw, so the string is constructed in place; a null pointer becomes an
    // empty text.
    new (&u_.text_) std::string(v ? v : "");
}
Variant::Variant(const std::string& v) : type_(Type::STRING) {
    new (&u_.text_) std::string(v);
}
Variant::Variant(std::string&& v) : type_(Type::STRING) {
    new (&u_.text_) std::string(std::move(v));
}
Variant::Variant(const VariantVector& v) : type_(Type::VECTOR) {
    new (&u_.vector_) VariantVector(v);
}
Variant::Variant(const VariantMap& v) : type_(Type::MAP) {
    new (&u_.map_) VariantMap(v);
}
Variant::Variant(const VariantIntKeyMap& v) : type_(Type::INT_KEY_MAP) {
    // This kind lives on the heap with only its pointer in the union; the Variant owns it and
    // reset() deletes it.
    u_.intKeyMap_ = new VariantIntKeyMap(v);
}
Variant::Variant(VariantIntKeyMap&& v) : type_(Type::INT_KEY_MAP) {
    u_.intKeyMap_ = new VariantIntKeyMap(std::move(v));
}

Variant::Variant(const Variant& other) {
    copyFrom(other);
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) {
        // Copying first keeps the old value if the copy throws, and allows other to be an element
        // of this value.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void Variant::moveAssign(Variant& other) noexcept {
    // `other` may be an element of this value: move it out before the old value goes.
    Variant taken(std::move(other));
    reset();
    stealFrom(taken);
}

// Ends the life of the active member, which the union does not do by itself. Setting NONE
// afterwards makes a second reset harmless.
void Variant::reset() noexcept {
    switch (type_) {
        case Type::STRING:
            u_.text_.~basic_string();
            break;
        case Type::VECTOR:
            u_.vector_.~VariantVector();
            break;
        case Type::MAP:
            u_.map_.~VariantMap();
            break;
        case Type::INT_KEY_MAP:
            delete u_.intKeyMap_;
            break;
        default:
            break;
    }
    type_ = Type::NONE;
}

// Constructs over raw storage, so this value must not hold a live string or container, which would
// leak.
void Variant::copyFrom(const Variant& other) {
    switch (other.type_) {
        case Type::STRING:
            new (&u_.text_) std::string(other.u_.text_);
            break;
        case Type::VECTOR:
            new (&u_.vector_) VariantVector(other.u_.vector_);
            break;
        case Type::MAP:
            new (&u_.map_) VariantMap(other.u_.map_);
            break;
        case Type::INT_KEY_MAP:
            u_.intKeyMap_ = new VariantIntKeyMap(*other.u_.intKeyMap_);
            break;
        default:
            copyScalar(other);
            return;
    }
    // Set only after construction has succeeded, so the tag does not name a member that was never
    // built.
    type_ = other.type_;
}

unsigned char Variant::asByte() const {
    switch (type_) {
        case Type::BYTE:
            return u_.byte_;
        default:
            // Only the low eight bits remain: 300 gives 44 and -1 gives 255.
            return static_cast<unsigned char>(asInt());
    }
}

int Variant::asInt() const {
    switch (type_) {
        case Type::BYTE:
            return u_.byte_;
        case Type::INTEGER:
            return u_.int_;
        case Type::FLOAT:
            return truncateToInt(u_.float_);
        case Type::DOUBLE:
            return truncateToInt(u_.double_);
        case Type::BOOLEAN:
            return u_.bool_ ? 1 : 0;
        case Type::STRING:
            // Digits only, so "1e3" gives 1 here but 1000 from asDouble(), and "true" gives 0.
            return textToInt(u_.text_.c_str());
        default:
            return 0;
    }
}

float Variant::asFloat() const {
    // Integers pass through double exactly and are rounded once here: 16777217 becomes 16777216.
    return static_cast<float>(asDouble());
}

double Variant::asDouble() const {
    switch (type_) {
        case Type::BYTE:
            return u_.byte_;
        case Type::INTEGER:
            return u_.int_;
        case Type::FLOAT:
            return u_.float_;
        case Type::DOUBLE:
            return u_.double_;
        case Type::BOOLEAN:
            return u_.bool_ ? 1.0 : 0.0;
        case Type::STRING:
            // Text that does not start with a number gives 0. strtod follows the C locale's
            // decimal point.
            return std::strtod(u_.text_.c_str(), nullptr);
        default:
            return 0.0;
    }
}

bool Variant::asBool() const {
    switch (type_) {
        case Type::BYTE:
            return u_.byte_ != 0;
        case Type::INTEGER:
            return u_.int_ != 0;
        case Type::FLOAT:
            return u_.float_ != 0.0f;
        case Type::DOUBLE:
            return u_.double_ != 0.0;
        case Type::BOOLEAN:
            return u_.bool_;
        case Type::STRING:
            // Just these three texts are false; "0.0", "no" and "False" count as true.
            return !u_.text_.empty() && u_.text_ != "0" && u_.text_ != "false";
        default:
            return false;
    }
}

std::string Variant::asString() const {
    switch (type_) {
        case Type::STRING:
            return u_.text_;
        case Type::BYTE:
            return std::to_string(static_cast<int>(u_.byte_));
        case Type::INTEGER:
            return std::to_string(u_.int_);
        case Type::FLOAT:
            // The digits after the point are fixed, not the significant ones: 0.5 becomes
            // "0.5000000", and a float of 1e-9 is written as zero.
            return formatFixed("%.7f", static_cast<double>(u_.float_));
        case Type::DOUBLE:
            return formatFixed("%.16f", u_.double_);
        case Type::BOOLEAN:
            return u_.bool_ ? "true" : "false";
        default:
            return std::string();
    }
}

// Refers to the stored vector or the shared empty one; nothing is copied.
const VariantVector& Variant::asVector() const {
    return type_ == Type::VECTOR ? u_.vector_ : kEmptyVector;
}
const VariantMap& Variant::asMap() const {
    return type_ == Type::MAP ? u_.map_ : kEmptyMap;
}
const VariantIntKeyMap& Variant::asIntKeyMap() const {
    return type_ == Type::INT_KEY_MAP ? *u_.intKeyMap_ : kEmptyIntKeyMap;
}

// The mutable accessors turn a value of another kind into an empty container of the asked kind,
// so writing through them never touches shared storage.
VariantVector& Variant::asVector() {
    // The old value is lost here, so check the kind first if it matters.
    if (type_ != Type::VECTOR) *this = Variant(VariantVector());
    return u_.vector_;
}
VariantMap& Variant::asMap() {
    if (type_ != Type::MAP) *this = Variant(VariantMap());
    return u_.map_;
}
VariantIntKeyMap& Variant::asIntKeyMap() {
    if (type_ != Type::INT_KEY_MAP) *this = Variant(VariantIntKeyMap());
    return *u_.intKeyMap_;
}

bool Variant::operator==(const Variant& other) const {
    // Kinds are not converted for comparison: an INTEGER 1 differs from a DOUBLE 1.0.
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::NONE:
            return true;
        case Type::BYTE:
            return u_.byte_ == other.u_.byte_;
        case Type::INTEGER:
            return u_.int_ == other.u_.int_;
        case Type::FLOAT:
            return u_.float_ == other.u_.float_;
        case Type::DOUBLE:
            return u_.double_ == other.u_.double_;
        case Type::BOOLEAN:
            return u_.bool_ == other.u_.bool_;
        case Type::STRING:
            return u_.text_ == other.u_.text_;
        case Type::VECTOR:
            return u_.vector_ == other.u_.vector_;
        case Type::MAP:
            return u_.map_ == other.u_.map_;
        case Type::INT_KEY_MAP:
            // Compares the maps' contents; the pointers differ between copies.
            return *u_.intKeyMap_ == *other.u_.intKeyMap_;
    }
    return false;
}

}  // namespace kovrat
