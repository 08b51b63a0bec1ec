#include "platform/runtime_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kestrova::platform {
namespace {

// What a library opened at run time tells its caller: the calls found, or
// why it cannot serve (not there, or without a call the program uses).
TEST(RuntimeLibrary, FindsCallsOrSaysWhyItCannotServe) {
  {
    RuntimeLibrary libc("libc.so.6", "the C library");
    std::size_t (*length)(const char*) = nullptr;
    libc.Find(length, "strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("kestrova"), 8u);
    EXPECT_EQ(libc.Problem(), "");
  }
  {
    RuntimeLibrary libc("libc.so.6", "the C library");
    void (*missing)() = nullptr;
    std::size_t (*length)(const char*) = nullptr;
    libc.Find(missing, "kestrova_no_such_call");
    libc.Find(length, "strlen");
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(length, nullptr);
    EXPECT_EQ(libc.Problem(), "the C library lacks calls this program uses");
  }
  {
    RuntimeLibrary absent("libkestrova-no-such-library.so.9", "the test library");
    void (*call)() = +[] {};
    absent.Find(call, "anything");
    EXPECT_EQ(call, nullptr);
    const std::string problem = absent.Problem();
    EXPECT_EQ(problem.rfind("the test library cannot be loaded: ", 0), 0u) << problem;
    EXPECT_NE(problem.find("libkestrova-no-such-library.so.9"), std::string::npos) << problem;
  }
}

}  // namespace
}  // namespace kestrova::platform
