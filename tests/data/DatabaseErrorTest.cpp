/*
 * Checks that isConnectionLoss judges an error by its codes: the first two sets count as a lost
 * connection, and a unique-key violation and a lock conflict do not.
 */
#include "data/DatabaseError.h"

#include <gtest/gtest.h>

using vorlu::data::DatabaseError;
using vorlu::data::isConnectionLoss;

TEST(DatabaseErrors, ConnectionLossCodes)
{
    EXPECT_TRUE(isConnectionLoss(DatabaseError("x", {335544721, 335544726}, -902)));
    EXPECT_TRUE(isConnectionLoss(DatabaseError("x", {335544741}, -902)));
    EXPECT_FALSE(isConnectionLoss(DatabaseError("x", {335544665}, -803))) << "a unique-key violation";
    EXPECT_FALSE(isConnectionLoss(DatabaseError("x", {335544345}, -901))) << "a lock conflict";
}
