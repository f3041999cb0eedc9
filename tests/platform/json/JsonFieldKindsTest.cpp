// Every kind of registered field: its written form, and reading it back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "JsonTestTypes.h"
#include "platform/json/Json.h"

using engine::FromJson;
using engine::FromJsonOverwrite;
using engine::ToJson;
using namespace json_test;

TEST(JsonFieldKinds, DefaultsWriteOneFormPerKind) {
    // Pins the whole text: a fixed member order, whole floats with a decimal (1.0), enums by name,
    // a nested record as an object, vectors and colours as arrays, and an empty reference as null.
    EXPECT_EQ(ToJson(Everything{}),
              R"({"level":1,"lives":3,"speed":1.5,"ratio":0.25,"title":"untitled","size":"Small",)"
              R"("spawn":[1.0,2.0,3.0],"facing":[0.0,0.0,0.0,1.0],"tint":[1.0,1.0,1.0,1.0],)"
              R"("boss":{"enemy":"walker","count":1,"delay":0.5,"size":"Medium"},)"
              R"("groups":[],"bonuses":[],"grid":[],"icon":null,"icons":[]})");
}

TEST(JsonFieldKinds, EveryKindReadsBackWhatWasWritten) {
    Everything e;
    e.level = -4;
    e.lives = 255;
    e.speed = 0.1f;
    // One third has no exact binary form, so it compares equal afterwards only if enough digits
    // are written.
    e.ratio = 1.0 / 3.0;
    // Mixes characters that need an escape, a control character (0x07) and multi-byte UTF-8;
    // losing or changing one byte would fail the comparison.
    e.title = "quote \" backslash \\ newline \n tab \t bell \x07 unicode \xc3\xa9\xe2\x82\xac";
    e.size = UnitSize::Universal;
    e.spawn = {-1.25f, 0, 1e-7f};
    e.facing = {0, 0.70710677f, 0, 0.70710677f};
    e.tint = {0.2f, 0.4f, 0.6f, 0.8f};
    e.boss = {};
    e.boss.enemy = "giant";
    e.boss.size = UnitSize::Big;
    e.groups.resize(2);
    e.groups[1].count = 7;
    e.bonuses = {1, -2, 3};
    // The empty inner list must come back as an empty list; if it were left out, {3} would move up
    // to index 1.
    e.grid = {{1, 2}, {}, {3}};

    const std::string text = ToJson(e);
    auto back = FromJson<Everything>(text);
    ASSERT_TRUE(back) << back.Reason();
    EXPECT_EQ(back->level, -4);
    EXPECT_EQ(back->lives, 255);
    EXPECT_EQ(back->speed, 0.1f);
    EXPECT_EQ(back->ratio, 1.0 / 3.0);
    EXPECT_EQ(back->title, e.title);
    EXPECT_EQ(back->size, UnitSize::Universal);
    EXPECT_EQ(back->spawn, e.spawn);
    EXPECT_EQ(back->facing.y, e.facing.y);
    EXPECT_EQ(back->facing.w, e.facing.w);
    EXPECT_EQ(back->tint.b, 0.6f);
    EXPECT_EQ(back->boss.enemy, "giant");
    EXPECT_EQ(back->boss.size, UnitSize::Big);
    ASSERT_EQ(back->groups.size(), 2u);
    EXPECT_EQ(back->groups[1].count, 7);
    EXPECT_EQ(back->bonuses, e.bonuses);
    EXPECT_EQ(back->grid, e.grid);
    // Writing the record again must give the same text, which also covers members not compared one
    // by one above.
    EXPECT_EQ(ToJson(*back), text);
}

TEST(JsonFieldKinds, FloatsAreWrittenInTheirShortestForm) {
    Everything e;
    e.speed = 0.1f;
    e.spawn = {3, 0.3f, -2.5e-6f};
    const std::string text = ToJson(e);
    // As a double, 0.1f is about 0.10000000149. Only the digits needed to get the same float back
    // may appear.
    EXPECT_NE(text.find(R"("speed":0.1,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("spawn":[3.0,0.3,-2.5e-06])"), std::string::npos) << text;
}

TEST(JsonFieldKinds, NotANumberIsWrittenAsNullAndReadBackAsTheDefault) {
    Everything e;
    // JSON has no form for NaN or infinity, so both become null. A null member then keeps its
    // default on reading, 1.5 and 0.25 here.
    e.speed = std::numeric_limits<float>::quiet_NaN();
    e.ratio = std::numeric_limits<double>::infinity();
    const std::string text = ToJson(e);
    EXPECT_NE(text.find(R"("speed":null,"ratio":null)"), std::string::npos) << text;
    auto back = FromJson<Everything>(text);
    ASSERT_TRUE(back) << back.Reason();
    EXPECT_EQ(back->speed, 1.5f);
    EXPECT_EQ(back->ratio, 0.25);
}

