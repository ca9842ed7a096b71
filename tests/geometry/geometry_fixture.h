// Shared helpers of the geometry tests: matrices and cells from their values (tests/support).
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "state/numbers.h"
#include "state/types.h"
#include "support/values.h"

namespace durnix::testing {

// Cells and matrices from their numbers, each value held as the stored one.
using test_support::cellOf;
using test_support::matrixOf;

}  // namespace durnix::testing
