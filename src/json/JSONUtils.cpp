// The writers build their whole output in one growing buffer: numbers go through std::to_chars
// and texts are escaped straight into it, so no member costs a temporary string of its own.
#include "json/JSONUtils.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>

#include "engine/base/ArrayObject.h"
#include "engine/base/BoxedValue.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "json/ConvertString.h"
#include "json/JSONLoad.h"

using namespace kovrat;

namespace {

std::atomic<JSONUtils*> g_instance{nullptr};
std::mutex g_instanceMutex;

const char kUnknownFormat[] = "JSONUtils: unknown format type.";

// The writers' output: a text grown by doubling, written through a cursor so that each piece
// costs one bounds check, not one std::string::append.
class Output {
public:
    explicit Output(size_t expected) {
        text_.resize(expected < 64 ? 64 : expected);
        cursor_ = &text_[0];
        end_ = cursor_ + text_.size();
    }

    // A cursor with room for n bytes; hand the moved cursor back with advance().
    char* room(size_t n) {
        if (static_cast<size_t>(end_ - cursor_) < n) grow(n);
        return cursor_;
    }
    void advance(char* to) { cursor_ = to; }

    void put(char c) {
        room(1);
        *cursor_++ = c;
    }
    void write(const char* bytes, size_t n) {
        room(n);
        std::memcpy(cursor_, bytes, n);
        cursor_ += n;
    }
    size_t size() const { return static_cast<size_t>(cursor_ - text_.data()); }
    void truncate(size_t size) { cursor_ = &text_[0] + size; }
    void replaceLast(char c) { cursor_[-1] = c; }

    std::string finish() {
        text_.resize(size());
        return std::move(text_);
    }

private:
    void grow(size_t n) {
        const size_t used = size();
        text_.resize(std::max(text_.size() * 2, used + n));
        cursor_ = &text_[0] + used;
        end_ = &text_[0] + text_.size();
    }

    std::string text_;
    char* cursor_;
    char* end_;
};

// One allocation for the usual save (a list of small records) instead of a dozen regrowths.
size_t expectedSize(size_t members) {
    return 16 + members * 24;
}

// Floating-point text as printf writes it with "%.<precision>f" or "%.<precision>g", which is
// what std::to_chars is defined to write. Where the library lacks its floating-point forms (the
// browser build's), printf itself writes it: the same text, at some cost in speed.
char* writeFloating(char* at, char* end, double value, std::chars_format format, int precision) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    return std::to_chars(at, end, value, format, precision).ptr;
#else
    const char* pattern = format == std::chars_format::fixed ? "%.*f" : "%.*g";
    const int n = std::snprintf(at, static_cast<size_t>(end - at), pattern, precision, value);
    return n < 0 || n >= end - at ? at : at + n;
#endif
}

void writeInt(Output& out, int value) {
    char* at = out.room(11);
    out.advance(std::to_chars(at, at + 11, value).ptr);
}

// Same text as printf's "%f"; the old parameter writer always used six decimals.
void writeFixed(Output& out, double value) {
    if (!std::isfinite(value)) {
        out.write("null", 4);
        return;
    }
    const size_t room = 320;  // DBL_MAX has 309 integer digits
    char* at = out.room(room);
    out.advance(writeFloating(at, at + room, value, std::chars_format::fixed, 6));
}

// Short texts get the worst case of six bytes per byte; long ones are measured first.
size_t escapedRoom(const char* text, size_t length) {
    return length <= 64 ? 6 * length : kovrat_json_detail::escapedSize(text, length);
}

void writeText(Output& out, const std::string& text) {
    char* at = out.room(escapedRoom(text.data(), text.size()) + 2);
    *at++ = '"';
    at = kovrat_json_detail::writeEscaped<false>(at, text.data(), text.size());
    *at++ = '"';
    out.advance(at);
}

void writeBool(Output& out, bool value) {
    if (value) {
        out.write("true", 4);
    } else {
        out.write("false", 5);
    }
}

// Closes a container opened at `start`: with nothing after the opening bracket the container
// becomes the empty text, otherwise the trailing comma becomes the closing bracket.
void closeContainer(Output& out, size_t start, char closing) {
    if (out.size() - start < 2) {
        out.truncate(start);
    } else {
        out.replaceLast(closing);
    }
}

