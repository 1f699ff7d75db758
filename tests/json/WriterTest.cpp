// The JSON writers: escaping, number texts, skipped kinds and the old parameter containers.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <thread>

#include "FuzzBodies.h"
#include "engine/base/ArrayObject.h"
#include "engine/base/BoxedValue.h"
#include "engine/base/Dictionary.h"
#include "json/ConvertString.h"
#include "json/JSONUtils.h"
#include "support/LogCapture.h"

using kovrat::Variant;
using kovrat::VariantIntKeyMap;
using kovrat::VariantMap;
using kovrat::VariantVector;
using ktest::LogCapture;

namespace {

// The line the writer logs for a value it cannot write, compared letter for letter.
const char kUnknown[] = "JSONUtils: unknown format type.";

// The reference text from the C library. The longest one asked for is "%f" of -DBL_MAX: a sign,
// 309 digits, the point and 6 decimals, 317 characters, so 512 bytes are enough.
std::string printed(const char* format, double value) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// Asks for the instance on each call and keeps no reference, because one test below destroys it
// and has it made again.
JSONUtils& json() {
    return *JSONUtils::gI();
}

}  // namespace

TEST(ConvertString, EscapesControlBytesQuoteAndBackslashOnly) {
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"plain / text", "plain / text"},
        {"\"", "\\u0022"},
        {"\\", "\\u005c"},
        {"\n\t\r", "\\u000a\\u0009\\u000d"},
        {std::string("a\0b", 3), "a\\u0000b"},
        {"\x1f\x20", "\\u001f "},
        {"!\"#", "!\\u0022#"},
        {"[\\]", "[\\u005c]"},
        {"\x7f\x80\xff", "\x7f\x80\xff"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"say \"hi\"\n", "say \\u0022hi\\u0022\\u000a"},
    };
    for (const Case& c : cases) EXPECT_EQ(convert_string(c.text), c.expected) << c.expected;
}

TEST(ConvertString, EveryByteIsEitherCopiedOrASixByteEscape) {
    for (int b = 0; b < 256; ++b) {
        const std::string out = convert_string(std::string(1, static_cast<char>(b)));
        // 32 control bytes, the quote and the backslash: 34 of the 256 bytes are escaped and the
        // other 222 are copied.
        const bool escaped = b <= 0x1F || b == '"' || b == '\\';
        if (escaped) {
            char expected[8];
            std::snprintf(expected, sizeof expected, "\\u%04x", b);
            EXPECT_EQ(out, expected) << b;
        } else {
            EXPECT_EQ(out, std::string(1, static_cast<char>(b))) << b;
        }
    }
}

TEST(JsonWriter, ScalarTexts) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Variant value;
        const char* expected;
    } cases[] = {
        {Variant(0), "0"},
        {Variant(9), "9"},
        {Variant(10), "10"},
        {Variant(-1), "-1"},
        {Variant(-2147483647 - 1), "-2147483648"},
        {Variant(2147483647), "2147483647"},
        {Variant(1.0f / 3.0f), "0.3333333"},
        {Variant(12345678.0f), "1.234568e+07"},
        {Variant(0.5f), "0.5"},
        {Variant(3.0f), "3"},
        {Variant(-0.0f), "-0"},
        {Variant(1.0 / 3.0), "0.3333333333333333"},
        {Variant(1e20), "1e+20"},
        {Variant(100.0), "100"},
        {Variant(1e-5), "1e-05"},
        {Variant(true), "true"},
        {Variant(false), "false"},
        {Variant("A\"B"), "\"A\\u0022B\""},
        {Variant(""), "\"\""},
        {Variant(inf), "null"},
        {Variant(-inf), "null"},
        {Variant(nan), "null"},
        {Variant(static_cast<float>(inf)), "null"},
        {Variant(static_cast<float>(nan)), "null"},
    };
    for (const Case& c : cases) {
        // Each value goes through an array and through a map, since both must write it alike. On
        // its own a scalar gives only an empty text.
        EXPECT_EQ(json().JSONStringFromArray({c.value}), std::string("[") + c.expected + "]");
        EXPECT_EQ(json().JSONStringFromDictionary({{"k", c.value}}),
                  std::string("{\"k\":") + c.expected + "}");
    }
}

