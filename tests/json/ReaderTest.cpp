// Reading JSON text into Variant trees, and the named loaders behind it.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <string>

#include "json/JSONLoad.h"
#include "json/JSONUtils.h"
#include "support/LogCapture.h"

using kovrat::Variant;
using kovrat::VariantMap;
using kovrat::VariantVector;
using ktest::LogCapture;
using Lines = std::vector<std::string>;

namespace {

// Feeds JSON text to the shared JSONUtils object, and ready-parsed documents to the static
// JSONLoad functions, and compares what comes back. Wrong input does not throw here: it gives an
// empty or zero value and, in many cases, a log line with fixed wording. Most tests therefore
// check the log along with the value, silence included. The tables of cases pair an input with
// both, and a LogCapture made or cleared before a call keeps the lines of one case out of the
// next.
JSONUtils& json() {
    return *JSONUtils::gI();
}

// Goes to RapidJSON directly, so the loader tests do not depend on the parsing in JSONUtils. A
// text that does not parse marks the test as failed but does not stop it.
rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    EXPECT_FALSE(d.HasParseError()) << text;
    return d;
}

// Builds 81 cells in the same shape each time from a given seed, so a failure can be repeated.
// TYPE lies in 0 to 2 and NUM in 0 to 7.
VariantVector board(unsigned seed) {
    VariantVector cells;
    for (int i = 0; i < 81; ++i) {
        // The product may pass 32 bits; unsigned arithmetic wraps, where a signed seed would be
        // undefined behaviour.
        seed = seed * 1103515245u + 12345u;
        // Seed 1 becomes 1103527590: shifted by 16 it is 16838, and 16838 % 3 = 2 is the TYPE;
        // shifted by 8 it is 4310654, and % 8 gives NUM 6.
        cells.emplace_back(VariantMap{{"TYPE", Variant(static_cast<int>((seed >> 16) % 3))},
                                      {"NUM", Variant(static_cast<int>((seed >> 8) % 8))}});
    }
    return cells;
}

}  // namespace

TEST(JsonReader, TextsThatAreNotOneDocumentReadAsNone) {
    // Two of these, "[1] 2" and "{} {}", begin with a complete document and fail for what follows
    // it. "[1e999]" is well formed, but its number is out of range for a double.
    const std::string texts[] = {"",     "   ",     "[1] 2", "{'a':1}",   "{\"a\":1,}",
                                 "[",    "[1,]",    "nul",   "{\"a\"}",   "[\"a\nb\"]",
                                 "[01]", "[1e999]", "[.5]",  "[\"\\x\"]", "{} {}"};
    for (const std::string& text : texts) {
        LogCapture log;
        EXPECT_TRUE(json().valueFromString(text).isNull()) << text;
        // Exactly one line is expected, and it repeats the text whole, even the one with a raw
        // line break in it.
        EXPECT_EQ(log.lines(), Lines{"=======Cannot parse json string: " + text}) << text;
    }
}

// Strict JSON only: what looser parse modes would take (comments, trailing commas, NaN and
// Infinity, a byte-order mark, single quotes) is refused, so a text the game reads is one any
// JSON reader reads the same way.
TEST(JsonReader, RefusesWhatLooserParsingWouldTake) {
    const std::string texts[] = {
        "[1]// note", "/* note */[1]", "[1,/* note */2]", "[1,2,]", "[NaN]",
        "[Infinity]", "[-Infinity]",   "{\"a\":nan}",     "[inf]",  "\xEF\xBB\xBF[1]",
        "['a']",      "{a:1}",         "[0x10]",          "[+1]",
    };
    for (const std::string& text : texts) {
        LogCapture log;
        EXPECT_TRUE(json().valueFromString(text).isNull()) << text;
        EXPECT_EQ(log.lines(), Lines{"=======Cannot parse json string: " + text}) << text;
        rapidjson::Document d;
        // The plain parse has to be as strict as the reading into a tree, so both entry points are
        // tried on the same text.
        EXPECT_FALSE(json().parseJSONFromString(d, text)) << text;
    }
}

