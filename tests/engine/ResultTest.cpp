// A result asked for the case it does not hold stops the program with a
// message naming the call, in every build, instead of handing on a value or
// an error that is not there.

#include "engine/Result.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

TEST(ResultTest, WrongCaseStopsWithItsCall)
{
    // The death tests start the program afresh rather than forking it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const engine::Result<std::string> failed = engine::Error{engine::Failure::DiskFull};
    const engine::Result<std::string> value = std::string("值");
    const engine::Result<> succeeded;
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"the value of a failure", [&] { (void)failed.Value(); }, "engine::Result::Value\\(\\) called on a failure"},
        {"a failure's value moved", [&] { (void)engine::Result<std::string>(failed).Value().size(); },
         "engine::Result::Value\\(\\) called on a failure"},
        {"a member of a failure's value", [&] { (void)failed->size(); }, "engine::Result::Value\\(\\) called on a failure"},
        {"the error of a value", [&] { (void)value.GetError(); }, "engine::Result::GetError\\(\\) called on a value"},
        {"the error of a success", [&] { (void)succeeded.GetError(); },
         "engine::Result::GetError\\(\\) called on a success"},
    };
    for (const Case& c : cases)
        EXPECT_DEATH(c.call(), c.message) << c.name;
    // The right case is handed out as before.
    EXPECT_EQ(value.Value(), "值");
    EXPECT_EQ(failed.GetError().failure, engine::Failure::DiskFull);
}

}  // namespace
