#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Singleton.h"

using namespace engine;

namespace {

std::vector<std::string> destroyed;

class First : public Singleton<First> {
public:
    ~First() { destroyed.push_back("First"); }
    int value = 0;
};

class Second : public Singleton<Second> {
public:
    ~Second() {
        destroyed.push_back("Second");
        First::Inst().value = 99;  // a destructor that touches another singleton
    }
};

TEST(SingletonTest, LazyOneInstanceResetNewestFirst) {
    SingletonRegistry::ResetAll();
    destroyed.clear();
    EXPECT_FALSE(First::HasInst());
    Second::Inst();
    First::Inst().value = 5;
    EXPECT_EQ(&First::Inst(), &First::Inst());
    SingletonRegistry::ResetAll();
    // First (newest) goes first; Second's destructor re-creates it, and the same reset removes that one too.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"First", "Second", "First"}));
    EXPECT_FALSE(First::HasInst());
    EXPECT_FALSE(Second::HasInst());
    EXPECT_EQ(First::Inst().value, 0) << "a fresh instance after reset";
    SingletonRegistry::ResetAll();
}

}  // namespace
