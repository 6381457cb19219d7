#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayState.h"
#include "core/ClassInfo.h"
#include "core/Type.h"

// The gameplay state's own names come first in declaration order, then its base classes'.
TEST(PlayStateByName, FieldListingKeepsTheDeclarationOrder) {
    const ClassInfo* cls = Type::resolveClass("PlayState");
    ASSERT_NE(cls, nullptr);
    const std::vector<std::string> fields = cls->instanceFields();
    ASSERT_GE(fields.size(), 189u);
    EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + 3),
              (std::vector<std::string>{"isCameraOnForcedPos", "boyfriendMap", "dadMap"}));
    EXPECT_EQ(std::vector<std::string>(fields.begin() + 186, fields.begin() + 189),
              (std::vector<std::string>{"ratingFC", "curLight", "curLightEvent"}));
    EXPECT_EQ(cls->parent(), Type::resolveClass("MusicBeatState"));
}