TEST(JsonFieldKinds, SixtyFourBitIntegerIsExactBothWays) {
    ServerTime t;
    t.currentFileTime = 133515072001234567;  // 2^53 is about 9.0e15: a double would round this
    EXPECT_EQ(ToJson(t), R"({"currentFileTime":133515072001234567})");
    // currentDateTime is not among the record's written members; it is passed over without an
    // error.
    auto back =
        FromJson<ServerTime>(R"({"currentFileTime":133515072001234567,"currentDateTime":"2024-01-01"})");
    ASSERT_TRUE(back) << back.Reason();
    EXPECT_EQ(back->currentFileTime, 133515072001234567);
    // A decimal point does not matter as long as the value is whole, so 4.0 reads as 4.
    auto whole = FromJson<ServerTime>(R"({"currentFileTime":4.0})");
    ASSERT_TRUE(whole) << whole.Reason();
    EXPECT_EQ(whole->currentFileTime, 4);
}

TEST(JsonFieldKinds, IntegersOutsideTheFieldsRangeAreRefused) {
    // lives holds 0 to 255. Both -1 and 256 are refused, not wrapped round to 255 and 0.
    EXPECT_FALSE(FromJson<Everything>(R"({"lives":-1})"));
    // This is 2^63, one above the largest signed 64-bit value. The smallest, -2^63, is accepted
    // further down.
    EXPECT_FALSE(FromJson<ServerTime>(R"({"currentFileTime":9223372036854775808})"));
    auto r = FromJson<Everything>(R"({"lives":256})");
    EXPECT_NE(r.Reason().find("member \"lives\": the integer 256 is out of range"), std::string::npos)
        << r.Reason();
    EXPECT_TRUE(FromJson<Everything>(R"({"lives":0})"));
    EXPECT_TRUE(FromJson<ServerTime>(R"({"currentFileTime":-9223372036854775808})"));
}

