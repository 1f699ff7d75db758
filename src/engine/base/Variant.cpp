// Variant storage and its conversions.
#include "engine/base/Variant.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kovrat {

const Variant Variant::Null;

namespace {
const VariantVector kEmptyVector;
const VariantMap kEmptyMap;
const VariantIntKeyMap kEmptyIntKeyMap;

template <typename T>
int truncateToInt(T v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<T>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<T>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

std::string formatFixed(const char* format, double v) {
    int n = std::snprintf(nullptr, 0, format, v);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&out[0], out.size(), format, v);
    out.resize(static_cast<size_t>(n));
    return out;
}
}  // namespace

const Variant& valueForKey(const VariantMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? Variant::Null : it->second;
}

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
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    while (*p >= '0' && *p <= '9') {
        if (value < limit) {
            value = value * 10 + (*p - '0');
            if (value > limit) value = limit;
        }
        ++p;
    }
    return static_cast<int>(negative ? -value : value);
}

Variant::Variant(unsigned char v) : type_(Type::BYTE) { scalar_.byte_ = v; }
Variant::Variant(int v) : type_(Type::INTEGER) { scalar_.int_ = v; }
Variant::Variant(float v) : type_(Type::FLOAT) { scalar_.float_ = v; }
Variant::Variant(double v) : type_(Type::DOUBLE) { scalar_.double_ = v; }
Variant::Variant(bool v) : type_(Type::BOOLEAN) { scalar_.bool_ = v; }
Variant::Variant(const char* v) : type_(Type::STRING), text_(v ? v : "") {}
Variant::Variant(const std::string& v) : type_(Type::STRING), text_(v) {}
Variant::Variant(std::string&& v) : type_(Type::STRING), text_(std::move(v)) {}
Variant::Variant(const VariantVector& v)
    : type_(Type::VECTOR), vector_(std::make_unique<VariantVector>(v)) {}
Variant::Variant(VariantVector&& v)
    : type_(Type::VECTOR), vector_(std::make_unique<VariantVector>(std::move(v))) {}
Variant::Variant(const VariantMap& v) : type_(Type::MAP), map_(std::make_unique<VariantMap>(v)) {}
Variant::Variant(VariantMap&& v)
    : type_(Type::MAP), map_(std::make_unique<VariantMap>(std::move(v))) {}
Variant::Variant(const VariantIntKeyMap& v)
    : type_(Type::INT_KEY_MAP), intKeyMap_(std::make_unique<VariantIntKeyMap>(v)) {}
Variant::Variant(VariantIntKeyMap&& v)
    : type_(Type::INT_KEY_MAP), intKeyMap_(std::make_unique<VariantIntKeyMap>(std::move(v))) {}

Variant::Variant(const Variant& other) { copyFrom(other); }

Variant::Variant(Variant&& other) noexcept
    : type_(other.type_),
      scalar_(other.scalar_),
      text_(std::move(other.text_)),
      vector_(std::move(other.vector_)),
      map_(std::move(other.map_)),
      intKeyMap_(std::move(other.intKeyMap_)) {
    other.type_ = Type::NONE;
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) {
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        type_ = other.type_;
        scalar_ = other.scalar_;
        text_ = std::move(other.text_);
        vector_ = std::move(other.vector_);
        map_ = std::move(other.map_);
        intKeyMap_ = std::move(other.intKeyMap_);
        other.type_ = Type::NONE;
    }
    return *this;
}

Variant::~Variant() = default;

void Variant::clear() {
    type_ = Type::NONE;
    text_.clear();
    vector_.reset();
    map_.reset();
    intKeyMap_.reset();
}

void Variant::copyFrom(const Variant& other) {
    type_ = other.type_;
    scalar_ = other.scalar_;
    text_ = other.text_;
    if (other.vector_) vector_ = std::make_unique<VariantVector>(*other.vector_);
    if (other.map_) map_ = std::make_unique<VariantMap>(*other.map_);
    if (other.intKeyMap_) intKeyMap_ = std::make_unique<VariantIntKeyMap>(*other.intKeyMap_);
}