// std::to_chars must give printf's text for every value, not only for the usual ones.
TEST(JsonWriter, NumbersMatchPrintfGeneralFormat) {
    // A fixed seed, so that a failing value turns up again on the next run.
    std::mt19937_64 rng(12345);
    std::vector<double> doubles = {0.0,  -0.0,    DBL_MIN, DBL_MAX,  DBL_TRUE_MIN, 1e15, 1e16,
                                   1e17, 9.5e15,  0.1,     123456.5, 1e-4,         1e-5, 99999995.0,
                                   0.5,  1.0 / 3, 2.0 / 3, -1e300,   4.35,         1e21};
    for (int i = 0; i < 100000; ++i) {
        // Random bits taken as a double reach every size of exponent, very small numbers included.
        // Some patterns are infinities or NaN; these are dropped because the writer gives null for
        // them, not printf's text.
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) doubles.push_back(d);
        // Random bits seldom give everyday decimals, so these are added: a whole number from
        // -1000000 to 999999 divided by a power of ten up to 10^11, such as 234567 / 1000 =
        // 234.567. The cast to a signed type comes before the subtraction, which would wrap around
        // in an unsigned one.
        doubles.push_back(static_cast<double>(static_cast<int64_t>(rng() % 2000000) - 1000000) /
                          std::pow(10.0, static_cast<int>(rng() % 12)));
    }
    for (double d : doubles) {
        // ASSERT stops at the first difference; a general fault would otherwise print one failure
        // for each of many thousand values.
        ASSERT_EQ(json().JSONStringFromArray({Variant(d)}), "[" + printed("%.16g", d) + "]") << d;
        const float f = static_cast<float>(d);
        // Large doubles become infinite as floats and would be written as null, so only their
        // double form is compared.
        if (std::isfinite(f)) {
            ASSERT_EQ(json().JSONStringFromArray({Variant(f)}),
                      "[" + printed("%.7g", static_cast<double>(f)) + "]")
                << f;
        }
    }
}

TEST(JsonWriter, EmptyAndNestedContainers) {
    VariantMap typed2{{"TYPE", Variant(2)}};
    // No map here has more than one member, so the expected texts do not depend on the order in
    // which a map keeps its keys.
    struct Case {
        Variant value;
        const char* expected;
    } cases[] = {
        {Variant(VariantMap()), "{}"},
        {Variant(VariantVector()), "[]"},
        {Variant(VariantVector{Variant(VariantVector{Variant(1), Variant(2)}),
                               Variant(VariantVector{Variant(3)})}),
         "[[1,2],[3]]"},
        {Variant(VariantVector{Variant(VariantMap{{"TYPE", Variant(2)}}),
                               Variant(VariantMap{{"NUM", Variant(0)}})}),
         "[{\"TYPE\":2},{\"NUM\":0}]"},
        {Variant(VariantVector{Variant(VariantMap()), Variant(VariantVector())}), "[{},[]]"},
        {Variant(
             VariantMap{{"m", Variant(VariantMap{{"v", Variant(VariantVector{Variant(true)})}})}}),
         "{\"m\":{\"v\":[true]}}"},
    };
    for (const Case& c : cases) EXPECT_EQ(json().JSONStringFromValue(c.value), c.expected);
}

