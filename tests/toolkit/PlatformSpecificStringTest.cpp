/*
 * Checks that a pair of texts resolves to the first one under Android and to the second under any
 * other platform tried. The tests switch platform through an engine-wide override, which would
 * outlast the test that set it, so the fixture's destructor clears it after each one.
 */
#include <gtest/gtest.h>

#include "toolkit/PlatformSpecificString.h"

using DorvanTools::PlatformSpecificString;
using engine::PlatformKind;

namespace {
class PlatformSpecificStringTest : public ::testing::Test {
protected:
    ~PlatformSpecificStringTest() override { engine::ClearPlatformOverride(); }
};
}  // namespace

TEST_F(PlatformSpecificStringTest, GivesTheAndroidTextOnAndroidAndTheIosTextEverywhereElse) {
    // Built once, before any override, so the loop also proves that the platform is looked up at
    // each call and not fixed at construction.
    const PlatformSpecificString id("android-unit", "ios-unit");
    struct Case {
        PlatformKind platform;
        const char* expected;
    };
    for (Case c : {Case{PlatformKind::Android, "android-unit"}, Case{PlatformKind::IOS, "ios-unit"},
                   Case{PlatformKind::Desktop, "ios-unit"}}) {
        SCOPED_TRACE(engine::ToString(c.platform));
        engine::OverridePlatform(c.platform);
        EXPECT_EQ(id.Value(), c.expected);
        EXPECT_EQ(id.ToString(), c.expected);
    }
}

TEST_F(PlatformSpecificStringTest, BothTextsAreAuthoredFields) {
    const engine::TypeInfo& type = PlatformSpecificString::StaticType();
    ASSERT_NE(type.FindField("androidString"), nullptr);
    ASSERT_NE(type.FindField("iosString"), nullptr);
    PlatformSpecificString loaded;
    // Each value is written through the registered field's address, so reading it back with
    // Value() shows that the type data points at the members Value() uses.
    type.FindField("androidString")->Type().SetString(type.FindField("androidString")->Address(&loaded), "a");
    type.FindField("iosString")->Type().SetString(type.FindField("iosString")->Address(&loaded), "i");
    engine::OverridePlatform(PlatformKind::Android);
    EXPECT_EQ(loaded.Value(), "a");
    engine::OverridePlatform(PlatformKind::IOS);
    EXPECT_EQ(loaded.Value(), "i");
}