void writeMap(Output& out, const VariantMap& map);
void writeVector(Output& out, const VariantVector& vector);

// Room for a key written by putKey.
size_t keyRoom(const std::string* key) {
    return key ? escapedRoom(key->data(), key->size()) + 3 : 0;
}

// Writes `"key":` at a cursor that has keyRoom(key) bytes, or nothing for an array element. A key
// ends at its first zero byte, as the reader will see it.
char* putKey(char* at, const std::string* key) {
    if (!key) return at;
    *at++ = '"';
    at = kovrat_json_detail::writeEscaped<true>(at, key->data(), key->size());
    at[0] = '"';
    at[1] = ':';
    return at + 2;
}

// Writes one member (with its key) or element (without), followed by a comma; other kinds are
// skipped with a log line. The scalars take one bounds check for key, value and comma together.
inline __attribute__((always_inline)) void writeEntry(Output& out, const std::string* key,
                                                      const Variant& value) {
    switch (value.getType()) {
        case Variant::Type::INTEGER: {
            char* at = putKey(out.room(keyRoom(key) + 12), key);
            const int number = value.asInt();
            // Board cells and most settings are single digits.
            if (static_cast<unsigned>(number) < 10u) {
                *at++ = static_cast<char>('0' + number);
            } else {
                at = std::to_chars(at, at + 11, number).ptr;
            }
            *at = ',';
            out.advance(at + 1);
            return;
        }
        case Variant::Type::FLOAT:
        case Variant::Type::DOUBLE: {
            const bool isFloat = value.getType() == Variant::Type::FLOAT;
            const double number = isFloat ? static_cast<double>(value.asFloat()) : value.asDouble();
            char* at = putKey(out.room(keyRoom(key) + 33), key);
            if (std::isfinite(number)) {
                at = writeFloating(at, at + 32, number, std::chars_format::general,
                                   isFloat ? 7 : 16);
            } else {
                // inf and nan have no JSON form.
                std::memcpy(at, "null", 4);
                at += 4;
            }
            *at = ',';
            out.advance(at + 1);
            return;
        }
        case Variant::Type::BOOLEAN: {
            char* at = putKey(out.room(keyRoom(key) + 6), key);
            if (value.asBool()) {
                std::memcpy(at, "true,", 5);
                at += 5;
            } else {
                std::memcpy(at, "false,", 6);
                at += 6;
            }
            out.advance(at);
            return;
        }
        case Variant::Type::STRING: {
            const std::string text = value.asString();
            char* at =
                putKey(out.room(keyRoom(key) + escapedRoom(text.data(), text.size()) + 3), key);
            *at++ = '"';
            at = kovrat_json_detail::writeEscaped<false>(at, text.data(), text.size());
            at[0] = '"';
            at[1] = ',';
            out.advance(at + 2);
            return;
        }
        case Variant::Type::VECTOR:
        case Variant::Type::MAP: {
            const size_t member = out.size();
            out.advance(putKey(out.room(keyRoom(key)), key));
            const size_t content = out.size();
            if (value.getType() == Variant::Type::VECTOR) {
                writeVector(out, value.asVector());
            } else {
                writeMap(out, value.asMap());
            }
            // A container of which nothing could be written is left out with its key: `"a":,`
            // or `[,` would make the whole text unreadable.
            if (out.size() == content) {
                out.truncate(member);
                return;
            }
            out.put(',');
            return;
        }
        default:
            klog("%s", kUnknownFormat);
            return;
    }
}

void writeMap(Output& out, const VariantMap& map) {
    if (map.empty()) {
        out.write("{}", 2);
        return;
    }
    const size_t start = out.size();
    out.put('{');
    for (const auto& entry : map) writeEntry(out, &entry.first, entry.second);
    closeContainer(out, start, '}');
}

void writeVector(Output& out, const VariantVector& vector) {
    if (vector.empty()) {
        out.write("[]", 2);
        return;
    }
    const size_t start = out.size();
    out.put('[');
    for (const Variant& element : vector) writeEntry(out, nullptr, element);
    closeContainer(out, start, ']');
}