TEST(JsonWriter, MapMembersInAnyOrder) {
    VariantMap map{{"name", Variant("A\"B")},
                   {"list", Variant(VariantVector{Variant(1), Variant(2.5), Variant(true)})},
                   {"empty", Variant(VariantMap())}};
    const std::string out = json().JSONStringFromDictionary(map);
    const std::string members[] = {"\"name\":\"A\\u0022B\"", "\"list\":[1,2.5,true]",
                                   "\"empty\":{}"};
    // Finding every member does not rule out extra text, so the length is checked as well: 17 + 19
    // + 10 for the members and 4 for braces and commas make 50.
    size_t total = 2 + 2;  // braces and two commas
    for (const std::string& m : members) {
        EXPECT_NE(out.find(m), std::string::npos) << m << " in " << out;
        total += m.size();
    }
    EXPECT_EQ(out.size(), total) << out;
    EXPECT_EQ(out.front(), '{');
    EXPECT_EQ(out.back(), '}');

    // The saved-board members, in whichever order the map keeps them.
    const std::string cell =
        json().JSONStringFromDictionary({{"TYPE", Variant(2)}, {"NUM", Variant(5)}});
    EXPECT_TRUE(cell == "{\"TYPE\":2,\"NUM\":5}" || cell == "{\"NUM\":5,\"TYPE\":2}") << cell;
}

// A key is cut at its first zero byte, although convert_string itself escapes such a byte and goes
// on. The length 4 is given explicitly because the literal would otherwise end at that byte too.
// An empty key is valid and is kept.
TEST(JsonWriter, KeysAreEscapedAndEndAtAZeroByte) {
    EXPECT_EQ(json().JSONStringFromDictionary({{"a\"b\\", Variant(1)}}),
              "{\"a\\u0022b\\u005c\":1}");
    EXPECT_EQ(json().JSONStringFromDictionary({{std::string("ke\0y", 4), Variant(1)}}),
              "{\"ke\":1}");
    EXPECT_EQ(json().JSONStringFromDictionary({{"", Variant(1)}}), "{\"\":1}");
}

TEST(JsonWriter, UnwritableKindsAreSkippedWithOneLineEach) {
    // The kind decides, not the number: this 7 is skipped as a byte, while the int 7 in the first
    // case is written.
    const Variant byte(static_cast<unsigned char>(7));
    const Variant intKeyMap(VariantIntKeyMap{{1, Variant(1)}});
    // logLines counts the values skipped. A container dropped because nothing in it could be
    // written adds no line of its own, while one that was empty from the start is kept, as "e" is
    // in the last case.
    struct Case {
        Variant value;
        const char* expected;
        size_t logLines;
    } cases[] = {
        {Variant(VariantVector{Variant(), Variant(7)}), "[7]", 1},
        {Variant(VariantMap{{"b", byte}}), "{}", 1},
        {Variant(VariantVector{byte, intKeyMap, Variant()}), "[]", 3},
        {Variant(VariantMap{{"b", byte}, {"i", Variant(1)}}), "{\"i\":1}", 1},
        // A nested container left with nothing to write is left out, key and all, so the text
        // still reads back; one left with nothing around it makes the parent empty too, and at
        // the top an empty container is written as one.
        {Variant(VariantVector{Variant(VariantVector{Variant()})}), "[]", 1},
        {Variant(VariantVector{Variant(VariantVector{Variant()}), Variant(1)}), "[1]", 1},
        {Variant(VariantVector{Variant(1), Variant(VariantMap{{"b", byte}})}), "[1]", 1},
        {Variant(VariantMap{{"k", Variant(VariantMap{{"b", byte}})}}), "{}", 1},
        {Variant(VariantMap{{"a", Variant(VariantVector{Variant()})}, {"z", Variant(1)}}),
         "{\"z\":1}", 1},
        {Variant(VariantMap{{"a", Variant(VariantMap{{"d", Variant(VariantVector{byte})}})},
                            {"e", Variant(VariantVector())}}),
         "{\"e\":[]}", 1},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the line counts do not add up.
        LogCapture log;
        EXPECT_EQ(json().JSONStringFromValue(c.value), c.expected);
        const auto lines = log.lines();
        EXPECT_EQ(lines.size(), c.logLines) << c.expected;
        for (const std::string& line : lines) EXPECT_EQ(line, kUnknown);
    }
}

