// Conversions of the engine's tagged value.
#include <gtest/gtest.h>

#include <climits>

#include "engine/base/Variant.h"

using kovrat::Variant;
using kovrat::VariantMap;
using kovrat::VariantVector;

TEST(Variant, TextConversionOfEveryKind) {
    struct Case {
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
    EXPECT_TRUE(kovrat::valueForKey(m, "NUM").isNull());
    EXPECT_EQ(kovrat::valueForKey(m, "NUM").asInt(), 0);
}

TEST(Variant, ContainersCopyDeeply) {
    VariantVector inner{Variant(1), Variant("x")};
    VariantMap m{{"list", Variant(inner)}};
    Variant a(m);
    Variant b = a;
    b.asMap()["list"].asVector().push_back(Variant(3));
    EXPECT_EQ(a.asMap().at("list").asVector().size(), 2u);
    EXPECT_EQ(b.asMap().at("list").asVector().size(), 3u);
    EXPECT_NE(a, b);
}

TEST(Variant, WrongContainerKindReadsEmpty) {
    const Variant n(5);
    EXPECT_TRUE(n.asMap().empty());
    EXPECT_TRUE(n.asVector().empty());
    EXPECT_EQ(n.getType(), Variant::Type::INTEGER);
}
