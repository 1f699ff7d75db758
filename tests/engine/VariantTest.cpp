// Conversions of the engine's tagged value.
#include <gtest/gtest.h>

#include <climits>

#include "engine/base/Variant.h"

using kovrat::Variant;
using kovrat::VariantMap;
using kovrat::VariantVector;

// Checks the conversions of Variant, its copying, moving and comparing, and the text-keyed map it
// can hold. Conversions are tables of a value and its expected reading, and reading a value as the
// wrong kind gives a default instead of an error. The map tests look at member order, lookup on
// both sides of the switch to an index, and independence of copies. The last ones move values,
// also out of the very container being assigned to.
TEST(Variant, TextConversionOfEveryKind) {
    struct Case {
        // The float and the double kind print differently: 1.5f gets seven decimals, while a third
        // as a double gets sixteen digits.
        Variant value;
        const char* text;
    } cases[] = {
        {Variant("abc"), "abc"},
        {Variant(-42), "-42"},
        {Variant(1.5f), "1.5000000"},
        {Variant(1.0 / 3.0), "0.3333333333333333"},
        {Variant(true), "true"},
        {Variant(false), "false"},
        {Variant(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.asString(), c.text);
}

TEST(Variant, IntegerConversionOfEveryKind) {
    struct Case {
        // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. Text is read past
        // leading blanks and a sign up to the first non-digit, so the -15 before xyz counts and
        // abc gives 0. Whatever does not fit an int, text or number, stops at INT_MAX or INT_MIN.
        Variant value;
        int expected;
    } cases[] = {
        {Variant(7), 7},
        {Variant(2.9f), 2},
        {Variant(-2.9), -2},
        {Variant(" \t-15xyz"), -15},
        {Variant("+8"), 8},
        {Variant("abc"), 0},
        {Variant(""), 0},
        {Variant("99999999999999999999"), INT_MAX},
        {Variant("-99999999999999999999"), INT_MIN},
        {Variant("-2147483648"), INT_MIN},
        {Variant(1e300), INT_MAX},
        {Variant(true), 1},
        {Variant(false), 0},
        {Variant(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.asInt(), c.expected) << c.value.asString();
}

TEST(Variant, MissingMapKeyReadsAsNone) {
    VariantMap m{{"TYPE", Variant(2)}};
    EXPECT_EQ(kovrat::valueForKey(m, "TYPE").asInt(), 2);
    // A missing key yields the none value, which then converts to 0 like any other none, so
    // callers can read optional members without a check.
    EXPECT_TRUE(kovrat::valueForKey(m, "NUM").isNull());
    EXPECT_EQ(kovrat::valueForKey(m, "NUM").asInt(), 0);
}

TEST(Variant, ContainersCopyDeeply) {
    VariantVector inner{Variant(1), Variant("x")};
    VariantMap m{{"list", Variant(inner)}};
    Variant a(m);
    Variant b = a;
    // These accessors return references into b, so the push changes b itself. Had the copy shared
    // its list, a would show three elements as well.
    b.asMap()["list"].asVector().push_back(Variant(3));
    EXPECT_EQ(a.asMap().at("list").asVector().size(), 2u);
    EXPECT_EQ(b.asMap().at("list").asVector().size(), 3u);
    EXPECT_NE(a, b);
}

TEST(Variant, WrongContainerKindReadsEmpty) {
    const Variant n(5);
    // A number asked for its members answers with an empty container and keeps its own kind, as
    // the type check below confirms.
    EXPECT_TRUE(n.asMap().empty());
    EXPECT_TRUE(n.asVector().empty());
    EXPECT_EQ(n.getType(), Variant::Type::INTEGER);
}

// ---- the text-keyed map ----

namespace {

// Collects the keys in iteration order, so comparing the result checks order as well as content.
std::vector<std::string> keysOf(const VariantMap& m) {
    std::vector<std::string> keys;
    for (const auto& member : m) keys.push_back(member.first);
    return keys;
}

// All keys share the prefix k, which is itself never stored and so serves as a near miss.
std::string key(int i) {
    return "k" + std::to_string(i);
}

}  // namespace

TEST(VariantMapTest, MembersKeepTheOrderOfTheirFirstStore) {
    VariantMap m;
    // Three ways to store, mixed on purpose: each appends a new key at the end, in the order c, a,
    // b.
    m["c"] = Variant(1);
    m.emplace("a", Variant(2));
    m.insert_or_assign("b", Variant(3));
    m["a"] = Variant(20);                              // replaces in place
    EXPECT_FALSE(m.emplace("b", Variant(99)).second);  // keeps the old value
    // False means that no member was added; the value is replaced all the same, so c reads 10
    // below and keeps its first place.
    EXPECT_FALSE(m.insert_or_assign("c", Variant(10)).second);
    EXPECT_EQ(keysOf(m), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(m.at("a").asInt(), 20);
    EXPECT_EQ(m.at("b").asInt(), 3);
    EXPECT_EQ(m.at("c").asInt(), 10);

    // The result is the number of members removed, so erasing the same key again gives 0 and does
    // no harm.
    EXPECT_EQ(m.erase("a"), 1u);
    EXPECT_EQ(m.erase("a"), 0u);
    EXPECT_EQ(keysOf(m), (std::vector<std::string>{"c", "b"}));
    // Unlike valueForKey, at() treats a missing key as an error.
    EXPECT_THROW(m.at("a"), std::out_of_range);

    // As with std::unordered_map, a repeated key in a list keeps its first value.
    const VariantMap listed{{"x", Variant(1)}, {"y", Variant(2)}, {"x", Variant(3)}};
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed.at("x").asInt(), 1);
}

TEST(VariantMapTest, KeysAreWholeTexts) {
    VariantMap m;
    // The explicit length keeps the zero byte and the b after it in the key. A comparison that
    // stopped at the zero byte would take this key for plain a.
    m[std::string("a\0b", 3)] = Variant(1);
    m["a"] = Variant(2);
    m["ab"] = Variant(3);
    m[""] = Variant(4);
    EXPECT_EQ(m.size(), 4u);
    EXPECT_EQ(m.at(std::string("a\0b", 3)).asInt(), 1);
    EXPECT_EQ(m.at("a").asInt(), 2);
    EXPECT_EQ(m.at("ab").asInt(), 3);
    EXPECT_EQ(m.at("").asInt(), 4);
    // The last letter of a stored key is not a key.
    EXPECT_EQ(m.count("b"), 0u);
}

// Small maps are searched member by member, bigger ones through their index: every operation must
// give the same answers on both sides of the change, and after members are erased.
TEST(VariantMapTest, LookupsHoldAtEverySize) {
    const int sizes[] = {1,
                         2,
                         static_cast<int>(VariantMap::kIndexedFrom) - 1,
                         static_cast<int>(VariantMap::kIndexedFrom),
                         static_cast<int>(VariantMap::kIndexedFrom) + 1,
                         100,
                         2000};
    for (const int n : sizes) {
        // Adds the size to every failure message, since the same checks run for all of them.
        SCOPED_TRACE(n);
        VariantMap m;
        // Each value equals its key's number, so a lookup that lands on the wrong member shows a
        // wrong value.
        for (int i = 0; i < n; ++i) m[key(i)] = Variant(i);
        ASSERT_EQ(m.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            ASSERT_NE(m.find(key(i)), m.end());
            EXPECT_EQ(m.find(key(i))->second.asInt(), i);
        }
        // The first number past the stored range, so it must be missing at every size.
        EXPECT_EQ(m.count(key(n)), 0u);
        EXPECT_EQ(m.count("k"), 0u);
        m[key(0)] = Variant(-1);
        EXPECT_EQ(m.size(), static_cast<size_t>(n));

        // Erase the even keys; the odd ones keep their order and stay reachable.
        for (int i = 0; i < n; i += 2) EXPECT_EQ(m.erase(key(i)), 1u);
        std::vector<std::string> expected;
        for (int i = 1; i < n; i += 2) expected.push_back(key(i));
        EXPECT_EQ(keysOf(m), expected);
        // The remainder is the expected count: 0 for the erased even keys, 1 for the odd ones.
        for (int i = 0; i < n; ++i) EXPECT_EQ(m.count(key(i)), static_cast<size_t>(i % 2)) << i;

        // A copy answers on its own; the original can change under it.
        VariantMap copy = m;
        // Stores the erased keys again after the copy was made. For 100 members the original is
        // back at 100 while the copy stays at 50.
        for (int i = 0; i < n; i += 2) m[key(i)] = Variant(i);
        EXPECT_EQ(m.size(), static_cast<size_t>(n));
        EXPECT_EQ(copy.size(), expected.size());
        for (int i = 1; i < n; i += 2) EXPECT_EQ(copy.at(key(i)).asInt(), i);
        // Key 0 is back in the original only.
        EXPECT_EQ(copy.count(key(0)), 0u);
    }
}

TEST(VariantMapTest, EqualityIgnoresOrder) {
    const VariantMap ab{{"a", Variant(1)}, {"b", Variant(2)}};
    // The members differ in order alone, and iteration order does not count for equality.
    EXPECT_EQ(ab, (VariantMap{{"b", Variant(2)}, {"a", Variant(1)}}));
    EXPECT_NE(ab, (VariantMap{{"a", Variant(1)}, {"b", Variant(3)}}));
    // Same size and same values, but one value sits under another key.
    EXPECT_NE(ab, (VariantMap{{"a", Variant(1)}, {"c", Variant(2)}}));
    // Every member here also occurs in ab with the same value, so only the size tells the two
    // apart.
    EXPECT_NE(ab, (VariantMap{{"a", Variant(1)}}));
    EXPECT_NE(ab, (VariantMap{{"a", Variant(1)}, {"b", Variant(2.0)}}));  // kinds differ
}

// Assigning a value one of its own elements: the element must be taken before the old contents go.
TEST(VariantMapTest, AValueCanBeReplacedByItsOwnElement) {
    const VariantMap inner{{"x", Variant("deep text that does not fit in place")}};
    {
        Variant v(VariantVector{Variant(inner), Variant(2)});
        // The source lives inside v, in the very vector this assignment replaces.
        v = v.asVector()[0];
        EXPECT_EQ(v, Variant(inner));
    }
    {
        Variant v(VariantVector{Variant(inner), Variant(2)});
        // The same through move assignment, where the element gives up its contents while its
        // vector still belongs to v.
        v = std::move(v.asVector()[0]);
        EXPECT_EQ(v, Variant(inner));
    }
    {
        VariantMap m{{"in", Variant(inner)}, {"other", Variant(1)}};
        // The same at map level: the nested map replaces the map that holds it, and the member
        // named other goes away.
        m = m.at("in").asMap();
        EXPECT_EQ(m, inner);
    }
    {
        VariantMap m{{"in", Variant(inner)}, {"other", Variant(1)}};
        // Uses operator[] because a move needs a reference that can be changed.
        m = std::move(m["in"].asMap());
        EXPECT_EQ(m, inner);
    }
}

TEST(Variant, MovingLeavesNone) {
    // A number, a text and the three container kinds, since each has different contents to hand
    // over.
    Variant values[] = {Variant(3), Variant("text"), Variant(VariantVector{Variant(1)}),
                        Variant(VariantMap{{"a", Variant(1)}}),
                        Variant(kovrat::VariantIntKeyMap{{1, Variant(2)}})};
    for (Variant& v : values) {
        // Copied before the move, as the only thing left to compare with afterwards.
        const Variant original = v;
        Variant moved(std::move(v));
        // A moved-from value is none, which is a firmer promise than the unspecified state the
        // standard containers generally leave.
        EXPECT_TRUE(v.isNull());
        EXPECT_EQ(moved, original);
        // The target already holds a map, so the move assignment has to drop old contents as well
        // as take new ones.
        Variant target(VariantMap{{"old", Variant(1)}});
        target = std::move(moved);
        EXPECT_TRUE(moved.isNull());
        EXPECT_EQ(target, original);
    }
}
