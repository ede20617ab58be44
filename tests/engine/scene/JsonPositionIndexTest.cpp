#include <gtest/gtest.h>

#include <string>

#include "engine/scene/JsonPositionIndex.h"

using namespace eng;

// The index is built for every content file before its errors are placed; no text may crash it.
// Values nested past the parser's limit are not indexed, and errors inside them point at the
// deepest value that is.
TEST(JsonPositionIndex, DeepTextIsScannedWithoutRecursionAndStillPlacesShallowValues) {
    const std::string deep = "{\n \"a\": [1,\n  " + std::string(300000, '[') + std::string(300000, ']') + "],\n \"b\": 2}";
    JsonPositionIndex index = JsonPositionIndex::Build(deep);
    EXPECT_EQ(index.Find("/a/1").line, 3);
    EXPECT_EQ(index.Find("/a/1").column, 3);
    EXPECT_EQ(index.Find("/b").line, 4);  // scanning went on past the deep value
    std::string deepPointer = "/a/1";
    for (int i = 0; i < 1000; ++i) deepPointer += "/0";
    const JsonPositionIndex::Position inside = index.Find(deepPointer);
    EXPECT_EQ(inside.line, 3);  // the deepest indexed ancestor, on the same line
    EXPECT_TRUE(index.DuplicateKeys().empty());
}

TEST(JsonPositionIndex, RepeatedKeysAreFoundAtTheirLastPosition) {
    JsonPositionIndex index = JsonPositionIndex::Build("{\"x\": {\"k\": 1},\n \"x\": {\"k\": 2}}");
    ASSERT_EQ(index.DuplicateKeys().size(), 1u);
    EXPECT_EQ(index.DuplicateKeys()[0].pointer, "/x");
    EXPECT_EQ(index.Find("/x/k").line, 2);
}
