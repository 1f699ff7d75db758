// Member names are compared as C texts (up to their first zero byte), and a named lookup always
// finds the first member of that name, so a document with repeated names reads the same way
// whichever loader touches it.
#include "json/JSONLoad.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "engine/base/Log.h"

using namespace kovrat;

namespace {

const char kLoadError[] = "load %s error";
const char kLoadElementError[] = "Load %s at %d error";
const char kParamsNull[] = "load dictionary params null";

const rapidjson::Value* findFirst(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) {
        if (std::strcmp(m->name.GetString(), name) == 0) return &m->value;
    }
    return nullptr;
}

// The named loaders' rules, applied to the member already found (null when missing).

int intFrom(const rapidjson::Value* member, const char* name) {
    if (!member || member->IsNull()) {
        klog(kLoadError, name);
        return 0;
    }
    if (member->IsInt()) return member->GetInt();
    if (member->IsString()) return textToInt(member->GetString());
    return 0;
}

double doubleFrom(const rapidjson::Value* member, const char* name) {
    if (member && member->IsNumber()) return member->GetDouble();
    klog(kLoadError, name);
    return 0.0;
}

std::string stringFrom(const rapidjson::Value* member, const char* name) {
    if (member && member->IsString()) return std::string(member->GetString());
    klog(kLoadError, name);
    return std::string();
}

bool boolFrom(const rapidjson::Value* member, const char* name) {
    if (member && member->IsBool()) return member->GetBool();
    klog(kLoadError, name);
    return false;
}

VariantVector arrayFrom(const rapidjson::Value* member, const char* name) {
    if (member && member->IsArray()) return JSONLoad::toArray(*member);
    klog(kLoadError, name);
    return VariantVector();
}

VariantMap dictionaryFrom(const rapidjson::Value* member, const char* name) {
    if (member && member->IsNull()) {
        klog("load %s failed", name);
        return VariantMap();
    }
    if (member && member->IsObject()) return JSONLoad::toDictionary(*member);
    klog(kLoadError, name);
    return VariantMap();
}

// A value that is not null, as stored.
Variant converted(const rapidjson::Value& value) {
    switch (value.GetType()) {
        case rapidjson::kFalseType:
        case rapidjson::kTrueType:
            return Variant(value.GetBool());
        case rapidjson::kObjectType:
            return Variant(JSONLoad::toDictionary(value));
        case rapidjson::kArrayType:
            return Variant(JSONLoad::toArray(value));
        case rapidjson::kStringType:
            return Variant(value.GetString());
        case rapidjson::kNumberType:
            return value.IsInt() ? Variant(value.GetInt()) : Variant(value.GetDouble());
        case rapidjson::kNullType:
            break;
    }
    return Variant();
}

// What the loader for `own`'s kind reads from `first`, an earlier member of the same name.
Variant loadedFromFirst(const rapidjson::Value& own, const rapidjson::Value* first,
                        const char* key) {
    switch (own.GetType()) {
        case rapidjson::kFalseType:
        case rapidjson::kTrueType:
            return Variant(boolFrom(first, key));
        case rapidjson::kObjectType:
            return Variant(dictionaryFrom(first, key));
        case rapidjson::kArrayType:
            return Variant(arrayFrom(first, key));
        case rapidjson::kStringType:
            return Variant(stringFrom(first, key));
        case rapidjson::kNumberType:
            return own.IsInt() ? Variant(intFrom(first, key)) : Variant(doubleFrom(first, key));
        case rapidjson::kNullType:
            break;
    }
    return Variant();
}

// converted(), with numbers (nearly every value the game stores) handled in line.
inline Variant convertedLeaf(const rapidjson::Value& value) {
    if (value.IsInt()) return Variant(value.GetInt());
    return converted(value);
}

// What the loader for `own`'s kind reads from `first`, the first member of the same name.
inline Variant loadedAs(const rapidjson::Value& own, const rapidjson::Value* first,
                        const char* key) {
    // Most members are the only one of their name: read them straight.
    if (first == &own) return convertedLeaf(own);
    return loadedFromFirst(own, first, key);
}

// Finds, for each member, the first member of the same name. Small objects (every object the game
// writes) look only at the members before it, comparing lengths before bytes; big ones keep an
// index so that reading stays linear.
class FirstMemberFinder {
public:
    explicit FirstMemberFinder(const rapidjson::Value& object) : object_(object) {
        if (object.MemberCount() > kDirectSearchLimit) {
            index_ = std::make_unique<Index>();
            index_->reserve(object.MemberCount());
            for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) {
                index_->emplace(std::string_view(m->name.GetString()), &m->value);
            }
        }
    }

    // `member` belongs to the object; its name is the C text `name` of `length` bytes.
    const rapidjson::Value* firstLike(rapidjson::Value::ConstMemberIterator member,
                                      const char* name, size_t length) const {
        if (index_) return index_->find(std::string_view(name, length))->second;
        for (auto m = object_.MemberBegin(); m != member; ++m) {
            // A member name holding a zero byte is compared up to that byte.
            const char* candidate = m->name.GetString();
            if (m->name.GetStringLength() >= length && candidate[length] == '\0' &&
                std::memcmp(candidate, name, length) == 0) {
                return &m->value;
            }
        }
        return &member->value;
    }

private:
    static constexpr rapidjson::SizeType kDirectSearchLimit = 16;
    const rapidjson::Value& object_;
    // emplace keeps the first member of each name.
    using Index = std::unordered_map<std::string_view, const rapidjson::Value*>;
    std::unique_ptr<Index> index_;
};