// Whatever tree the writer is handed, kinds JSON has no form for included, its text reads back
// as the tree, apart from the documented losses (see kovrat_fuzz::expectedReadBack).
TEST(JsonWriter, EveryWrittenTreeReadsBack) {
    LogCapture quiet;  // every value left out logs a line
    std::mt19937 rng(20261224);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 20000; ++i) {
        // 0 to 159 bytes, so the tree made from no bytes at all is tried as well.
        bytes.resize(rng() % 160);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
        const char* failure = kovrat_fuzz::checkJsonWrite(bytes.data(), bytes.size());
        // The tree is rebuilt from the same bytes for the message, and only when the check has
        // failed.
        ASSERT_EQ(failure, nullptr)
            << failure << " for the tree written as "
            << json().JSONStringFromValue(
                   kovrat_fuzz::TreeFromBytes(bytes.data(), bytes.size()).root());
        // Without this the captured lines would pile up over 20000 rounds.
        quiet.clear();
    }
}

// Only a map or a list can stand at the top. Any other value gives an empty text and one log line,
// except a Variant without a value, which gives the empty text silently.
TEST(JsonWriter, ValueOfAScalarOrNone) {
    struct Case {
        Variant value;
        bool logged;
    } cases[] = {
        {Variant(), false},
        {Variant(5), true},
        {Variant("text"), true},
        {Variant(true), true},
        {Variant(static_cast<unsigned char>(1)), true},
        {Variant(VariantIntKeyMap{{1, Variant(2)}}), true},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(json().JSONStringFromValue(c.value), "");
        if (c.logged) {
            EXPECT_EQ(log.lines(), std::vector<std::string>{"JSONUtils: invalid json object."});
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST(JsonWriter, LogValue) {
    LogCapture log;
    // An empty map logs nothing at all, not even "Json={}".
    json().logValue({});
    EXPECT_TRUE(log.lines().empty());
    json().logValue({{"a", Variant(VariantVector{Variant(1), Variant("x")})}});
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Json={\"a\":[1,\"x\"]}"});
}

TEST(JsonWriter, SharedInstanceIsCreatedOnceAcrossThreads) {
    // Removes an instance left by earlier tests; otherwise the threads would only fetch it and
    // never compete to create it.
    JSONUtils::destroyInstance();
    std::atomic<bool> go{false};
    // Has its full size before any thread starts: each thread writes its own element, and the
    // vector must not move meanwhile.
    std::vector<JSONUtils*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // i is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            seen[i] = JSONUtils::gI();
        });
    }
    // Releases the waiting threads together. If each ran as soon as it was made, the first could
    // finish the creation before the others began.
    go = true;
    JSONUtils* mine = JSONUtils::gI();
    // The elements of seen may be read only after the joins, which make the threads' writes
    // visible here.
    for (auto& t : threads) t.join();
    for (JSONUtils* p : seen) EXPECT_EQ(p, mine);

    JSONUtils::destroyInstance();
    JSONUtils::destroyInstance();  // nothing left to delete
    // Not compared with the earlier pointer: the new object may be given the same address as the
    // deleted one.
    JSONUtils* fresh = JSONUtils::gI();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->JSONStringFromArray({Variant(1)}), "[1]");
    EXPECT_EQ(JSONUtils::gI(), fresh);
}

// ---- The old parameter containers.

namespace {

// Owns one reference to each object made in a test, so that nothing waits for a frame's pool.
template <typename T, typename... Args>
std::unique_ptr<T, void (*)(T*)> make(Args&&... args) {
    // A new object starts with one reference, and this pointer owns it. The deleter gives it back
    // with release and does not delete, since a container may still hold the object.
    return std::unique_ptr<T, void (*)(T*)>(new T(std::forward<Args>(args)...),
                                            [](T* p) { p->release(); });
}

// A counted object of a kind the writer does not know, used to reach its fallback branches.
class Unknown : public kovrat::Ref {};

}  // namespace

