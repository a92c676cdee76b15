#pragma once
// A scratch folder made fresh for each test and made the current folder.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.hpp"

class ScratchDir : public ::testing::Test {
 protected:
  static void touch(const std::string& name, const std::string& bytes = "") { vorel::test::writeBytes(name, bytes); }
  vorel::test::TempCwd cwd_{"vorel_os"};
  const std::string dir_ = cwd_.dir().string();
};