TEST(JsonReader, ScalarRootsReadAsNoneWithTheirTypeCode) {
    struct Case {
        const char* text;
        // The number RapidJSON gives the kind of the root: 1 for false, 2 for true, 5 for a string
        // and 6 for any number, be it whole, with a fraction or too big for an int.
        int type;
    } cases[] = {{"5", 6},     {"-1.5", 6},  {"true", 2},
                 {"false", 1}, {"\"x\"", 5}, {" 3000000000 ", 6}};
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_TRUE(json().valueFromString(c.text).isNull()) << c.text;
        EXPECT_EQ(log.lines(), Lines{"=======Unknown json type: " + std::to_string(c.type)});
    }
    // A null root gives the same null Variant as a failure, but it is a proper document and so
    // logs nothing. The log is what tells the two apart.
    LogCapture log;
    EXPECT_TRUE(json().valueFromString("null").isNull());
    EXPECT_TRUE(json().valueFromString(" \t\nnull\n").isNull());
    EXPECT_TRUE(log.lines().empty());
}

TEST(JsonReader, DocumentsToTrees) {
    // Whole numbers that fit an int become ints, up to 2147483647 and down to -2147483648. One
    // step further, as with 2147483648, they become doubles, and so does a number written with a
    // fraction or an exponent: 1.0 and 1e2.
    struct Case {
        // A std::string and not a char pointer, because one text holds a zero byte and needs its
        // length of 12 given. Reading stops at that byte, so the garbage after it does no harm. An
        // escaped zero inside a string or a name cuts that string in the same way: ab, zero, cd
        // reads as "ab".
        std::string text;
        // Nulls inside a document are dropped and not stored, so later elements move up: [1, null,
        // 2] gives two elements, and [[null]] gives a list that holds an empty list.
        Variant expected;
    } cases[] = {
        {"{}", Variant(VariantMap())},
        {"[]", Variant(VariantVector())},
        {" [ 1 , null , 2 ] ", Variant(VariantVector{Variant(1), Variant(2)})},
        {"{\"a\":null,\"b\":1}", Variant(VariantMap{{"b", Variant(1)}})},
        {"[-7, 1.0, 3000000000, 2147483648, -2147483648, 2147483647, -2147483649, 1e2]",
         Variant(VariantVector{Variant(-7), Variant(1.0), Variant(3e9), Variant(2147483648.0),
                               Variant(INT_MIN), Variant(INT_MAX), Variant(-2147483649.0),
                               Variant(100.0)})},
        {"[true,false,\"\",\"a\\\"b\\u00e9\"]",
         Variant(
             VariantVector{Variant(true), Variant(false), Variant(""), Variant("a\"b\xc3\xa9")})},
        {"[\"ab\\u0000cd\"]", Variant(VariantVector{Variant("ab")})},
        {"{\"ab\\u0000cd\":1}", Variant(VariantMap{{"ab", Variant(1)}})},
        {std::string("[1]\0 garbage", 12), Variant(VariantVector{Variant(1)})},
        {"[[],{},[[null]],{\"e\":{}}]",
         Variant(VariantVector{Variant(VariantVector()), Variant(VariantMap()),
                               Variant(VariantVector{Variant(VariantVector())}),
                               Variant(VariantMap{{"e", Variant(VariantMap())}})})},
        {"{\"o\":{\"l\":[1.5,{\"x\":\"y\"}]},\"t\":true}",
         Variant(VariantMap{
             {"o", Variant(VariantMap{
                       {"l", Variant(VariantVector{Variant(1.5),
                                                   Variant(VariantMap{{"x", Variant("y")}})})}})},
             {"t", Variant(true)}})},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(json().valueFromString(c.text), c.expected) << c.text;
        EXPECT_TRUE(log.lines().empty()) << c.text;
    }
}

