/*
 * Checks that MaskedConnInfo hides passwords in both key=value and URI connection texts and leaves
 * the rest unchanged.
 */
#include "platform/db/pgconninfo.h"

#include <gtest/gtest.h>

namespace scribpak {
namespace {

TEST(MaskedConnInfo, MasksEveryPasswordInBothForms) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"host=db user=me password=s3cret", "host=db user=me password=********"},
        {"password = 's3 c\\'ret' dbname=x", "password = ******** dbname=x"},
        {"password=s3\\ cret sslpassword=k3y", "password=******** sslpassword=********"},
        {"host=db dbname=sales", "host=db dbname=sales"},
        {"postgresql://me:s3cret@db:5433/sales", "postgresql://me:********@db:5433/sales"},
        {"postgres://me@db/sales?password=s3cret&sslmode=require",
         "postgres://me@db/sales?password=********&sslmode=require"},
        {"postgresql://db/sales?application_name=a:b@c", "postgresql://db/sales?application_name=a:b@c"},
        {"postgresql://", "postgresql://"},
        {"", ""},
    };
    // The mask is eight asterisks whatever the password's length. Quoted and escaped values are
    // masked whole, while "a:b@c" in a URI's query is not mistaken for a user and password.
    for (const auto& c : cases) EXPECT_EQ(MaskedConnInfo(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace scribpak
