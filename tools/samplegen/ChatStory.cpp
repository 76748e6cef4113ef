// "Midnight Group Chat": the chat-story sample. Two chapters of a message
// thread with narration, both sides of the conversation and choices.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "Art.h"
#include "SampleStories.h"
#include "ScriptBuilder.h"
#include "ZipWriter.h"

namespace samplegen {

// Declared outside the unnamed namespace below; inside it the name would have internal linkage and
// could not refer to a definition in another source file.
void AddAudio(ZipWriter& zip, const std::map<std::string, std::string>& bgm,
              const std::map<std::string, std::string>& sounds);

namespace {

using nlohmann::json;

// These ids tie the parts together: they name the speaker of each line, key the role config and
// form the image folder names.
const std::string ME = "1110001";
const std::string IVY = "1110002";
const std::string BRAM = "1110003";

// Builds the lines in reading order. Both branches of the choice are added one after the other and
// meet again at a shared line.
ScriptBuilder ChapterOne() {
    ScriptBuilder s(40001);
    s.Scene("", "bgm_night");
    s.Add(INTRO, "", "Midnight Group Chat\nPart 1: Lights Out");
    s.Add(ASIDE, "", "11:58 pm. The power has gone out across the whole building.");
    s.Add(DIALOG, IVY, "Is anyone else's power out??");
    s.Add(DIALOG, BRAM, "Whole floor. Maybe the whole street.");
    // The sound id must be a key of the sounds map in WriteChatStory.
    s.Add(DIALOG, ME, "Mine too. I can hear someone on the stairs.", {{"sound_id", "snd_click"}});
    // Thoughts: the leading role's shows the marker; another role's is a plain line.
    s.Add(DIALOG, ME, "Nobody else on this floor should be awake.", {{"mind", "1"}});
    s.Add(DIALOG, IVY, "Please let it just be the caretaker.", {{"mind", "1"}});
    // The bracketed number is ME's id written out by hand, so changing ME means changing such
    // texts too.
    s.Add(DIALOG, IVY, "[1110001], don't go out there alone.", {{"toast", "Ivy is worried about you."}});
    // Must be taken before the lines below are added. Counting the next added line as 0, the
    // question is 0, the two replies are 1 and 2, and the line where they meet is 3. Adding or
    // removing a line in between means adjusting these offsets.
    const std::string after = s.PeekId(3);
    // Created before the question because the returned id goes into that line's select_id.
    int choice = s.Choice({{"0511", "Go and check the stairs.", s.PeekId(1), ""},
                           {"0512", "Stay in and lock the door.", s.PeekId(2), ""}});
    s.Add(ASIDE, "", "What do you do?", {{"select_id", choice}});
    // Both replies carry next_id to the meeting line, so the first does not run on into the
    // second. Its score 2 goes with the "2-" line below, and the other's score 1 with "-1".
    s.Add(DIALOG, ME, "I'm taking my torch. Back in five.", {{"score", 2}, {"next_id", after}});
    s.Add(DIALOG, ME, "Door's locked. I'm not moving.", {{"score", 1}, {"next_id", after}});
    // Only one of the pair shows, by the choice's score.
    s.Add(DIALOG, IVY, "Brave as ever. Tell us what you find.", {{"score_range", "2-"}});
    s.Add(DIALOG, IVY, "Good. Stay safe in there.", {{"score_range", "-1"}});
    s.Add(DIALOG, BRAM, "Wait. Did anyone else just get a message from an unknown number?");
    s.Add(ASIDE, "", "Your phone buzzes.", {{"sound_id", "snd_chime"}});
    return s;
}

// Same branching pattern as ChapterOne, but the choice hangs on the leading role's own line
// instead of a narrated question.
ScriptBuilder ChapterTwo() {
    ScriptBuilder s(50001);
    s.Scene("", "bgm_night");
    s.Add(INTRO, "", "Part 2: Unknown Number");
    s.Add(DIALOG, IVY, "It says: 'Look out of your window.'");
    s.Add(DIALOG, BRAM, "Nope. Absolutely not.");
    // Offset 3 is the "SURPRISE!" line: the line with the choice is 0 and the two outcomes are 1
    // and 2.
    const std::string after = s.PeekId(3);
    int choice = s.Choice({{"0611", "Look out of the window.", s.PeekId(1), ""},
                           {"0612", "Reply to the message.", s.PeekId(2), "12"}});
    s.Add(DIALOG, ME, "Fine. I'll do something.", {{"select_id", choice}});
    s.Add(ASIDE, "", "Across the street, every window lights up at once.", {{"next_id", after}});
    s.Add(DIALOG, ME, "Who is this? -- 'A neighbour. Happy birthday, [1110001].'", {{"next_id", after}});
    s.Add(DIALOG, IVY, "SURPRISE! Sorry about the fuse box.");
    s.Add(ASIDE, "", "The lights come back on. The end.");
    return s;
}

}  // namespace

// Collects scripts, configs, audio and images in one zip and writes it under packages. Returns
// false if that write fails, leaving out untouched.
bool WriteChatStory(const std::string& filesDir, int storyId, ChatStoryFiles& out, std::string* error) {
    // An existing folder is fine here; a real failure throws instead of going through error.
    std::filesystem::create_directories(filesDir + "/packages");
    ZipWriter zip;
    ScriptBuilder chapters[] = {ChapterOne(), ChapterTwo()};
    for (int i = 0; i < 2; ++i) {
        // File numbers start at 0, so the chapters become cp_chat_00 and cp_chat_01, each with a
        // cp_select file of the same number.
        zip.Add("data/cp_chat_0" + std::to_string(i) + ".json", chapters[i].ChatFile());
        zip.Add("data/cp_select_0" + std::to_string(i) + ".json", chapters[i].SelectFile());
    }
    // Lists of pairs that start with a string become JSON objects, so this is an object keyed by
    // role id. The body, cloth and hair values must match the image file names built from the Look
    // entries below.
    json roles = {
        {ME,
         {{"name", "Sam"},
          {"body", "b_01_1"},
          {"cloth", "casual_1"},
          {"hair", "short_1"},
          {"multiple_skin", "0"},
          {"gender", "female"}}},
        {IVY,
         {{"name", "Ivy"},
          {"body", "b_01_2"},
          {"cloth", "sweater_2"},
          {"hair", "long_2"},
          {"multiple_skin", "0"},
          {"gender", "female"}}},
        {BRAM,
         {{"name", "Bram"},
          {"body", "b_02_3"},
          {"cloth", "jacket_3"},
          {"hair", "short_3"},
          {"multiple_skin", "0"},
          {"gender", "male"}}},
    };
    zip.Add("config/story_cfg_role.json", roles.dump(1));
    // The key must match the name given to Scene in both chapters; the value is the audio file
    // name.
    std::map<std::string, std::string> bgm = {{"bgm_night", "night.wav"}};
    std::map<std::string, std::string> sounds = {{"snd_click", "click.wav"}, {"snd_chime", "chime.wav"}};
    zip.Add("config/bgm_config.json", json(bgm).dump(1));
    zip.Add("config/sound_config.json", json(sounds).dump(1));
    AddAudio(zip, bgm, sounds);
    struct Look {
        std::string id, skin, hair, cloth;
        int build;
    };
    // One skin number is the suffix of all four layers of a role. Build is zero-based while the
    // file name counts from 1: Bram's build 1 and skin 3 give b_02_3.png, as in his role entry.
    for (const Look& l : {Look{ME, "1", "short", "casual", 0}, Look{IVY, "2", "long", "sweater", 0},
                          Look{BRAM, "3", "short", "jacket", 1}}) {
        const std::string dir = "images/role/" + l.id + "/";
        zip.Add(dir + "body/b_0" + std::to_string(l.build + 1) + "_" + l.skin + ".png",
                Art::Body(l.skin, l.build));
        zip.Add(dir + "face/neutral_" + l.skin + ".png", Art::Face("neutral", l.skin));
        zip.Add(dir + "hair/" + l.hair + "_" + l.skin + ".png", Art::Hair(l.hair, l.skin));
        zip.Add(dir + "cloth/" + l.cloth + "_" + l.skin + ".png", Art::Cloth(l.cloth, l.skin));
    }
    const std::string name = "chat_" + std::to_string(storyId) + ".zip";
    if (!zip.Write(filesDir + "/packages/" + name, error)) return false;
    // Filled in only once the zip is written. The path mirrors its place under filesDir: story 7
    // gives /files/packages/chat_7.zip.
    out.resUrl = "/files/packages/" + name;
    out.latestChapter = 1;
    return true;
}

}  // namespace samplegen