void writeKey(Output& out, const std::string& key) {
    out.advance(putKey(out.room(keyRoom(&key)), &key));
}

void writeParamsArray(Output& out, const ArrayObject* array);
void writeParamsDictionary(Output& out, const Dictionary* dictionary);

// Writes a boxed scalar or a dictionary, and a list too where lists are kept (in dictionaries;
// the old writer skips a list inside a list). False, with nothing written, for any other kind.
bool writeParamsValue(Output& out, const Ref* object, bool listsKept) {
    if (auto t = dynamic_cast<const BoxedText*>(object)) {
        writeText(out, t->getValue());
    } else if (auto f = dynamic_cast<const BoxedFloat*>(object)) {
        writeFixed(out, static_cast<double>(f->getValue()));
    } else if (auto i = dynamic_cast<const BoxedInteger*>(object)) {
        writeInt(out, i->getValue());
    } else if (auto d = dynamic_cast<const BoxedDouble*>(object)) {
        writeFixed(out, d->getValue());
    } else if (auto b = dynamic_cast<const BoxedBool*>(object)) {
        writeBool(out, b->getValue());
    } else if (auto a = listsKept ? dynamic_cast<const ArrayObject*>(object) : nullptr) {
        writeParamsArray(out, a);
    } else if (auto sub = dynamic_cast<const Dictionary*>(object)) {
        writeParamsDictionary(out, sub);
    } else {
        return false;
    }
    return true;
}

void writeParamsDictionary(Output& out, const Dictionary* dictionary) {
    const size_t start = out.size();
    out.put('{');
    for (const auto& entry : dictionary->entries()) {
        const size_t member = out.size();
        writeKey(out, entry.first);
        const size_t content = out.size();
        if (!writeParamsValue(out, entry.second, true)) {
            out.truncate(member);
            klog("don't know format");
            continue;
        }
        // An empty container writes nothing here; its member is left out, key and all.
        if (out.size() == content) {
            out.truncate(member);
            continue;
        }
        out.put(',');
    }
    closeContainer(out, start, '}');
}

void writeParamsArray(Output& out, const ArrayObject* array) {
    const size_t start = out.size();
    out.put('[');
    for (const Ref* object : array->objects()) {
        // Old save data ends a list at its first empty slot.
        if (!object) break;
        const size_t element = out.size();
        if (!writeParamsValue(out, object, false)) {
            klog("dont know type");
            continue;
        }
        // An empty dictionary writes nothing; a bare comma would make the text unreadable.
        if (out.size() == element) continue;
        out.put(',');
    }
    closeContainer(out, start, ']');
}

// Forwards the parser's events to the document while counting the nesting, and stops the parse
// when a document nests deeper than the game ever writes.
class DepthLimitedBuilder {
public:
    explicit DepthLimitedBuilder(rapidjson::Document& document) : document_(document) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned u) { return document_.Uint(u); }
    bool Int64(int64_t i) { return document_.Int64(i); }
    bool Uint64(uint64_t u) { return document_.Uint64(u); }
    bool Double(double d) { return document_.Double(d); }
    bool RawNumber(const char* str, rapidjson::SizeType length, bool copy) {
        return document_.RawNumber(str, length, copy);
    }
    bool String(const char* str, rapidjson::SizeType length, bool copy) {
        return document_.String(str, length, copy);
    }
    bool Key(const char* str, rapidjson::SizeType length, bool copy) {
        return document_.Key(str, length, copy);
    }
    bool StartObject() { return ++depth_ <= JSONUtils::kMaxDepth && document_.StartObject(); }
    bool EndObject(rapidjson::SizeType count) {
        --depth_;
        return document_.EndObject(count);
    }
    bool StartArray() { return ++depth_ <= JSONUtils::kMaxDepth && document_.StartArray(); }
    bool EndArray(rapidjson::SizeType count) {
        --depth_;
        return document_.EndArray(count);
    }

private:
    rapidjson::Document& document_;
    int depth_ = 0;
};

// Parsing ends at the first zero byte, as for any C text.
bool parseText(rapidjson::Document& document, const char* text) {
    bool ok = false;
    auto generate = [&](rapidjson::Document& target) {
        DepthLimitedBuilder builder(target);
        rapidjson::StringStream stream(text);
        rapidjson::Reader reader;
        ok = !reader.Parse<rapidjson::kParseDefaultFlags>(stream, builder).IsError();
        return ok;
    };
    document.Populate(generate);
    return ok;
}

