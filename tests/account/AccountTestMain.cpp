// The account tests' own entry: the same binary also plays another device
// (or a device killed mid-upload) when the tests start it with a step to run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DeviceProcess.h"

int main(int argc, char** argv) {
    if (std::getenv("QM_ACCOUNT_DEVICE_STEP")) return accounttest::RunDeviceStepFromEnvironment();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