// RapidJSON without full precision turns a mantissa that pushes past the largest double into
// infinity instead of refusing it; the writer then gives null, which reads back as nothing.
TEST(JsonReader, NumbersJustPastTheRangeReadAsInfinity) {
    const double inf = std::numeric_limits<double>::infinity();
    const Variant read = json().valueFromString("[1.7976938143623157e308,-1.8e308,1]");
    EXPECT_EQ(read, Variant(VariantVector{Variant(inf), Variant(-inf), Variant(1)}));
    EXPECT_EQ(json().JSONStringFromValue(read), "[null,null,1]");
    // The two nulls are dropped on the way back in, so a list of three comes back as a list of
    // one.
    EXPECT_EQ(json().valueFromString("[null,null,1]"), Variant(VariantVector{Variant(1)}));
}

// A repeated name is always read from its first member, with the loader the later member's kind
// picks, and the last store wins.
TEST(JsonReader, RepeatedNames) {
    // Take a:1 followed by a:"x". The second member is a string, so the string loader is called
    // for "a"; it finds the first member, the 1, logs an error and gives "", which replaces the 1.
    // With "7up" followed by 3 it is the int loader that reads "7up", and it gives 7.
    struct Case {
        std::string text;
        VariantMap expected;
        // A null first member gives "load a failed" when a dictionary is wanted and "load a error"
        // when an int is.
        Lines log;
    } cases[] = {
        {"{\"a\":1,\"a\":2}", {{"a", Variant(1)}}, {}},
        {"{\"a\":1,\"a\":\"x\"}", {{"a", Variant("")}}, {"load a error"}},
        {"{\"a\":\"7up\",\"a\":3}", {{"a", Variant(7)}}, {}},
        {"{\"a\":null,\"a\":1}", {{"a", Variant(0)}}, {"load a error"}},
        {"{\"a\":2.5,\"a\":true}", {{"a", Variant(false)}}, {"load a error"}},
        {"{\"a\":true,\"a\":0.5}", {{"a", Variant(0.0)}}, {"load a error"}},
        {"{\"a\":null,\"a\":{}}", {{"a", Variant(VariantMap())}}, {"load a failed"}},
        {"{\"a\":1,\"a\":{}}", {{"a", Variant(VariantMap())}}, {"load a error"}},
        {"{\"a\":1,\"a\":[2]}", {{"a", Variant(VariantVector())}}, {"load a error"}},
        {"{\"a\":[1],\"a\":[2]}", {{"a", Variant(VariantVector{Variant(1)})}}, {}},
        {"{\"k\\u0000x\":1,\"k\":\"s\"}", {{"k", Variant("")}}, {"load k error"}},
        {"{\"k\":1,\"k\\u0000x\":\"s\"}", {{"k", Variant("")}}, {"load k error"}},
        {"{\"ab\":1,\"a\":\"s\",\"abc\":2}",
         {{"ab", Variant(1)}, {"a", Variant("s")}, {"abc", Variant(2)}},
         {}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(json().valueFromString(c.text), Variant(c.expected)) << c.text;
        EXPECT_EQ(log.lines(), c.log) << c.text;
    }
}

TEST(JsonReader, RepeatedNamesInABigObject) {
    std::string text = "{";
    VariantMap expected;
    for (int i = 0; i < 40; ++i) {
        text += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        expected["m" + std::to_string(i)] = Variant(i);
    }
    // The loop leaves a comma after its last member, so these two can follow directly. The
    // repeated m7 is an int like the first one and reads as 7 again; the 8 does not show up, and
    // m5 alone changes.
    text += "\"m5\":\"x\",\"m7\":8}";
    expected["m5"] = Variant("");
    LogCapture log;
    EXPECT_EQ(json().valueFromString(text), Variant(expected));
    EXPECT_EQ(log.lines(), Lines{"load m5 error"});
}

TEST(JsonReader, NestingIsLimited) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    LogCapture log;
    // The limit itself must still be readable; one level more is refused below.
    Variant deepest = json().valueFromString(nested(JSONUtils::kMaxDepth));
    int depth = 0;
    for (const Variant* v = &deepest; v->getType() == Variant::Type::VECTOR; ++depth) {
        // The innermost list is empty, so the walk steps to the null value, which ends the loop.
        // For "[[]]" it visits the outer list and the inner one and counts 2.
        v = v->asVector().empty() ? &Variant::Null : &v->asVector()[0];
    }
    EXPECT_EQ(depth, JSONUtils::kMaxDepth);
    EXPECT_TRUE(log.lines().empty());

    // One level past the limit checks the boundary. The huge depth checks that the limit also
    // holds where unbounded recursion could run out of stack.
    for (int tooDeep : {JSONUtils::kMaxDepth + 1, 200000}) {
        log.clear();
        EXPECT_TRUE(json().valueFromString(nested(tooDeep)).isNull());
        ASSERT_EQ(log.lines().size(), 1u);
        // Compares the beginning alone, as the rest of the text may be very long.
        EXPECT_EQ(log.lines()[0].rfind("=======Cannot parse json string: [[[", 0), 0u);
    }
    log.clear();
    // Not valid JSON from the second character on, since a name has to follow an opening brace. It
    // must still give a null and a single line.
    EXPECT_TRUE(json().valueFromString(std::string(200000, '{')).isNull());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(JsonReader, WrittenTreesReadBack) {
    const VariantMap written{
        {"f", Variant(1.0f / 3.0f)},
        {"half", Variant(0.5f)},
        {"d", Variant(1.0 / 3.0)},
        {"hundred", Variant(100.0)},
        {"big", Variant(1e20)},
        {"i", Variant(-12)},
        {"s", Variant("quote \" back \\ slash\nline \x01 caf\xc3\xa9")},
        {"list",
         Variant(VariantVector{Variant(true), Variant(VariantMap()), Variant(VariantVector())})},
        {"key \"with\" quotes", Variant(false)},
    };
    // Floats come back as doubles of their seven written digits, whole doubles as ints.
    VariantMap expected = written;
    // One third as a float and 0.3333333 as a double are different numbers, so the expected tree
    // needs the value that was written out.
    expected["f"] = Variant(0.3333333);
    expected["half"] = Variant(0.5);
    // The number comes back without a fraction and fits an int. 1e20 is whole too, but lies beyond
    // the int range and stays a double, so its entry is left as it was.
    expected["hundred"] = Variant(100);
    EXPECT_EQ(json().valueFromString(json().JSONStringFromDictionary(written)), Variant(expected));

    for (unsigned seed : {1u, 2u, 77u}) {
        const VariantVector record = board(seed);
        // These records hold nothing but small ints, which survive the trip unchanged, so the
        // record is its own expected value.
        EXPECT_EQ(json().valueFromString(json().JSONStringFromArray(record)), Variant(record));
    }
}

TEST(JsonReader, ParseReportsSuccess) {
    rapidjson::Document d;
    EXPECT_TRUE(json().parseJSONFromString(d, "[1,2]"));
    EXPECT_TRUE(d.IsArray());
    // A scalar root counts as a success here, while valueFromString gives null for the same text.
    EXPECT_TRUE(json().parseJSONFromString(d, "7"));
    EXPECT_TRUE(d.IsNumber());
    EXPECT_FALSE(json().parseJSONFromString(d, "[1,2"));
    EXPECT_FALSE(json().parseJSONFromString(d, ""));
}

// ---- JSONLoad.

namespace {
// Values of each kind for the loaders to accept or refuse. The name "i" comes twice, 5 first and 6
// last, and the loaders are expected to find the 5.
const char kDocument[] =
    "{\"i\":5,\"f\":2.5,\"s\":\"42abc\",\"b\":true,\"n\":null,\"o\":{\"x\":1},\"a\":[1,2],"
    "\"big\":3000000000,\"neg\":\" -9\",\"i\":6}";
}

TEST(JsonLoad, Int) {
    const auto d = parsed(kDocument);
    struct Case {
        const char* name;
        int expected;
        // Zero alone does not say what happened. A missing name or a null is logged, while a value
        // of the wrong kind gives 0 in silence: 2.5 is not cut to 2, and 3000000000 does not fit
        // an int. Strings are read as far as they are numbers, so "42abc" gives 42 and " -9" gives
        // -9.
        bool logged;
    } cases[] = {{"i", 5, false}, {"f", 0, false},  {"s", 42, false}, {"neg", -9, false},
                 {"b", 0, false}, {"o", 0, false},  {"a", 0, false},  {"big", 0, false},
                 {"n", 0, true},  {"none", 0, true}};
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(JSONLoad::loadInt(d, c.name), c.expected) << c.name;
        EXPECT_EQ(log.lines(), c.logged ? Lines{std::string("load ") + c.name + " error"} : Lines{})
            << c.name;
    }
}