// The elements of an array when all are of kind T (as RapidJSON's Is<T> sees it), else nothing.
template <typename T>
std::vector<T> allOfKind(const rapidjson::Value& value) {
    std::vector<T> out;
    if (!value.IsArray()) return out;
    out.reserve(value.Size());
    for (const auto& element : value.GetArray()) {
        if (!element.Is<T>()) return {};
        out.push_back(element.Get<T>());
    }
    return out;
}

}  // namespace

JSONUtils* JSONUtils::gI() {
    JSONUtils* instance = g_instance.load(std::memory_order_acquire);
    if (instance) return instance;
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    instance = g_instance.load(std::memory_order_relaxed);
    if (!instance) {
        instance = new JSONUtils();
        g_instance.store(instance, std::memory_order_release);
    }
    return instance;
}

void JSONUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance.exchange(nullptr, std::memory_order_acq_rel);
}

// At the top a container of which nothing could be written is the empty container: the empty
// text is no JSON, and the reader would refuse it.
std::string JSONUtils::JSONStringFromDictionary(const VariantMap& dictionary) const {
    Output out(expectedSize(dictionary.size()));
    writeMap(out, dictionary);
    if (out.size() == 0) out.write("{}", 2);
    return out.finish();
}

std::string JSONUtils::JSONStringFromArray(const VariantVector& array) const {
    Output out(expectedSize(array.size()));
    writeVector(out, array);
    if (out.size() == 0) out.write("[]", 2);
    return out.finish();
}

std::string JSONUtils::JSONStringFromValue(const Variant& value) const {
    switch (value.getType()) {
        case Variant::Type::MAP:
            return JSONStringFromDictionary(value.asMap());
        case Variant::Type::VECTOR:
            return JSONStringFromArray(value.asVector());
        case Variant::Type::NONE:
            break;
        default:
            klog("JSONUtils: invalid json object.");
            break;
    }
    return std::string();
}

void JSONUtils::logValue(const VariantMap& dictionary) const {
    if (dictionary.empty()) return;
    klog("Json=%s", JSONStringFromDictionary(dictionary).c_str());
}

std::string JSONUtils::JSONStringFromParamsDictionary(const Dictionary* dictionary) const {
    if (!dictionary) return std::string();
    Output out(expectedSize(dictionary->count()));
    writeParamsDictionary(out, dictionary);
    return out.finish();
}

std::string JSONUtils::JSONStringFromParamsArray(const ArrayObject* array) const {
    if (!array) return std::string();
    Output out(expectedSize(array->count()));
    writeParamsArray(out, array);
    return out.finish();
}

bool JSONUtils::parseJSONFromString(rapidjson::Document& document, std::string text) const {
    return parseText(document, text.c_str());
}

Variant JSONUtils::valueFromString(std::string text) const {
    try {
        rapidjson::Document document;
        if (!parseText(document, text.c_str())) {
            klog("=======Cannot parse json string: %s", text.c_str());
            return Variant();
        }
        if (document.IsNull()) return Variant();
        if (document.IsObject()) return Variant(JSONLoad::toDictionary(document));
        if (document.IsArray()) return Variant(JSONLoad::toArray(document));
        klog("=======Unknown json type: %d", static_cast<int>(document.GetType()));
    } catch (const std::exception&) {
        // Only allocation can throw here; a save too big to hold reads as a damaged one.
        klog("=======Cannot parse json string: %s", text.c_str());
    }
    return Variant();
}

std::vector<int> JSONUtils::vectorIntFromJSON(const rapidjson::Value& value) const {
    return allOfKind<int>(value);
}

std::vector<double> JSONUtils::vectorDoubleFromJSON(const rapidjson::Value& value) const {
    return allOfKind<double>(value);
}

std::vector<bool> JSONUtils::vectorBoolFromJSON(const rapidjson::Value& value) const {
    return allOfKind<bool>(value);
}

std::string JSONUtils::stringFromJSON(const rapidjson::Value& value) const {
    if (value.IsNull()) return std::string();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}
