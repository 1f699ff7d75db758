// The writers build their whole output in one growing buffer: numbers go through std::to_chars
// and texts are escaped straight into it, so no member costs a temporary string of its own.
#include "json/JSONUtils.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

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

void appendInt(std::string& out, int value) {
    char buf[16];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, static_cast<size_t>(result.ptr - buf));
}

// Same text as printf's "%.<precision>g" in the "C" locale; inf and nan have no JSON form.
void appendGeneral(std::string& out, double value, int precision) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[40];
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    out.append(buf, static_cast<size_t>(result.ptr - buf));
}

// Same text as printf's "%f"; the old parameter writer always used six decimals.
void appendFixed(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[400];  // DBL_MAX has 309 integer digits
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    out.append(buf, static_cast<size_t>(result.ptr - buf));
}

void appendQuoted(std::string& out, const char* text, size_t length) {
    out += '"';
    kovrat_json_detail::appendEscaped(out, text, length);
    out += '"';
}

// A key is written up to its first zero byte, as the reader will see it.
void appendKey(std::string& out, const std::string& key) {
    appendQuoted(out, key.c_str(), std::strlen(key.c_str()));
    out += ':';
}

// Closes a container opened at `start`: with nothing after the opening bracket the container
// becomes the empty text, otherwise the trailing comma becomes the closing bracket.
void closeContainer(std::string& out, size_t start, char closing) {
    if (out.size() - start < 2) {
        out.resize(start);
    } else {
        out.back() = closing;
    }
}

bool isWritable(Variant::Type type) {
    switch (type) {
        case Variant::Type::INTEGER:
        case Variant::Type::FLOAT:
        case Variant::Type::DOUBLE:
        case Variant::Type::BOOLEAN:
        case Variant::Type::STRING:
        case Variant::Type::VECTOR:
        case Variant::Type::MAP: return true;
        default: return false;
    }
}

void appendMap(std::string& out, const VariantMap& map);
void appendVector(std::string& out, const VariantVector& vector);

// Only called for writable kinds.
void appendValue(std::string& out, const Variant& value) {
    switch (value.getType()) {
        case Variant::Type::INTEGER: appendInt(out, value.asInt()); break;
        case Variant::Type::FLOAT: appendGeneral(out, static_cast<double>(value.asFloat()), 7); break;
        case Variant::Type::DOUBLE: appendGeneral(out, value.asDouble(), 16); break;
        case Variant::Type::BOOLEAN: out += value.asBool() ? "true" : "false"; break;
        case Variant::Type::STRING: {
            const std::string text = value.asString();
            appendQuoted(out, text.data(), text.size());
            break;
        }
        case Variant::Type::VECTOR: appendVector(out, value.asVector()); break;
        case Variant::Type::MAP: appendMap(out, value.asMap()); break;
        default: break;
    }
}

void appendMap(std::string& out, const VariantMap& map) {
    if (map.empty()) {
        out += "{}";
        return;
    }
    const size_t start = out.size();
    out += '{';
    for (const auto& entry : map) {
        if (!isWritable(entry.second.getType())) {
            klog("%s", kUnknownFormat);
            continue;
        }
        appendKey(out, entry.first);
        appendValue(out, entry.second);
        out += ',';
    }
    closeContainer(out, start, '}');
}

void appendVector(std::string& out, const VariantVector& vector) {
    if (vector.empty()) {
        out += "[]";
        return;
    }
    const size_t start = out.size();
    out += '[';
    for (const Variant& element : vector) {
        if (!isWritable(element.getType())) {
            klog("%s", kUnknownFormat);
            continue;
        }
        appendValue(out, element);
        out += ',';
    }
    closeContainer(out, start, ']');
}

void appendParamsArray(std::string& out, const ArrayObject* array);