TEST(JsonLoad, FloatStringAndBool) {
    const auto d = parsed(kDocument);
    struct Case {
        const char* name;
        // Exact comparison works whether the loader passes through float or not: 5, 2.5 and 3e9
        // (5859375 * 512) fit a float exactly. Unlike loadInt, loadFloat does not read digits out
        // of a string, so "42abc" gives 0 and a log line.
        double number;
        std::string text;
        bool flag;
        // One flag for each loader, since a value that suits one of them is an error for the
        // others. A wrong kind is logged here, where loadInt would keep quiet about it.
        bool numberLogged, textLogged, flagLogged;
    } cases[] = {
        {"i", 5.0, "", false, false, true, true},   {"f", 2.5, "", false, false, true, true},
        {"big", 3e9, "", false, false, true, true}, {"s", 0.0, "42abc", false, true, false, true},
        {"b", 0.0, "", true, true, true, false},    {"n", 0.0, "", false, true, true, true},
        {"o", 0.0, "", false, true, true, true},    {"none", 0.0, "", false, true, true, true},
    };
    for (const Case& c : cases) {
        const Lines error{std::string("load ") + c.name + " error"};
        LogCapture log;
        EXPECT_EQ(JSONLoad::loadFloat(d, c.name), c.number) << c.name;
        EXPECT_EQ(log.lines(), c.numberLogged ? error : Lines{}) << c.name;
        // The capture goes on collecting, so without this the line of the number loader would
        // count against the string loader.
        log.clear();
        EXPECT_EQ(JSONLoad::loadString(d, c.name), c.text) << c.name;
        EXPECT_EQ(log.lines(), c.textLogged ? error : Lines{}) << c.name;
        log.clear();
        EXPECT_EQ(JSONLoad::loadBool(d, c.name), c.flag) << c.name;
        EXPECT_EQ(log.lines(), c.flagLogged ? error : Lines{}) << c.name;
    }
}

