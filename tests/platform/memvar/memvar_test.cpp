/*
 * Exercises memory variables by name, through the free functions and through PrivateFrame, whose
 * scope plays the part of one running routine. A name is looked up without regard to case, and a
 * private hides a public of the same name until its frame ends. The inner braces in the tests are
 * there to end a frame, so that the lines after them see what was released. Each test starts and
 * ends with a reset store.
 */
#include "platform/memvar/memvar.hpp"

#include <gtest/gtest.h>

#include "platform/error/error.hpp"

namespace vorel::platform {
namespace {

class MemvarTest : public ::testing::Test {
 protected:
  void SetUp() override { resetMemvars(); }
  void TearDown() override { resetMemvars(); }
};

// A routine that declares nothing and writes a private its caller made, the
// way the catalogue fills the caller's index list.
void fillCallersList() { memvarSet("w_array_com_os_indices", Value("filled")); }

// The value is handed out through the pointer because the private is gone once the frame ends on
// return.
void routineWithOwnPrivate(std::string* seenInside) {
  PrivateFrame frame;
  frame.declare("W_FI_", Value(7));
  *seenInside = std::to_string(memvarGet("w_fi_").asInt());
}

TEST_F(MemvarTest, PrivateIsSeenByCalleesAndReleasedWhenTheCreatorReturns) {
  {
    PrivateFrame caller;
    caller.declare("W_ARRAY_COM_OS_INDICES", Value());
    caller.declare("W_FI_", Value(1));
    // The callee opens no frame of its own, so its assignment must land in the caller's private
    // and not make a new one.
    fillCallersList();
    EXPECT_EQ(memvarGet("W_ARRAY_COM_OS_INDICES").asText(), "filled");

    // A nested routine's private of the same name hides the caller's only
    // while it runs.
    std::string inside;
    routineWithOwnPrivate(&inside);
    EXPECT_EQ(inside, "7");
    EXPECT_EQ(memvarGet("W_FI_").asInt(), 1);
  }
  EXPECT_FALSE(memvarExists("W_ARRAY_COM_OS_INDICES"));
  EXPECT_FALSE(memvarExists("w_fi_"));
}

TEST_F(MemvarTest, PublicStartsFalseAndKeepsItsValueWhenDeclaredAgain) {
  EXPECT_EQ(declarePublic("NCNN"), Value(false));
  memvarSet("ncnn", Value(3));
  // The second declaration finds the variable and must not set it back to false.
  declarePublic("Ncnn");
  EXPECT_EQ(memvarGet("NCNN").asInt(), 3);
}

TEST_F(MemvarTest, PrivateHidesPublicUntilReleased) {
  // declarePublic returns a reference to the stored value, so this assignment sets the variable
  // itself.
  declarePublic("VLINUXBD") = Value(true);
  {
    PrivateFrame f;
    f.declare("VLINUXBD", Value("private"));
    EXPECT_EQ(memvarGet("VLINUXBD").asText(), "private");
    // Declaring the public again while hidden keeps both as they are.
    declarePublic("VLINUXBD");
    EXPECT_EQ(memvarGet("VLINUXBD").asText(), "private");
  }
  // With the frame gone, the public shows again with the value it had before it was hidden.
  EXPECT_EQ(memvarGet("VLINUXBD"), Value(true));
}

TEST_F(MemvarTest, AssignmentToAnUndeclaredNameMakesAPrivateOfTheInnermostFrame) {
  {
    PrivateFrame f;
    memvarSet("WAAA", Value(1));
    EXPECT_EQ(memvarGet("waaa").asInt(), 1);
  }
  EXPECT_FALSE(memvarExists("WAAA"));
}

TEST_F(MemvarTest, DeclaringTwiceInOneFrameResetsInsteadOfStacking) {
  {
    PrivateFrame f;
    f.declare("X", Value(1));
    // Were the second declaration stacked on the first, the release at the end of the frame might
    // take off only one of them.
    f.declare("X", Value(2));
    EXPECT_EQ(memvarGet("X").asInt(), 2);
  }
  EXPECT_FALSE(memvarExists("X"));
}

TEST_F(MemvarTest, FramesReleaseOnErrorUnwinding) {
  try {
    PrivateFrame f;
    f.declare("TMP", Value(1));
    // Unwinding destroys the frame before the handler runs, which releases TMP.
    throw Error(gen::Arg, 0, "TEST", "boom");
  } catch (const Error&) {
  }
  EXPECT_FALSE(memvarExists("TMP"));
}

TEST_F(MemvarTest, UnknownVariableRaisesRetryableError) {
  try {
    memvarGet("WIIIAB1934");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.genCode, gen::NoVar);
    // The error allows a retry but no default value, and names the missing variable as its
    // operation.
    EXPECT_TRUE(e.canRetry);
    EXPECT_FALSE(e.canDefault);
    EXPECT_EQ(e.operation, "WIIIAB1934");
  }
}

}  // namespace
}  // namespace vorel::platform
