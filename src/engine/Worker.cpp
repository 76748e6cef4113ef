#include "engine/Worker.h"

namespace engine {
namespace {
std::atomic<int> running{0};
}

int Worker::Running() {
    return running.load();
}
void Worker::Started() {
    running.fetch_add(1);
}
void Worker::Finished() {
    running.fetch_sub(1);
}

}  // namespace engine
