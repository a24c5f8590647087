// EXPECT_ERROR(statement, Type, message): the statement throws a Type whose what() is the
// message, or, given a matcher, matches it:
//
//     EXPECT_ERROR(doc.add_row(2), EDocumentError, "the document has no table 2 (it has 1)");
//     EXPECT_ERROR(csv.Open(), EDatabaseError, HasSubstr("line 3"));
//
// An exception of another type fails the test as any uncaught exception does.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

// The matchers a message is checked with, for the tests below namespace scribpak.
namespace scribpak {
using ::testing::AllOf;
using ::testing::HasSubstr;
}  // namespace scribpak

#define EXPECT_ERROR(statement, Type, message)                                       \
    do {                                                                             \
        try {                                                                        \
            statement;                                                               \
            ADD_FAILURE() << #statement " threw nothing; expected " #Type;           \
        } catch (const Type& scribpak_error_) {                                      \
            EXPECT_THAT(std::string(scribpak_error_.what()), message) << #statement; \
        }                                                                            \
    } while (false)
