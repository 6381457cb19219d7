/*
 * Checks a single modifier row apart from the screen that lists such rows: which value it stores
 * for a new key, how it reads its type name, and how it turns a value into text. Rows write to the
 * shared gameplay settings map when they are made, so the tests build a row and then look the key
 * up there.
 */
#include "MenusFixture.h"

#include "Alphabet.h"
#include "GameplayOption.h"

namespace {
class GameplayOptionRow : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        start<FlxState>();
    }
    // Gives null for a key that is not in the map, so a row that stored nothing shows up as a
    // mismatch.
    static Dynamic entry(const std::string& key) {
        const DynMap& map = ClientPrefs::gameplaySettings.asMap();
        return map.exists(Dynamic(key)) ? map.get(Dynamic(key)) : Dynamic();
    }
};
}  // namespace

TEST_F(GameplayOptionRow, MissingKeysReceiveTheTypeDefaultAndPresentKeysStay) {
    struct Case {
        const char* type;
        // No list at all and an empty list are different cases; a string row takes its first
        // option, or an empty string if there is none.
        std::optional<std::vector<std::string>> options;
        Dynamic stored;
    };
    const Case cases[] = {
        {"bool", std::nullopt, Dynamic(false)},
        {"int", std::nullopt, Dynamic(0)},
        {"float", std::nullopt, Dynamic(0)},
        {"percent", std::nullopt, Dynamic(1)},
        {"string", std::vector<std::string>{"a", "b"}, Dynamic(std::string("a"))},
        {"string", std::vector<std::string>{}, Dynamic(std::string())},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A key already in the map keeps its value, so each case needs a key of its own.
        const std::string key = "probe" + std::to_string(n++);
        GameplayOption row("Probe", key, std::string(c.type), Dynamic(), c.options);
        EXPECT_EQ(entry(key), c.stored);
    }

    ClientPrefs::gameplaySettings.asMap().set(Dynamic("songspeed"), Dynamic(2.5));
    GameplayOption kept("Playback Rate", "songspeed", std::string("float"), Dynamic(1));
    // The stored 2.5 wins over the default of 1 given to the row.
    EXPECT_EQ(entry("songspeed"), Dynamic(2.5));
}

TEST_F(GameplayOptionRow, TypeNamesAreNormalisedWhenRead) {
    const std::pair<const char*, const char*> cases[] = {
        {"Integer", "int"}, {"FL", "float"}, {"str ", "string"}, {"toggle", "bool"}, {"percent", "percent"}};
    for (const auto& [given, normal] : cases) {
        SCOPED_TRACE(given);
        GameplayOption row("Probe", "probe_type", std::string("bool"));
        // Set past the constructor, so the name stays raw until get_type reads it and writes the
        // normal form back.
        row.type = given;
        EXPECT_EQ(row.get_type(), normal);
        EXPECT_EQ(row.type, normal);
    }
}

TEST_F(GameplayOptionRow, ValueTextFillsThePattern) {
    GameplayOption percent("Probe", "probe_percent", std::string("percent"));
    EXPECT_DOUBLE_EQ(percent.changeValue, 0.01);
    // Two decimals match the step of 0.01, so 0.35 is kept whole and shown as 35%.
    EXPECT_EQ(percent.decimals, 2);
    percent.setValue(Dynamic(0.35));
    EXPECT_EQ(percent.valueText(), "35%");

    GameplayOption rate("Probe", "probe_rate", std::string("float"), Dynamic(1));
    rate.displayFormat = "%vX";
    rate.setValue(Dynamic(1.5));
    EXPECT_EQ(rate.valueText(), "1.5X");
    rate.displayFormat = "%v of %d";
    rate.setValue(Dynamic(2));
    // %v stands for the current value, 2, and %d for the default given above, 1.
    EXPECT_EQ(rate.valueText(), "2 of 1");

    // Without a value text the row's text reads as none and writing it does nothing.
    EXPECT_FALSE(rate.get_text().has_value());
    rate.set_text("ignored");
    // Once a text object is attached, set_text replaces its "old" and get_text has something to
    // return.
    rate.setChild(std::make_shared<Alphabet>(0, 0, "old", true));
    rate.set_text("1X");
    EXPECT_EQ(rate.get_text().value_or(""), "1X");
}
