// The engine's tagged value: none, byte, int, float, double, bool, text, vector, text-keyed map and
// int-keyed map. Containers hold their elements by value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kovrat {

class Variant;
using VariantVector = std::vector<Variant>;
using VariantMap = std::unordered_map<std::string, Variant>;
using VariantIntKeyMap = std::unordered_map<int, Variant>;

class Variant {
public:
    enum class Type { NONE, BYTE, INTEGER, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP, INT_KEY_MAP };

    Variant() = default;
    explicit Variant(unsigned char v);
    Variant(int v);
    Variant(float v);
    Variant(double v);
    Variant(bool v);
    Variant(const char* v);
    Variant(const std::string& v);
    Variant(std::string&& v);
    Variant(const VariantVector& v);
    Variant(VariantVector&& v);
    Variant(const VariantMap& v);
    Variant(VariantMap&& v);
    Variant(const VariantIntKeyMap& v);
    Variant(VariantIntKeyMap&& v);

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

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
    void clear();
    void copyFrom(const Variant& other);

    Type type_ = Type::NONE;
    union {
        unsigned char byte_;
        int int_;
        float float_;
        double double_;
        bool bool_;
    } scalar_{};
    std::string text_;
    std::unique_ptr<VariantVector> vector_;
    std::unique_ptr<VariantMap> map_;
    std::unique_ptr<VariantIntKeyMap> intKeyMap_;
};

// A missing key reads as none.
const Variant& valueForKey(const VariantMap& map, const std::string& key);

// atoi's reading of a text, with digits beyond the int range clamped instead of undefined.
int textToInt(const char* text);

}  // namespace kovrat