unsigned char Variant::asByte() const {
    switch (type_) {
        case Type::BYTE: return scalar_.byte_;
        default: return static_cast<unsigned char>(asInt());
    }
}

int Variant::asInt() const {
    switch (type_) {
        case Type::BYTE: return scalar_.byte_;
        case Type::INTEGER: return scalar_.int_;
        case Type::FLOAT: return truncateToInt(scalar_.float_);
        case Type::DOUBLE: return truncateToInt(scalar_.double_);
        case Type::BOOLEAN: return scalar_.bool_ ? 1 : 0;
        case Type::STRING: return textToInt(text_.c_str());
        default: return 0;
    }
}

float Variant::asFloat() const { return static_cast<float>(asDouble()); }

double Variant::asDouble() const {
    switch (type_) {
        case Type::BYTE: return scalar_.byte_;
        case Type::INTEGER: return scalar_.int_;
        case Type::FLOAT: return scalar_.float_;
        case Type::DOUBLE: return scalar_.double_;
        case Type::BOOLEAN: return scalar_.bool_ ? 1.0 : 0.0;
        case Type::STRING: return std::strtod(text_.c_str(), nullptr);
        default: return 0.0;
    }
}

bool Variant::asBool() const {
    switch (type_) {
        case Type::BYTE: return scalar_.byte_ != 0;
        case Type::INTEGER: return scalar_.int_ != 0;
        case Type::FLOAT: return scalar_.float_ != 0.0f;
        case Type::DOUBLE: return scalar_.double_ != 0.0;
        case Type::BOOLEAN: return scalar_.bool_;
        case Type::STRING: return !text_.empty() && text_ != "0" && text_ != "false";
        default: return false;
    }
}

std::string Variant::asString() const {
    switch (type_) {
        case Type::STRING: return text_;
        case Type::BYTE: return std::to_string(static_cast<int>(scalar_.byte_));
        case Type::INTEGER: return std::to_string(scalar_.int_);
        case Type::FLOAT: return formatFixed("%.7f", static_cast<double>(scalar_.float_));
        case Type::DOUBLE: return formatFixed("%.16f", scalar_.double_);
        case Type::BOOLEAN: return scalar_.bool_ ? "true" : "false";
        default: return std::string();
    }
}

const VariantVector& Variant::asVector() const { return vector_ ? *vector_ : kEmptyVector; }
const VariantMap& Variant::asMap() const { return map_ ? *map_ : kEmptyMap; }
const VariantIntKeyMap& Variant::asIntKeyMap() const {
    return intKeyMap_ ? *intKeyMap_ : kEmptyIntKeyMap;
}

// The mutable accessors turn a value of another kind into an empty container of the asked kind,
// so writing through them never touches shared storage.
VariantVector& Variant::asVector() {
    if (type_ != Type::VECTOR) *this = Variant(VariantVector());
    return *vector_;
}
VariantMap& Variant::asMap() {
    if (type_ != Type::MAP) *this = Variant(VariantMap());
    return *map_;
}
VariantIntKeyMap& Variant::asIntKeyMap() {
    if (type_ != Type::INT_KEY_MAP) *this = Variant(VariantIntKeyMap());
    return *intKeyMap_;
}

bool Variant::operator==(const Variant& other) const {
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::NONE: return true;
        case Type::BYTE: return scalar_.byte_ == other.scalar_.byte_;
        case Type::INTEGER: return scalar_.int_ == other.scalar_.int_;
        case Type::FLOAT: return scalar_.float_ == other.scalar_.float_;
        case Type::DOUBLE: return scalar_.double_ == other.scalar_.double_;
        case Type::BOOLEAN: return scalar_.bool_ == other.scalar_.bool_;
        case Type::STRING: return text_ == other.text_;
        case Type::VECTOR: return *vector_ == *other.vector_;
        case Type::MAP: return *map_ == *other.map_;
        case Type::INT_KEY_MAP: return *intKeyMap_ == *other.intKeyMap_;
    }
    return false;
}

}  // namespace kovrat