TEST(LegacyWriter, DictionaryInKeyOrderWithEveryKind) {
    auto inner = make<kovrat::Dictionary>();
    // The temporary gives up its reference at the end of the statement; from then on the
    // dictionary's own reference keeps the number alive.
    inner->setObject(make<kovrat::BoxedInteger>(1).get(), "x");
    auto list = make<kovrat::ArrayObject>();
    list->addObject(make<kovrat::BoxedInteger>(4).get());
    list->addObject(make<kovrat::BoxedText>("t").get());

    auto d = make<kovrat::Dictionary>();
    d->setObject(make<kovrat::BoxedFloat>(0.1f).get(), "f");
    d->setObject(make<kovrat::BoxedText>("say \"hi\"").get(), "s");
    d->setObject(make<kovrat::BoxedInteger>(-3).get(), "i");
    d->setObject(make<kovrat::BoxedDouble>(1e20).get(), "d");
    d->setObject(make<kovrat::BoxedBool>(true).get(), "b");
    d->setObject(list.get(), "a");
    d->setObject(inner.get(), "o");
    d->setObject(make<kovrat::BoxedBool>(false).get(), "q\"");
    d->setObject(make<kovrat::BoxedInteger>(9).get(), "i");  // replaces, keeps its place

    LogCapture log;
    // Members come out in the order in which their keys were first set. Floats and doubles have
    // six decimals and no exponent here, so 1e20 is written out in full, unlike in the Variant
    // writer.
    EXPECT_EQ(json().JSONStringFromParamsDictionary(d.get()),
              "{\"f\":0.100000,\"s\":\"say \\u0022hi\\u0022\",\"i\":9,"
              "\"d\":100000000000000000000.000000,\"b\":true,\"a\":[4,\"t\"],\"o\":{\"x\":1},"
              "\"q\\u0022\":false}");
    EXPECT_TRUE(log.lines().empty());
}

TEST(LegacyWriter, EmptyNullAndUnknown) {
    auto empty = make<kovrat::Dictionary>();
    auto emptyList = make<kovrat::ArrayObject>();
    auto unknown = make<Unknown>();
    LogCapture log;
    // Null and empty containers give an empty text, where the Variant writer gives {} or [] for an
    // empty one.
    EXPECT_EQ(json().JSONStringFromParamsDictionary(nullptr), "");
    EXPECT_EQ(json().JSONStringFromParamsArray(nullptr), "");
    EXPECT_EQ(json().JSONStringFromParamsDictionary(empty.get()), "");
    EXPECT_EQ(json().JSONStringFromParamsArray(emptyList.get()), "");
    EXPECT_TRUE(log.lines().empty());

    auto d = make<kovrat::Dictionary>();
    d->setObject(unknown.get(), "u");
    d->setObject(make<kovrat::BoxedInteger>(2).get(), "n");
    d->setObject(empty.get(), "e");
    // The empty dictionary writes nothing, so its member is left out rather than `"e":`.
    EXPECT_EQ(json().JSONStringFromParamsDictionary(d.get()), "{\"n\":2}");
    // Only the unknown object is logged; the empty dictionary is left out silently.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"don't know format"});

    // A container holding nothing but empty ones counts as empty itself, at the top and inside
    // another container.
    auto onlyEmpty = make<kovrat::Dictionary>();
    onlyEmpty->setObject(emptyList.get(), "l");
    EXPECT_EQ(json().JSONStringFromParamsDictionary(onlyEmpty.get()), "");
    auto list = make<kovrat::ArrayObject>();
    list->addObject(empty.get());
    list->addObject(make<kovrat::BoxedInteger>(1).get());
    list->addObject(onlyEmpty.get());
    // The two parts left out stand before and after the 1, so a comma written too early or too
    // late would show.
    EXPECT_EQ(json().JSONStringFromParamsArray(list.get()), "[1]");
}

