// The main of the test programs whose code opens tables by driver name: the
// drivers are there before the first test runs, as they are in the program
// before its entry runs.

#include <gtest/gtest.h>

#include "tests/support/table_drivers.hpp"

namespace {

class TableDrivers : public ::testing::Environment {
 public:
  void SetUp() override { vorel::test::registerTableDrivers(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new TableDrivers);  // owned by GoogleTest
  return RUN_ALL_TESTS();
}
