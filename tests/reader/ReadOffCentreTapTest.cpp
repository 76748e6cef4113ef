// Taps anywhere on the reading area that is not a control walk on as a tap
// at the centre does, in every kind of box: corners, edges and the spots a
// user found dead. The cloakroom's hanger takes its own taps.
#include "ReaderTestSupport.h"
#include "gui/GRoot.h"
#include "story/CloakRoomMgr.h"

namespace {

using readertest::Chat;
using readertest::Json;

constexpr const char* LEAD = "1110001";
constexpr const char* MARA = "1110003";

// Corners and edges below the top bar's strip, and the spots of the report.
const gui::Vec2 POINTS[] = {{4, 124},   {746, 124},  {4, 1330},  {746, 1330}, {375, 1330}, {4, 667},
                            {746, 667}, {375, 124},  {200, 300}, {600, 950},  {100, 1200}, {375, 1050},
                            {375, 700}, {560, 1250}, {40, 1000}, {700, 1150}};
constexpr int RUN = static_cast<int>(std::size(POINTS));

std::string PathOf(gui::GObject* object) {
    std::string path;
    for (; object && object != &gui::GRoot::Inst(); object = object->Parent())
        path = "/" + object->Name() + path;
    return path.empty() ? "(nothing)" : path;
}

struct BoxKind {
    const char* name;
    int type;
    const char* role;
};

class ReadOffCentreTapTest : public readertest::ReaderTest, public testing::WithParamInterface<BoxKind> {};

INSTANTIATE_TEST_SUITE_P(Boxes, ReadOffCentreTapTest,
                         testing::Values(BoxKind{"intro", 0, ""}, BoxKind{"narration", 1, ""},
                                         BoxKind{"speech", 2, MARA}, BoxKind{"leadingSpeech", 2, LEAD},
                                         BoxKind{"call", 6, MARA}, BoxKind{"thread", 7, MARA}),
                         [](const testing::TestParamInfo<BoxKind>& info) {
                             return std::string(info.param.name);
                         });

TEST_P(ReadOffCentreTapTest, ATapOffTheCentreWalksOnLikeOneAtTheCentre) {
    const BoxKind& kind = GetParam();
    // One line to open the box, then one line per point; a call's or a thread's opening steps on by itself.
    const int first = kind.type == 6 || kind.type == 7 ? 1 : 0;
    Json chats = Json::object();
    for (int i = 0; i <= first + RUN; ++i) {
        Json extra = {{"content", "Line " + std::to_string(i) + "."}};
        if (*kind.role) extra["role_id"] = kind.role;
        chats[std::to_string(100 + i)] = Chat(kind.type, extra);
    }
    chats[std::to_string(100 + first + RUN + 1)] = Chat(1, {{"content", "The end."}});
    const Json roles = {{LEAD, {{"name", "Wren"}, {"body", "b_01_1"}}},
                        {MARA, {{"name", "Mara"}, {"body", "b_03_1"}}}};
    auto files = Chapter(0, chats);
    files["config/story_cfg_role.json"] = roles.dump();
    ReadMainControl* engine = Enter(storytest::MakeNovel(93), StoryDir("novel_93", files));
    ASSERT_TRUE(engine);
    for (int i = 0; i < RUN; ++i) {
        const std::string line = std::to_string(100 + first + i);
        ASSERT_TRUE(WaitDone(line)) << line;
        env.RunSeconds(1.5);  // typed out
        const gui::Vec2 p = POINTS[i];
        SCOPED_TRACE("tap at (" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ") on " +
                     PathOf(gui::GRoot::Inst().HitTestAt(p)));
        gui::GRoot::Inst().OnPointerDown(p);
        gui::GRoot::Inst().OnPointerUp(p);
        const std::string next = std::to_string(100 + first + i + 1);
        ASSERT_TRUE(WaitDone(next)) << "the tap walked on to " << next;
    }
}

}  // namespace
