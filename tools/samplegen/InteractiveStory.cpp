// "The Lantern Keeper": the interactive sample story. A prologue (chapter
// index 0) and chapters 1 and 2, named as the app counts them, that
// between them use every chat type, free, paid and timed choices (one timed
// choice with a paid and a free option), looks
// bought with diamonds or unlocked by an ad, a name for the leading role,
// score-gated chats, per-chat outfits, every weather effect, both camera
// distances, every vibration, music and sounds.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "Art.h"
#include "SampleStories.h"
#include "ScriptBuilder.h"
#include "Synth.h"
#include "ZipWriter.h"

namespace samplegen {

namespace {

using nlohmann::json;

const std::string LEAD = "1110001";
const std::string ORRIN = "1110002";
const std::string MARA = "1110003";
const std::string STRANGER = "1110004";

struct ChapterScript {
    std::string chats;
    std::string selects;
    std::set<std::string> scenes;
};

std::string Two(int n) {
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

ChapterScript ChapterOne() {
    ScriptBuilder s(10001);
    std::set<std::string> scenes = {"harbor_dusk"};
    s.Scene("harbor_dusk", "bgm_harbor");
    s.Add(INTRO, "", "The Lantern Keeper\nPrologue: Arrival");
    s.Add(ASIDE, "",
          "The ferry groans against the pier of Quillmoor Island. The lighthouse on the cliff is dark.",
          {{"scene_bg_around", 1}, {"sound_id", "snd_wave"}});

    int body = s.Choice({{"0011", "Fair skin, freckles from the sea wind.", "", "", "body", "b_01_1"},
                         {"0012", "Warm brown skin, a sailor's squint.", "", "", "body", "b_01_2"},
                         {"0013", "Deep brown skin, eyes like the night sea.", "", "0", "body", "b_01_3"}});
    s.Add(ROLE_PICK, LEAD, "Who steps off the ferry?", {{"select_id", body}});
    int hair = s.Choice({{"0021", "A practical bob.", "", "", "hair", "bob"},
                         {"0022", "Long hair, loose in the wind.", "", "0", "hair", "long"},
                         {"0023", "Wild curls.", "", "10", "hair", "curly"}});
    s.Add(ROLE_PICK, LEAD, "And your hair?", {{"select_id", hair}});
    int cloth = s.Choice({{"0031", "Travel clothes.", "", "", "cloth", "casual"},
                          {"0032", "A heavy wool coat.", "", "", "cloth", "coat"},
                          {"0033", "Grandmother's red gown.", "", "15", "cloth", "gown"}});
    s.Add(ROLE_PICK, LEAD, "What do you wear tonight?", {{"select_id", cloth}});
    // The picks above lead on by the list order: their options carry no next id of their own.
    // The name box proposes the line's content.
    s.Add(NAME_INPUT, LEAD, "Wren");
    s.Add(DIALOG, LEAD, "So this is where [1110001] starts again.", {{"face_id", "smile"}});
    s.Add(DIALOG, ORRIN, "You must be the new keeper, [1110001]. I'm Orrin, the harbour master.",
          {{"scene_bg_motion", 1}});
    s.Add(DIALOG, LEAD, "He looks like he hasn't slept in weeks.", {{"mind", "1"}, {"face_id", "sad"}});
    const std::string afterAsk = s.PeekId(3);
    int ask = s.Choice({{"0041", "Ask about the lighthouse.", s.PeekId(1), "", "", "", "snd_click"},
                        {"0042", "Ask about the weather.", s.PeekId(2), "", "", "", "snd_click"}});
    s.Add(DIALOG, LEAD, "What should I ask him first?", {{"select_id", ask}});
    s.Add(DIALOG, ORRIN, "The light has been dark for nine nights. Nobody will say why.",
          {{"score", "2"}, {"next_id", afterAsk}, {"face_id", "sad"}});
    s.Add(DIALOG, ORRIN, "Storms come here without warning. Like that one.",
          {{"score", 1}, {"next_id", afterAsk}, {"scene_effect", "2"}});
    s.Add(ASIDE, "", "Rain sweeps in from the sea and drums on the pier.",
          {{"scene_effect", 2}, {"shock_duration", 1}, {"sound_id", "snd_wind"}});

    // A phone call: the first line only names the caller.
    s.Add(PHONE, MARA, "Mara calling...");
    s.Add(PHONE, MARA, "[1110001]! Did you make it to the island?", {{"face_id", "smile"}});
    // Two lines of the leading role in a row, each with a choice: the second shows only its own options.
    int greet =
        s.Choice({{"0053", "Just about.", s.PeekId(1), ""}, {"0054", "Soaked, but here.", s.PeekId(1), ""}});
    s.Add(PHONE, LEAD, "Mara! The line keeps breaking up.", {{"select_id", greet}});
    const std::string afterCall = s.PeekId(3);
    int call = s.Choice({{"0051", "Safe and sound.", s.PeekId(1), ""},
                         {"0052", "Send her a photo of the storm.", s.PeekId(2), "10"}});
    s.Add(PHONE, LEAD, "Tell her how it is.", {{"select_id", call}});
    s.Add(PHONE, MARA, "Good. Call me tomorrow, promise?", {{"next_id", afterCall}});
    s.Add(PHONE, MARA, "That sky! Stay away from the cliff edge.",
          {{"next_id", afterCall}, {"face_id", "surprised"}});
    s.Add(ASIDE, "", "The line goes quiet.",
          {{"scene_effect", 0}, {"toast", "Mara will remember this call."}});
    s.Add(DIALOG, ORRIN, "Here are the keys. The lamp room is at the top of a hundred and twelve steps.",
          {{"scene_chat_distance", 1}, {"cloth_id", "raincoat"}, {"face_id", "neutral"}});
    s.Add(DIALOG, LEAD, "Then I'll light it tonight.", {{"scene_chat_distance", 0}});
    s.Add(ASIDE, "", "Above the village, the dark tower waits.", {{"scene_effect", 1}});
    return {s.ChatFile(), s.SelectFile(), scenes};
}

ChapterScript ChapterTwo() {
    ScriptBuilder s(20001);
    std::set<std::string> scenes = {"lighthouse_night", "lamp_room"};
    s.Scene("lighthouse_night", "bgm_night");
    s.Add(INTRO, "", "Chapter 1: The Dark Light", {{"scene_effect", 3}});
    s.Add(ASIDE, "", "Snow, in spring. The steps are slick with it.",
          {{"scene_effect", 3}, {"shock_duration", 2}, {"scene_bg_around", 1}});

    // A text-message thread: the first line names the other party.
    s.Add(MESSAGE, STRANGER, "Unknown number");
    s.Add(MESSAGE, STRANGER, "Don't light the lamp.");
    s.Add(MESSAGE, LEAD, "Who is this?");
    const std::string afterThread = s.PeekId(3);
    int reply = s.Choice(
        {{"0111", "Tell me who you are.", s.PeekId(1), ""}, {"0112", "Trace the number.", s.PeekId(2), "8"}});
    s.Add(MESSAGE, LEAD, "...", {{"select_id", reply}});
    s.Add(MESSAGE, STRANGER, "A friend of the last keeper.", {{"next_id", afterThread}});
    s.Add(MESSAGE, STRANGER, "You'll understand soon, [1110001].", {{"next_id", afterThread}});
    s.Add(ASIDE, "", "The screen goes dark in your hand.", {{"scene_effect", 0}});

    s.Scene("lamp_room", "bgm_night");
    const std::string afterStairs = s.PeekId(3);
    int hide = s.Choice(
        {{"0121", "Hide behind the lamp.", s.PeekId(1), ""}, {"0122", "Turn around.", s.PeekId(2), ""}});
    s.Add(DIALOG, LEAD, "The stairs creak behind you. Quick!",
          {{"select_id", hide}, {"limit_time_chat", "True"}, {"face_id", "surprised"}});
    s.Add(ASIDE, "", "You press yourself into the shadow of the great lamp.",
          {{"score", "3"}, {"next_id", afterStairs}});
    s.Add(ASIDE, "", "You spin round, fists raised.", {{"score", "1"}, {"next_id", afterStairs}});
    // Only one of the next two is walked: the first needs 4 points or more, the second 3 or fewer.
    s.Add(DIALOG, ORRIN, "You came prepared, [1110001]. Good.",
          {{"score_range", "4-"}, {"face_id", "smile"}});
    s.Add(DIALOG, ORRIN, "You shouldn't be up here alone.", {{"score_range", "-3"}, {"face_id", "angry"}});
    s.Add(DIALOG, LEAD, "Lightning splits the sky over the sea.",
          {{"scene_effect", 4}, {"shock_duration", 3}, {"sound_id", "snd_thunder"}});
    const std::string afterLamp = s.PeekId(3);
    int lamp =
        s.Choice({{"0131", "Light it with the old matches.", s.PeekId(1), "", "", "", "snd_click"},
                  {"0132", "Light it with the silver match.", s.PeekId(2), "12", "", "", "snd_chime"}});
    s.Add(ASIDE, "", "How will you light the lamp?", {{"select_id", lamp}, {"scene_effect", 4}});
    s.Add(ASIDE, "", "The wick catches. A plain yellow light.", {{"next_id", afterLamp}});
    s.Add(ASIDE, "", "The flame burns silver, and far out at sea something answers.",
          {{"score", 2}, {"next_id", afterLamp}, {"sound_id", "snd_chime"}});
    // The next chapter is the locked one.
    s.Add(ASIDE, "", "For the first time in nine nights, the light turns.",
          {{"scene_effect", 0}, {"payToast", "Chapter 2 needs a ticket."}});
    return {s.ChatFile(), s.SelectFile(), scenes};
}

ChapterScript ChapterThree() {
    ScriptBuilder s(30001);
    std::set<std::string> scenes = {"harbor_morning", "village_street"};
    s.Scene("harbor_morning", "bgm_morning");
    s.Add(INTRO, "", "Chapter 2: Morning Tide", {{"scene_effect", 1}});
    s.Add(DIALOG, MARA, "I took the first ferry! Don't look at me like that.",
          {{"cloth_id", "travel_coat_2"}, {"face_id", "smile"}, {"sound_id", "snd_wave"}});
    s.Add(DIALOG, LEAD, "Mara! You shouldn't have come.", {{"face_id", "surprised"}, {"scene_bg_motion", 1}});
    s.Add(DIALOG, MARA, "Someone has to keep an eye on you, [1110001].", {{"cloth_id", "travel_coat_2"}});
    s.Add(DIALOG, ORRIN, "The whole village saw the light last night.", {{"scene_chat_distance", 1}});
    s.Add(DIALOG, LEAD, "Whoever sent those messages saw it too.",
          {{"mind", "1"}, {"scene_chat_distance", 0}, {"face_id", "angry"}});
    s.Scene("village_street", "bgm_morning");
    s.Add(ASIDE, "", "By evening the street is full of lanterns.",
          {{"scene_effect", 0}, {"scene_bg_around", 1}});
    s.Add(DIALOG, ORRIN, "The last keeper would have been proud.",
          {{"score_range", "5-"}, {"face_id", "smile"}});
    s.Add(DIALOG, ORRIN, "Get some sleep. The light needs you tomorrow too.", {{"score_range", "-4"}});
    // A timed choice with a paid and a free option: left alone, the free one is taken at 3 s.
    const std::string afterBoat = s.PeekId(3);
    int boat = s.Choice({{"0141", "Wave the boat in.", s.PeekId(1), "", "", "", "snd_click"},
                         {"0142", "Light a silver lantern for it.", s.PeekId(2), "15", "", "", "snd_chime"}});
    s.Add(ASIDE, "", "A lantern boat drifts past the pier. Quick, before it is gone!",
          {{"select_id", boat}, {"limit_time_chat", "True"}});
    s.Add(ASIDE, "", "The boat turns toward the harbour, its lantern bobbing.", {{"next_id", afterBoat}});
    s.Add(ASIDE, "", "Silver answers silver, and the boat glides home.",
          {{"score", 1}, {"next_id", afterBoat}, {"sound_id", "snd_chime"}});
    s.Add(ASIDE, "", "The End... for now.", {{"toast", "Thanks for reading the sample story."}});
    return {s.ChatFile(), s.SelectFile(), scenes};
}

void AddRoleImages(ZipWriter& zip, const std::string& roleId, const std::vector<std::string>& bodies,
                   int build, const std::vector<std::string>& skins, const std::vector<std::string>& hairs,
                   const std::vector<std::string>& cloths, bool fallbacks) {
    static const std::vector<std::string> faces = {"neutral", "smile", "sad", "angry", "surprised"};
    const std::string dir = "images/role/" + roleId + "/";
    for (const std::string& b : bodies) {
        std::string skin = b.substr(b.rfind('_') + 1);
        zip.Add(dir + "body/" + b + ".png", Art::Body(skin, build));
    }
    for (const std::string& skin : skins) {
        for (const std::string& f : faces)
            zip.Add(dir + "face/" + f + "_" + skin + ".png", Art::Face(f, skin));
        for (const std::string& h : hairs)
            zip.Add(dir + "hair/" + h + "_" + skin + ".png", Art::Hair(h, skin));
        for (const std::string& c : cloths)
            zip.Add(dir + "cloth/" + c + "_" + skin + ".png", Art::Cloth(c, skin));
        if (fallbacks) {
            // Before the reader has picked a hair or an outfit its path is "_" + skin: show the defaults
            // there.
            zip.Add(dir + "hair/_" + skin + ".png", Art::Hair(hairs.front(), skin));
            zip.Add(dir + "cloth/_" + skin + ".png", Art::Cloth(cloths.front(), skin));
        }
    }
}

}  // namespace

void AddAudio(ZipWriter& zip, const std::map<std::string, std::string>& bgm,
              const std::map<std::string, std::string>& sounds);

bool WriteInteractiveStory(const std::string& filesDir, int storyId, InteractiveStoryFiles& out,
                           std::string* error) {
    namespace fs = std::filesystem;
    const std::string packages = filesDir + "/packages";
    fs::create_directories(packages);
    const std::string prefix = "story_" + std::to_string(storyId);

    ZipWriter config;
    json roles = {
        {LEAD,
         {{"name", "Wren"},
          {"body", "b_01_1"},
          {"cloth", "casual"},
          {"hair", "bob"},
          {"multiple_skin", "1"},
          {"gender", "female"}}},
        {ORRIN,
         {{"name", "Orrin"},
          {"body", "b_02_1"},
          {"cloth", "jacket_1"},
          {"hair", "grey_1"},
          {"multiple_skin", "0"},
          {"gender", "male"}}},
        {MARA,
         {{"name", "Mara"},
          {"body", "b_01_2"},
          {"cloth", "sweater_2"},
          {"hair", "curly_2"},
          {"multiple_skin", "0"},
          {"gender", "female"}}},
        {STRANGER,
         {{"name", "Unknown"},
          {"body", "b_02_3"},
          {"cloth", "coat_3"},
          {"hair", "spiky_3"},
          {"multiple_skin", "0"},
          {"gender", "male"}}},
    };
    config.Add("config/story_cfg_role.json", roles.dump(1));
    // Wardrobe offers per chapter: free, unlocked by an ad ("0") and for diamonds; one offer for
    // another role shows that only the leading role's are read.
    json cloak = {
        {"0", json::array({{{"role_id", LEAD},
                            {"price", ""},
                            {"goodstype", "hair"},
                            {"goodsid", "braid"},
                            {"option_id", "cloak_braid"}},
                           {{"role_id", LEAD},
                            {"price", "0"},
                            {"goodstype", "cloth"},
                            {"goodsid", "uniform"},
                            {"option_id", "cloak_uniform"}},
                           {{"role_id", ORRIN},
                            {"price", ""},
                            {"goodstype", "cloth"},
                            {"goodsid", "coat"},
                            {"option_id", "cloak_orrin"}}})},
        {"1", json::array({{{"role_id", LEAD},
                            {"price", "10"},
                            {"goodstype", "cloth"},
                            {"goodsid", "gown"},
                            {"option_id", "cloak_gown"}},
                           {{"role_id", LEAD},
                            {"price", "12"},
                            {"goodstype", "hair"},
                            {"goodsid", "long"},
                            {"option_id", "cloak_long"}}})},
        {"2", json::array({{{"role_id", LEAD},
                            {"price", "0"},
                            {"goodstype", "hair"},
                            {"goodsid", "curly"},
                            {"option_id", "cloak_curly"}},
                           {{"role_id", LEAD},
                            {"price", "15"},
                            {"goodstype", "cloth"},
                            {"goodsid", "coat"},
                            {"option_id", "cloak_coat"}}})},
    };
    config.Add("config/cloakroom_config.json", cloak.dump(1));
    std::map<std::string, std::string> bgm = {
        {"bgm_harbor", "harbor.wav"}, {"bgm_night", "night.wav"}, {"bgm_morning", "morning.wav"}};
    std::map<std::string, std::string> sounds = {{"snd_wave", "wave.wav"},
                                                 {"snd_wind", "wind.wav"},
                                                 {"snd_thunder", "thunder.wav"},
                                                 {"snd_chime", "chime.wav"},
                                                 {"snd_click", "click.wav"}};
    config.Add("config/bgm_config.json", json(bgm).dump(1));
    config.Add("config/sound_config.json", json(sounds).dump(1));
    AddAudio(config, bgm, sounds);
    AddRoleImages(config, LEAD, {"b_01_1", "b_01_2", "b_01_3"}, 0, {"1", "2", "3"},
                  {"bob", "long", "curly", "braid"}, {"casual", "coat", "gown", "uniform"}, true);
    AddRoleImages(config, ORRIN, {"b_02_1"}, 1, {"1"}, {"grey"}, {"jacket", "raincoat"}, false);
    AddRoleImages(config, MARA, {"b_01_2"}, 0, {"2"}, {"curly"}, {"sweater", "travel_coat"}, false);
    AddRoleImages(config, STRANGER, {"b_02_3"}, 1, {"3"}, {"spiky"}, {"coat"}, false);
    const std::string configName = prefix + "_config.zip";
    if (!config.Write(packages + "/" + configName, error)) return false;
    out.dataUrl = "/files/packages/" + configName;

    const ChapterScript scripts[] = {ChapterOne(), ChapterTwo(), ChapterThree()};
    const char* descriptions[] = {"Arrival: a new keeper comes to the island.",
                                  "The Dark Light: someone does not want the lamp lit.",
                                  "Morning Tide: the island wakes to the light."};
    for (int i = 0; i < 3; ++i) {
        ZipWriter chapter;
        chapter.Add("data/cp_chat_" + Two(i) + ".json", scripts[i].chats);
        chapter.Add("data/cp_select_" + Two(i) + ".json", scripts[i].selects);
        for (const std::string& scene : scripts[i].scenes)
            chapter.Add("images/bg/" + scene + ".jpg", Art::Scene(scene));
        const std::string name = prefix + "_chapter_" + std::to_string(i) + ".zip";
        if (!chapter.Write(packages + "/" + name, error)) return false;
        out.chapters.push_back(
            {std::to_string(i), "/files/packages/" + name, descriptions[i], i == 2 ? 1 : 0});
    }
    out.latestChapter = 2;
    return true;
}

void AddAudio(ZipWriter& zip, const std::map<std::string, std::string>& bgm,
              const std::map<std::string, std::string>& sounds) {
    auto tune = [](const std::string& file) {
        // Three small modal tunes; A minor for the harbour, D minor at night, C major in the morning.
        if (file == "night.wav")
            return Synth::Tune(
                {{293.7, 0.5}, {349.2, 0.5}, {440.0, 1.0}, {392.0, 0.5}, {349.2, 0.5}, {293.7, 1.0}}, 73.4,
                0.7);
        if (file == "morning.wav")
            return Synth::Tune({{261.6, 0.4},
                                {329.6, 0.4},
                                {392.0, 0.4},
                                {523.3, 0.8},
                                {392.0, 0.4},
                                {440.0, 0.8},
                                {0, 0.4}},
                               130.8, 0.7);
        return Synth::Tune(
            {{220.0, 0.6}, {261.6, 0.6}, {329.6, 0.6}, {293.7, 1.2}, {261.6, 0.6}, {246.9, 0.6}}, 110.0, 0.7);
    };
    for (const auto& [id, file] : bgm) zip.Add("audio/bgm/" + file, Synth::Wav(tune(file)));
    for (const auto& [id, file] : sounds) {
        std::vector<int16_t> samples;
        if (file == "wave.wav")
            samples = Synth::Noise(2.5, 0.05, 0.8, 0.8, 11);
        else if (file == "wind.wav")
            samples = Synth::Noise(2.0, 0.15, 0.4, 0.6, 23);
        else if (file == "thunder.wav")
            samples = Synth::Thunder(2.5, 37);
        else if (file == "chime.wav")
            samples = Synth::Chime(880, 1.2);
        else
            samples = Synth::Chime(1760, 0.12);
        zip.Add("audio/sound/" + file, Synth::Wav(samples));
    }
}

}  // namespace samplegen