TEST(JsonLoad, ContainersByName) {
    const auto d = parsed(kDocument);
    struct Case {
        const char* name;
        VariantMap dictionary;
        // A null pointer means that no line is expected. The wording depends on the loader: for a
        // null value the dictionary loader says "failed" and the array loader says "error".
        const char* dictionaryLog;
        VariantVector array;
        const char* arrayLog;
    } cases[] = {
        {"o", {{"x", Variant(1)}}, nullptr, {}, "load o error"},
        {"a", {}, "load a error", {Variant(1), Variant(2)}, nullptr},
        {"n", {}, "load n failed", {}, "load n error"},
        {"i", {}, "load i error", {}, "load i error"},
        {"none", {}, "load none error", {}, "load none error"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(JSONLoad::loadDictionary(d, c.name), c.dictionary) << c.name;
        EXPECT_EQ(log.lines(), c.dictionaryLog ? Lines{c.dictionaryLog} : Lines{}) << c.name;
        log.clear();
        EXPECT_EQ(JSONLoad::loadArray(d, c.name), c.array) << c.name;
        EXPECT_EQ(log.lines(), c.arrayLog ? Lines{c.arrayLog} : Lines{}) << c.name;
    }
}

TEST(JsonLoad, WrongOuterValues) {
    const rapidjson::Value null;
    // The object inside has an "a", but the loaders look for a name in the outer value alone and
    // do not search the elements of a list.
    const auto list = parsed("[1,{\"a\":1}]");
    const auto object = parsed("{\"a\":1}");
    struct Case {
        const char* what;
        // The functions differ in parameters and results, so each case wraps its own call and
        // check.
        std::function<void()> call;
        Lines log;
    } cases[] = {
        {"dictionary of null",
         [&] { EXPECT_TRUE(JSONLoad::toDictionary(null).empty()); },
         {"load dictionary params null"}},
        {"dictionary of a list",
         [&] { EXPECT_TRUE(JSONLoad::toDictionary(list).empty()); },
         {"load dictionary error"}},
        {"array of an object",
         [&] { EXPECT_TRUE(JSONLoad::toArray(object).empty()); },
         {"get array failed"}},
        {"array of null",
         [&] { EXPECT_TRUE(JSONLoad::toArray(null).empty()); },
         {"get array failed"}},
        {"named dictionary in null",
         [&] { EXPECT_TRUE(JSONLoad::loadDictionary(null, "a").empty()); },
         {"load dictionary params null"}},
        {"named dictionary in a list",
         [&] { EXPECT_TRUE(JSONLoad::loadDictionary(list, "a").empty()); },
         {"load a error"}},
        {"int in a list", [&] { EXPECT_EQ(JSONLoad::loadInt(list, "a"), 0); }, {"load a error"}},
        {"text in null", [&] { EXPECT_EQ(JSONLoad::loadString(null, "a"), ""); }, {"load a error"}},
        {"ints in a list",
         [&] { EXPECT_TRUE(JSONLoad::loadArrayInt(list, "a").empty()); },
         {"load a error"}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // Has to run while the capture above is alive, or its lines would not be seen.
        c.call();
        EXPECT_EQ(log.lines(), c.log) << c.what;
    }
}

TEST(JsonLoad, TypedArraysSkipOtherKinds) {
    const auto d = parsed("{\"v\":[1,\"x\",3,2.5,true,null,3000000000,[],-4]}");
    // The index in a line is the place in the source list, not in the shorter result: -4 ends up
    // third but stands at 8 in the source.
    auto errorsAt = [](std::initializer_list<int> indices) {
        Lines lines;
        for (int i : indices) lines.push_back("Load v at " + std::to_string(i) + " error");
        return lines;
    };
    {
        LogCapture log;
        EXPECT_EQ(JSONLoad::loadArray_Int(d, "v"),
                  (VariantVector{Variant(1), Variant(3), Variant(-4)}));
        // The ints stand at 0, 2 and 8, and the other six places are logged. A number with a
        // fraction or beyond the int range is skipped, not rounded.
        EXPECT_EQ(log.lines(), errorsAt({1, 3, 4, 5, 6, 7}));
        log.clear();
        EXPECT_EQ(JSONLoad::loadArrayInt(d, "v"), (std::vector<int>{1, 3, -4}));
        EXPECT_EQ(log.lines(), errorsAt({1, 3, 4, 5, 6, 7}));
    }
    {
        LogCapture log;
        EXPECT_EQ(JSONLoad::loadArray_Float(d, "v"),
                  (VariantVector{Variant(1.0), Variant(3.0), Variant(2.5), Variant(-4.0)}));
        // Ints are taken as floats here, but 3000000000 at index 6 is skipped, although loadFloat
        // reads such a number by name.
        EXPECT_EQ(log.lines(), errorsAt({1, 4, 5, 6, 7}));
        log.clear();
        EXPECT_EQ(JSONLoad::loadArrayFloat(d, "v"), (std::vector<float>{1.0f, 3.0f, 2.5f, -4.0f}));
        EXPECT_EQ(log.lines(), errorsAt({1, 4, 5, 6, 7}));
    }
    {
        LogCapture log;
        EXPECT_EQ(JSONLoad::loadArray_String(d, "v"), (VariantVector{Variant("x")}));
        EXPECT_EQ(JSONLoad::loadArrayString(d, "v"), (std::vector<std::string>{"x"}));
        // Nine elements with one string among them leave eight lines per call, and the two calls
        // together make 16.
        EXPECT_EQ(log.lines().size(), 16u);
        log.clear();
        EXPECT_EQ(JSONLoad::loadArray_Bool(d, "v"), (VariantVector{Variant(true)}));
        EXPECT_EQ(JSONLoad::loadArrayBool(d, "v"), (std::vector<bool>{true}));
        EXPECT_EQ(log.lines().size(), 16u);
    }
    LogCapture log;
    EXPECT_TRUE(JSONLoad::loadArray_Int(d, "w").empty());
    EXPECT_TRUE(JSONLoad::loadArrayFloat(d, "w").empty());
    // An object under the name is treated like a missing name: one line without an index. The
    // temporary document lives until the end of the full expression, so it outlasts the call.
    EXPECT_TRUE(JSONLoad::loadArray_Bool(parsed("{\"w\":{}}"), "w").empty());
    EXPECT_EQ(log.lines(), (Lines{"load w error", "load w error", "load w error"}));
}

TEST(JsonUtilsVectors, AllOrNothing) {
    // One element of the wrong kind empties the whole result, where the typed loaders would skip
    // it. [1.5,2] gives no doubles because the 2 is written as an int, and [3000000000] suits none
    // of the three.
    struct Case {
        const char* text;
        std::vector<int> ints;
        std::vector<double> doubles;
        std::vector<bool> bools;
    } cases[] = {
        {"[1,2,3]", {1, 2, 3}, {}, {}},
        {"[1,\"x\",3]", {}, {}, {}},
        {"[1.5,2.0]", {}, {1.5, 2.0}, {}},
        {"[1.5,2]", {}, {}, {}},
        {"[true,false]", {}, {}, {true, false}},
        {"[true,1]", {}, {}, {}},
        {"[]", {}, {}, {}},
        {"{\"a\":1}", {}, {}, {}},
        {"[3000000000]", {}, {}, {}},
    };
    LogCapture log;
    for (const Case& c : cases) {
        const auto d = parsed(c.text);
        EXPECT_EQ(json().vectorIntFromJSON(d), c.ints) << c.text;
        EXPECT_EQ(json().vectorDoubleFromJSON(d), c.doubles) << c.text;
        EXPECT_EQ(json().vectorBoolFromJSON(d), c.bools) << c.text;
    }
    // A refusal is silent, so a caller cannot tell it from the result of "[]".
    EXPECT_TRUE(log.lines().empty());
}

TEST(JsonUtilsText, CompactTextOfAValue) {
    // A null at the top gives an empty text, while the null member "b" below is written out as
    // null.
    EXPECT_EQ(json().stringFromJSON(rapidjson::Value()), "");
    const auto d = parsed(" { \"a\" : [ 1 , 2.5 , \"x\\u0000y\" ] , \"b\" : null } ");
    // Spaces between the parts go, but null members and escaped zero characters stay, unlike in
    // the trees that valueFromString builds.
    EXPECT_EQ(json().stringFromJSON(d), "{\"a\":[1,2.5,\"x\\u0000y\"],\"b\":null}");
    EXPECT_EQ(json().stringFromJSON(d["a"]), "[1,2.5,\"x\\u0000y\"]");
}
