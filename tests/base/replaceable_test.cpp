#include "base/replaceable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

int Twice(int value) {
    return 2 * value;
}

}  // namespace

TEST(Replaceable, AStandInHoldsForItsScopeAndNestedOnesGiveBackTheOuter) {
    Replaceable<int(int)> call(Twice);
    EXPECT_EQ(call(3), 6);
    {
        const auto outer = call.Replace([](int value) { return value + 100; });
        EXPECT_EQ(call(3), 103);
        {
            const auto inner = call.Replace([&](int value) { return -call.Real(value); });
            EXPECT_EQ(call(3), -6) << "the real call stays within reach";
        }
        EXPECT_EQ(call(3), 103);
    }
    EXPECT_EQ(call(3), 6);
}

TEST(Replaceable, TheRealCallIsBackWhenTheScopeIsLeftByAnException) {
    Replaceable<std::string(const std::string&)> call([](const std::string& text) { return text; });
    try {
        const auto standIn = call.Replace([](const std::string&) -> std::string { throw 1; });
        call("lost");
    } catch (int) {
    }
    EXPECT_EQ(call("kept"), "kept");
}

namespace {

// Ends the outer of two nested scopes first, which would put back Twice
// while the inner stand-in's scope still holds.
void EndOutOfOrder() {
    Replaceable<int(int)> call(Twice);
    // Optionals, because plain locals are destroyed in reverse order and could not end the outer
    // scope first.
    std::optional<decltype(call)::Scope> outer;
    std::optional<decltype(call)::Scope> inner;
    outer.emplace(call, [](int value) { return value + 100; });
    inner.emplace(call, [](int value) { return value + 200; });
    outer.reset();
}

}  // namespace

TEST(ReplaceableDeathTest, AScopeThatEndsBeforeALaterOneStopsTheProgram) {
    EXPECT_DEATH(EndOutOfOrder(), "ended before a later one");
}