TEST(LegacyWriter, ArrayStopsAtItsFirstEmptySlotAndSkipsNestedLists) {
    auto inner = make<kovrat::Dictionary>();
    inner->setObject(make<kovrat::BoxedText>("v").get(), "k");
    auto nested = make<kovrat::ArrayObject>();
    nested->addObject(make<kovrat::BoxedInteger>(1).get());
    auto unknown = make<Unknown>();

    auto a = make<kovrat::ArrayObject>();
    a->addObject(make<kovrat::BoxedText>("a\\b").get());
    a->addObject(make<kovrat::BoxedFloat>(2.5f).get());
    // A list directly inside a list is skipped with a log line, although the same list as a
    // dictionary member is written.
    a->addObject(nested.get());
    a->addObject(make<kovrat::BoxedInteger>(7).get());
    a->addObject(unknown.get());
    a->addObject(make<kovrat::BoxedDouble>(-0.25).get());
    a->addObject(make<kovrat::BoxedBool>(false).get());
    a->addObject(inner.get());
    // The empty slot ends the text: the 8 after it is not written, and no line is logged for it.
    a->addObject(nullptr);
    a->addObject(make<kovrat::BoxedInteger>(8).get());

    LogCapture log;
    EXPECT_EQ(json().JSONStringFromParamsArray(a.get()),
              "[\"a\\u005cb\",2.500000,7,-0.250000,false,{\"k\":\"v\"}]");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"dont know type", "dont know type"}));
}

TEST(LegacyWriter, NumbersMatchPrintfFixedFormat) {
    const double values[] = {0.0,     -0.0,  0.1,      1.0 / 3, 2.5e-7,    5e-7, 123456789.125,
                             DBL_MAX, 1e300, -DBL_MAX, DBL_MIN, 0.0000005, 1e15, 0.9999995};
    for (double v : values) {
        auto a = make<kovrat::ArrayObject>();
        a->addObject(make<kovrat::BoxedDouble>(v).get());
        a->addObject(make<kovrat::BoxedFloat>(static_cast<float>(v)).get());
        // DBL_MAX, -DBL_MAX and 1e300 are finite as doubles but not as floats, so in one array the
        // first number is printed in full and the second is null.
        const std::string floatText =
            std::isfinite(static_cast<float>(v))
                ? printed("%f", static_cast<double>(static_cast<float>(v)))
                : "null";
        EXPECT_EQ(json().JSONStringFromParamsArray(a.get()),
                  "[" + printed("%f", v) + "," + floatText + "]");
    }
    auto a = make<kovrat::ArrayObject>();
    a->addObject(make<kovrat::BoxedDouble>(std::numeric_limits<double>::infinity()).get());
    a->addObject(make<kovrat::BoxedFloat>(std::numeric_limits<float>::quiet_NaN()).get());
    EXPECT_EQ(json().JSONStringFromParamsArray(a.get()), "[null,null]");
}

TEST(LegacyContainers, ReferencesAreKeptAndGivenBack) {
    // The count of live objects is taken outside the block below, whose end releases all the
    // holders, so an object still alive at the last check was leaked.
    const long before = kovrat::Ref::liveCount();
    {
        auto value = make<kovrat::BoxedInteger>(1);
        auto d = make<kovrat::Dictionary>();
        d->setObject(value.get(), "a");
        d->setObject(value.get(), "b");
        // One reference held here and one for each of the two keys.
        EXPECT_EQ(value->getReferenceCount(), 3u);
        // Setting null removes the key and gives its reference back.
        d->setObject(nullptr, "a");
        EXPECT_EQ(d->allKeys(), std::vector<std::string>{"b"});
        EXPECT_EQ(value->getReferenceCount(), 2u);
        auto list = make<kovrat::ArrayObject>();
        list->addObject(value.get());
        list->addObject(nullptr);
        // A list, unlike the dictionary, keeps null as an element. As an index past the end gives
        // null too, only count tells the two apart.
        EXPECT_EQ(list->count(), 2u);
        EXPECT_EQ(list->objectAtIndex(1), nullptr);
        EXPECT_EQ(list->objectAtIndex(5), nullptr);
        // One held here, one for key "b" and one in the list.
        EXPECT_EQ(value->getReferenceCount(), 3u);
    }
    EXPECT_EQ(kovrat::Ref::liveCount(), before);
}
