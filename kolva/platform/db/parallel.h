#pragma once
#include "kolva/platform/db/connection.h"
#include <functional>
#include <vector>

namespace kolva::db {

// How many pieces a long read is cut into for readAtOnce (1: this machine runs them one by one).
int readersAtOnce();

// Runs independent reads at the same time, each on a connection of its own opened with the
// settings of `main`, and returns when all have ended. A read must only read, and must leave
// its result whole (assign it at the end): it may run twice.
//
// The reads run on `main` itself, one after the other, inside a transaction on `main` (only it
// sees its own writes) and when there is one read. A read whose own connection cannot be
// opened, or that fails there, runs again on `main` after the others: errors then take the
// usual way (the error handler of `main`, thrown as DbError).
void readAtOnce(Connection& main, const std::vector<std::function<void(Connection&)>>& reads);

} // namespace kolva::db
