#include "engine/FrameCounter.h"

namespace engine {
namespace {
uint64_t current = 0;
}

uint64_t FrameCounter::Current() {
    return current;
}
void FrameCounter::Advance() {
    ++current;
}

}  // namespace engine