void appendParamsDictionary(std::string& out, const Dictionary* dictionary) {
    const size_t start = out.size();
    out += '{';
    for (const auto& entry : dictionary->entries()) {
        const Ref* object = entry.second;
        if (auto f = dynamic_cast<const BoxedFloat*>(object)) {
            appendKey(out, entry.first);
            appendFixed(out, static_cast<double>(f->getValue()));
        } else if (auto t = dynamic_cast<const BoxedText*>(object)) {
            appendKey(out, entry.first);
            appendQuoted(out, t->getValue().data(), t->getValue().size());
        } else if (auto i = dynamic_cast<const BoxedInteger*>(object)) {
            appendKey(out, entry.first);
            appendInt(out, i->getValue());
        } else if (auto d = dynamic_cast<const BoxedDouble*>(object)) {
            appendKey(out, entry.first);
            appendFixed(out, d->getValue());
        } else if (auto b = dynamic_cast<const BoxedBool*>(object)) {
            appendKey(out, entry.first);
            out += b->getValue() ? "true" : "false";
        } else if (auto a = dynamic_cast<const ArrayObject*>(object)) {
            appendKey(out, entry.first);
            appendParamsArray(out, a);
        } else if (auto sub = dynamic_cast<const Dictionary*>(object)) {
            appendKey(out, entry.first);
            appendParamsDictionary(out, sub);
        } else {
            klog("don't know format");
            continue;
        }
        out += ',';
    }
    closeContainer(out, start, '}');
}

void appendParamsArray(std::string& out, const ArrayObject* array) {
    const size_t start = out.size();
    out += '[';
    for (const Ref* object : array->objects()) {
        // Old save data ends a list at its first empty slot.
        if (!object) break;
        if (auto t = dynamic_cast<const BoxedText*>(object)) {
            appendQuoted(out, t->getValue().data(), t->getValue().size());
        } else if (auto f = dynamic_cast<const BoxedFloat*>(object)) {
            appendFixed(out, static_cast<double>(f->getValue()));
        } else if (auto i = dynamic_cast<const BoxedInteger*>(object)) {
            appendInt(out, i->getValue());
        } else if (auto d = dynamic_cast<const BoxedDouble*>(object)) {
            appendFixed(out, d->getValue());
        } else if (auto b = dynamic_cast<const BoxedBool*>(object)) {
            out += b->getValue() ? "true" : "false";
        } else if (auto sub = dynamic_cast<const Dictionary*>(object)) {
            appendParamsDictionary(out, sub);
        } else {
            klog("dont know type");
            continue;
        }
        out += ',';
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

std::string JSONUtils::JSONStringFromDictionary(VariantMap dictionary) const {
    std::string out;
    appendMap(out, dictionary);
    return out;
}

std::string JSONUtils::JSONStringFromArray(VariantVector array) const {
    std::string out;
    appendVector(out, array);
    return out;
}

std::string JSONUtils::JSONStringFromValue(const Variant& value) const {
    std::string out;
    switch (value.getType()) {
        case Variant::Type::NONE: break;
        case Variant::Type::MAP: appendMap(out, value.asMap()); break;
        case Variant::Type::VECTOR: appendVector(out, value.asVector()); break;
        default: klog("JSONUtils: invalid json object."); break;
    }
    return out;
}

void JSONUtils::logValue(const VariantMap& dictionary) const {
    if (dictionary.empty()) return;
    std::string out;
    appendMap(out, dictionary);
    klog("Json=%s", out.c_str());
}

std::string JSONUtils::JSONStringFromParamsDictionary(const Dictionary* dictionary) const {
    std::string out;
    if (dictionary) appendParamsDictionary(out, dictionary);
    return out;
}

std::string JSONUtils::JSONStringFromParamsArray(const ArrayObject* array) const {
    std::string out;
    if (array) appendParamsArray(out, array);
    return out;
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
    std::vector<int> out;
    if (!value.IsArray()) return out;
    out.reserve(value.Size());
    for (const auto& element : value.GetArray()) {
        if (!element.IsInt()) return {};
        out.push_back(element.GetInt());
    }
    return out;
}

std::vector<double> JSONUtils::vectorDoubleFromJSON(const rapidjson::Value& value) const {
    std::vector<double> out;
    if (!value.IsArray()) return out;
    out.reserve(value.Size());
    for (const auto& element : value.GetArray()) {
        if (!element.IsDouble()) return {};
        out.push_back(element.GetDouble());
    }
    return out;
}

std::vector<bool> JSONUtils::vectorBoolFromJSON(const rapidjson::Value& value) const {
    std::vector<bool> out;
    if (!value.IsArray()) return out;
    out.reserve(value.Size());
    for (const auto& element : value.GetArray()) {
        if (!element.IsBool()) return {};
        out.push_back(element.GetBool());
    }
    return out;
}

std::string JSONUtils::stringFromJSON(const rapidjson::Value& value) const {
    if (value.IsNull()) return std::string();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}