// The length of a member name as a C text: up to its first zero byte.
size_t cTextLength(const rapidjson::Value& name) {
    const char* text = name.GetString();
    const size_t stored = name.GetStringLength();
    size_t n = 0;
    while (n < stored && text[n] != '\0') ++n;
    return n;
}

template <typename Accept, typename Emit>
void loadElements(const rapidjson::Value& object, const char* name, Accept accept, Emit emit) {
    const rapidjson::Value* member = findFirst(object, name);
    if (!member || !member->IsArray()) {
        klog(kLoadError, name);
        return;
    }
    int index = 0;
    for (const auto& element : member->GetArray()) {
        if (accept(element)) {
            emit(element);
        } else {
            klog(kLoadElementError, name, index);
        }
        ++index;
    }
}

bool isInt(const rapidjson::Value& v) {
    return v.IsInt();
}
bool isIntOrDouble(const rapidjson::Value& v) {
    return v.IsDouble() || v.IsInt();
}
bool isString(const rapidjson::Value& v) {
    return v.IsString();
}
bool isBool(const rapidjson::Value& v) {
    return v.IsBool();
}

double asDouble(const rapidjson::Value& v) {
    return v.IsDouble() ? v.GetDouble() : static_cast<double>(v.GetInt());
}

}  // namespace

namespace JSONLoad {

VariantMap toDictionary(const rapidjson::Value& value) {
    VariantMap out;
    if (value.IsNull()) {
        klog(kParamsNull);
        return out;
    }
    if (!value.IsObject()) {
        klog(kLoadError, "dictionary");
        return out;
    }
    out.reserve(value.MemberCount());
    const FirstMemberFinder finder(value);
    for (auto m = value.MemberBegin(); m != value.MemberEnd(); ++m) {
        const rapidjson::Value& own = m->value;
        if (own.IsNull()) continue;
        const char* key = m->name.GetString();
        const size_t keyLength = cTextLength(m->name);
        // The member's own kind picks the loader; the loader reads the first member of the name.
        const rapidjson::Value* first = finder.firstLike(m, key, keyLength);
        out.insert_or_assign(std::string_view(key, keyLength), loadedAs(own, first, key));
    }
    return out;
}

VariantVector toArray(const rapidjson::Value& value) {
    VariantVector out;
    if (!value.IsArray()) {
        klog("get array failed");
        return out;
    }
    out.reserve(value.Size());
    for (const auto& item : value.GetArray()) {
        if (item.IsObject()) {
            out.emplace_back(toDictionary(item));
        } else if (!item.IsNull()) {
            out.push_back(converted(item));
        }
    }
    return out;
}

int loadInt(const rapidjson::Value& object, const char* name) {
    return intFrom(findFirst(object, name), name);
}

double loadFloat(const rapidjson::Value& object, const char* name) {
    return doubleFrom(findFirst(object, name), name);
}

std::string loadString(const rapidjson::Value& object, const char* name) {
    return stringFrom(findFirst(object, name), name);
}

bool loadBool(const rapidjson::Value& object, const char* name) {
    return boolFrom(findFirst(object, name), name);
}

VariantVector loadArray(const rapidjson::Value& object, const char* name) {
    return arrayFrom(findFirst(object, name), name);
}

VariantMap loadDictionary(const rapidjson::Value& object, const char* name) {
    if (object.IsNull()) {
        klog(kParamsNull);
        return VariantMap();
    }
    return dictionaryFrom(findFirst(object, name), name);
}

VariantVector loadArray_Int(const rapidjson::Value& object, const char* name) {
    VariantVector out;
    loadElements(object, name, isInt,
                 [&](const rapidjson::Value& v) { out.emplace_back(v.GetInt()); });
    return out;
}

std::vector<int> loadArrayInt(const rapidjson::Value& object, const char* name) {
    std::vector<int> out;
    loadElements(object, name, isInt,
                 [&](const rapidjson::Value& v) { out.push_back(v.GetInt()); });
    return out;
}

VariantVector loadArray_Float(const rapidjson::Value& object, const char* name) {
    VariantVector out;
    loadElements(object, name, isIntOrDouble,
                 [&](const rapidjson::Value& v) { out.emplace_back(asDouble(v)); });
    return out;
}

std::vector<float> loadArrayFloat(const rapidjson::Value& object, const char* name) {
    std::vector<float> out;
    loadElements(object, name, isIntOrDouble, [&](const rapidjson::Value& v) {
        out.push_back(static_cast<float>(asDouble(v)));
    });
    return out;
}

VariantVector loadArray_String(const rapidjson::Value& object, const char* name) {
    VariantVector out;
    loadElements(object, name, isString,
                 [&](const rapidjson::Value& v) { out.emplace_back(v.GetString()); });
    return out;
}

std::vector<std::string> loadArrayString(const rapidjson::Value& object, const char* name) {
    std::vector<std::string> out;
    loadElements(object, name, isString,
                 [&](const rapidjson::Value& v) { out.emplace_back(v.GetString()); });
    return out;
}

VariantVector loadArray_Bool(const rapidjson::Value& object, const char* name) {
    VariantVector out;
    loadElements(object, name, isBool,
                 [&](const rapidjson::Value& v) { out.emplace_back(v.GetBool()); });
    return out;
}

std::vector<bool> loadArrayBool(const rapidjson::Value& object, const char* name) {
    std::vector<bool> out;
    loadElements(object, name, isBool,
                 [&](const rapidjson::Value& v) { out.push_back(v.GetBool()); });
    return out;
}

}  // namespace JSONLoad
