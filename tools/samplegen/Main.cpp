// qm_samplegen --content DIR: writes the sample content for the development service.
#include <cstdio>
#include <cstring>
#include <string>

#include "SampleGenerator.h"

int main(int argc, char** argv) {
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--content") == 0 && i + 1 < argc) {
            dir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s --content DIR\n", argv[0]);
            return 2;
        }
    }
    if (dir.empty()) {
        std::fprintf(stderr, "usage: %s --content DIR\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!samplegen::GenerateSampleContent(dir, &error)) {
        std::fprintf(stderr, "samplegen: %s\n", error.c_str());
        return 1;
    }
    std::printf("samplegen: content written to %s\n", dir.c_str());
    return 0;
}
