/*
 * Static initialisation registers a gtest environment that fills hab before any test's SetUp runs.
 */
#include "layer_env.h"

#include <gtest/gtest.h>

HAB hab;

namespace {

class Layer : public testing::Environment {
public:
  void SetUp() override { hab = WinInitialize(0); }
  void TearDown() override { WinTerminate(hab); }
};
const auto *layer = testing::AddGlobalTestEnvironment(new Layer);

} // namespace