TEST(JsonFieldKinds, EnumsReadByNameOrNumber) {
    struct Case {
        const char* text;
        bool ok;
        UnitSize size;
    };
    // Names must match in case, so "big" fails. Numbers must be whole: 2 is Big and 3.0 is
    // Universal, but 1.5 fails. The size given for a failing case is only a filler and is not
    // compared.
    const Case cases[] = {
        {R"({"size":"Big"})", true, UnitSize::Big},     {R"({"size":2})", true, UnitSize::Big},
        {R"({"size":3.0})", true, UnitSize::Universal}, {R"({"size":"big"})", false, UnitSize::Small},
        {R"({"size":"Huge"})", false, UnitSize::Small}, {R"({"size":true})", false, UnitSize::Small},
        {R"({"size":1.5})", false, UnitSize::Small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = FromJson<Everything>(c.text);
        // Stops the test on a mismatch, since a failed result has no record for the check below to
        // read.
        ASSERT_EQ(static_cast<bool>(r), c.ok) << r.Reason();
        if (c.ok)
            EXPECT_EQ(r->size, c.size);
        else
            EXPECT_NE(r.Reason().find("member \"size\""), std::string::npos) << r.Reason();
    }
    Everything unnamed;
    unnamed.size = static_cast<UnitSize>(9);  // a value without a name is written as its number
    EXPECT_NE(ToJson(unnamed).find(R"("size":9,)"), std::string::npos);
    // Unlike an unknown name, an unknown number is accepted, so the value survives the round trip.
    auto back = FromJson<Everything>(ToJson(unnamed));
    ASSERT_TRUE(back) << back.Reason();
    EXPECT_EQ(back->size, static_cast<UnitSize>(9));
}

TEST(JsonFieldKinds, VectorsAndColoursReadAsArraysOrNamedMembers) {
    auto r = FromJson<Everything>(R"({"spawn":{"x":5,"z":-1},"tint":{"a":0.5},"facing":[0,1,0,0]})");
    ASSERT_TRUE(r) << r.Reason();
    EXPECT_EQ(r->spawn, (engine::Vec3{5, 2, -1}));  // y keeps its default
    EXPECT_EQ(r->tint.r, 1.0f);
    EXPECT_EQ(r->tint.a, 0.5f);
    EXPECT_EQ(r->facing.y, 1.0f);
    EXPECT_EQ(r->facing.w, 0.0f);

    // The array form needs exactly one number per component, so two or four values for spawn fail,
    // while the named form may leave members out. 1e39 is fine as a double but above the largest
    // float, about 3.4e38.
    for (const char* bad : {R"({"spawn":[1,2]})", R"({"spawn":[1,2,3,4]})", R"({"spawn":"1,2,3"})",
                            R"({"tint":[1,"x",1,1]})", R"({"spawn":{"x":"5"}})", R"({"spawn":[1e39,0,0]})"}) {
        SCOPED_TRACE(bad);
        auto b = FromJson<Everything>(bad);
        EXPECT_FALSE(b);
        EXPECT_FALSE(b.Reason().empty());
    }
}

TEST(JsonFieldKinds, ListsInTheTextReplaceTheWholeListWithFreshElements) {
    Everything e;
    // Three old elements against two in the text: merging by index would leave a third behind and
    // keep old values in the others.
    e.groups.resize(3);
    e.groups[0].enemy = "old";
    e.groups[0].count = 9;
    e.bonuses = {1, 2, 3};
    auto status =
        FromJsonOverwrite(R"({"groups":[{"count":2},{"enemy":"flyer","size":"Big"}],"bonuses":[]})", e);
    ASSERT_TRUE(status) << status.Reason();
    ASSERT_EQ(e.groups.size(), 2u);
    EXPECT_EQ(e.groups[0].enemy, "walker");  // the element's default, not the old element's value
    EXPECT_EQ(e.groups[0].count, 2);
    EXPECT_EQ(e.groups[0].delay, 0.5f);
    EXPECT_EQ(e.groups[1].enemy, "flyer");
    EXPECT_EQ(e.groups[1].size, UnitSize::Big);
    // An empty list in the text empties the member; it is not treated as if the member were
    // absent.
    EXPECT_TRUE(e.bonuses.empty());
}

TEST(JsonFieldKinds, BadValueDeepInsideNamesItsPath) {
    // The path joins member names and zero-based indexes, so the bad size in the second group is
    // reported as groups[1].size.
    auto r = FromJson<Everything>(R"({"groups":[{},{"size":"Tiny"}]})");
    EXPECT_FALSE(r);
    EXPECT_NE(r.Reason().find("member \"groups[1].size\": \"Tiny\" is not a value of UnitSize"),
              std::string::npos)
        << r.Reason();
    auto g = FromJson<Everything>(R"({"grid":[[1],[2,"x"]]})");
    EXPECT_NE(g.Reason().find("member \"grid[1][1]\": expected an integer, got string"), std::string::npos)
        << g.Reason();
    auto b = FromJson<Everything>(R"({"boss":[]})");
    EXPECT_NE(b.Reason().find("member \"boss\": expected an object, got array"), std::string::npos)
        << b.Reason();
}

TEST(JsonFieldKinds, ReferencesAreWrittenAsNullAndIgnoredWhenRead) {
    // Declared before e, so it outlives the references that e holds to it.
    PriceAsset target;
    Everything e;
    e.icon = &target;
    e.icons = {&target, nullptr};
    const std::string text = ToJson(e);
    EXPECT_NE(text.find(R"("icon":null,"icons":[null,null])"), std::string::npos) << text;

    // The string and the list of numbers given for references are passed over: the pointer and the
    // list's two entries stay. level shows that the rest of the text is still applied.
    auto status = FromJsonOverwrite(R"({"icon":"Assets/Other","icons":[1,2,3],"level":2})", e);
    ASSERT_TRUE(status) << status.Reason();
    EXPECT_EQ(e.icon.Get(), &target);
    EXPECT_EQ(e.icons.size(), 2u);
    EXPECT_EQ(e.level, 2);
}

TEST(JsonFieldKinds, DataAssetWritesItsBaseTypesFieldsFirstAndReadsIntoAnExistingAsset) {
    // price and upgrade come from the base type and stand ahead of label and range.
    TowerAsset tower;
    tower.price = 25;
    EXPECT_EQ(ToJson(tower), R"({"price":25,"upgrade":null,"label":"tower","range":4.0})");
    // Order does not matter on reading: range comes before price here. The label is not in the
    // text and keeps its value.
    auto status = FromJsonOverwrite(R"({"range":6.5,"price":30})", tower);
    ASSERT_TRUE(status) << status.Reason();
    EXPECT_EQ(tower.price, 30);
    EXPECT_EQ(tower.range, 6.5f);
    EXPECT_EQ(tower.label, "tower");
}

TEST(JsonFieldKinds, InvalidUtf8InAStringIsReplacedSoTheTextStaysReadable) {
    Everything e;
    // The literal is split because a hex escape takes in every hex digit that follows, so a b
    // straight after \xff would become part of the escape.
    e.title =
        "a\xff"
        "b";
    const std::string text = ToJson(e);
    // EF BF BD is U+FFFD, the replacement character, in UTF-8. It takes the place of the single
    // bad byte and leaves the letters around it alone.
    EXPECT_NE(text.find("\"title\":\"a\xef\xbf\xbd"
                        "b\""),
              std::string::npos)
        << text;
    auto back = FromJson<Everything>(text);
    ASSERT_TRUE(back) << back.Reason();
    // The original byte is gone for good: reading gives the replaced text, not the title that was
    // set.
    EXPECT_EQ(back->title,
              "a\xef\xbf\xbd"
              "b");
}
