// Unit figures that content may not carry: a negative price, a turret turning outside a full circle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game.h"
#include "engine/scene/ContentDatabase.h"
#include "engine/scene/ScriptRegistry.h"
#include "tests/engine/core/CoreTestSupport.h"

namespace {

// Writes the text as the template Gun in a new directory and returns what loading it reports. The
// scripts are registered before the load so that the types named in the text are known, and the
// directory lives until the load is over.
std::vector<eng::ContentError> Load(const std::string& unit) {
    eng::test::TempDir dir;
    eng::test::WriteText(dir.path() / "templates/units/Gun.json", unit);
    eng::ScriptRegistry scripts;
    RegisterGameScripts(scripts);
    eng::ContentDatabase content(scripts, dir.path());
    return content.LoadTemplates();
}

std::string Unit(const std::string& price, const std::string& maxRotationAngles) {
    return "{\n  \"scripts\": [ { \"type\": \"DotAuthoring\", \"countryOwner\": \"Usa\", \"health\": 100,\n"
           "    \"price\": " + price + " } ],\n"
           "  \"children\": [ { \"name\": \"Turret\", \"scripts\": [ { \"type\": \"TurretAuthoring\",\n"
           "    \"maxRotationAngles\": " + maxRotationAngles + " } ] } ]\n}";
}

TEST(AuthoringRanges, ANegativePriceOrATurnBeyondAFullCircleIsAContentErrorWithItsLine) {
    // The first two rows hold the limits themselves, which are allowed. A child is named by its
    // path below the unit, as in Gun/Turret.
    const struct {
        const char* price;
        const char* angles;
        int line;            // 0: no error
        const char* object;
        const char* field;
        const char* message;
    } cases[] = {
        {"0", "0", 0, "", "", ""},
        {"300", "360", 0, "", "", ""},
        {"-50", "360", 3, "Gun", "price", "expected 0 or more, got -50"},
        {"300", "360.5", 5, "Gun/Turret", "maxRotationAngles", "expected a number from 0 to 360, got 360.5"},
        {"300", "-1", 5, "Gun/Turret", "maxRotationAngles", "expected a number from 0 to 360, got -1"},
        // A value its type refuses is told so once, not also that it is out of range.
        {"-1.5", "360", 3, "Gun", "price", "expected an integer, got number -1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.price) + " / " + c.angles);
        const std::vector<eng::ContentError> errors = Load(Unit(c.price, c.angles));
        if (c.line == 0) {
            // The message is built only when the check fails, so front() is not reached on an
            // empty list.
            EXPECT_TRUE(errors.empty()) << errors.front().ToString();
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << errors.front().ToString() << (errors.size() > 1 ? "\n" + errors[1].ToString() : "");
        const eng::ContentError& e = errors.front();
        // Only the end of the path is known here, since the directory differs with each load.
        EXPECT_NE(e.file.find("units/Gun.json"), std::string::npos) << e.ToString();
        EXPECT_EQ(e.line, c.line) << e.ToString();
        EXPECT_EQ(e.object, c.object) << e.ToString();
        EXPECT_EQ(e.field, c.field) << e.ToString();
        EXPECT_NE(e.message.find(c.message), std::string::npos) << e.ToString();
    }
}

}  // namespace
