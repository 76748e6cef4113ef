/*
 * Builds a small text story on disk and puts the story managers in the state the reader expects,
 * so that a test can open the real screen on it. A test first calls Story, which fills the chapter
 * list, writes the texts and selects the current chapter, and then OpenReader, which opens the
 * view and returns its main control. The managers, the story slots and the purchase hook are
 * shared by the whole process, so setup and teardown clear the slots and the hook, and a test
 * picks its chapter anew through Story.
 */
#pragma once
// A text story on disk for the text reader's tests: its chapter list in the
// manager, chapter texts in the story directory, the real TxtRead package and
// templates, and the reader's classes registered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/FontManager.h"
#include "gui/UIPanel.h"
#include "model/Novel.h"
#include "reader/text/TxtChapterViews.h"
#include "reader/text/TxtReadControls.h"
#include "storage/FileUtil.h"
#include "story/NovelZipLoader.h"
#include "story/StorySlots.h"
#include "story/TxtNovelChapterMgr.h"
#include "story/TxtNovelMgr.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace readertest {

// Chapter numbers start at 1 and ids at 1001. Chapters from vipFrom on are locked: with 12
// chapters and vipFrom 6, those are 6 to 12. The default lies far above the counts used, so
// nothing is locked.
inline std::vector<TextNovelChapter> Chapters(int novelId, int count, int vipFrom = 1 << 30) {
    std::vector<TextNovelChapter> list;
    for (int i = 1; i <= count; ++i) {
        TextNovelChapter c;
        c.id = novelId;
        c.chapterId = 1000 + i;
        c.index = i;
        // The name starts with the same label the chooser makes from the index, so it splits into
        // "Chapter 2" and "Title 2".
        c.chapterName = "Chapter " + std::to_string(i) + " Title " + std::to_string(i);
        // The url points back at the local machine, so an attempted download would not reach a
        // real server.
        c.contentUrl = "http://127.0.0.1:9/none/" + std::to_string(i);
        c.vip = i >= vipFrom ? 1 : 0;
        list.push_back(c);
    }
    return list;
}

// Paragraphs "Line k of chapter n." separated by "\r\n".
inline std::string ChapterText(int chapter, int lines) {
    std::string text;
    for (int k = 1; k <= lines; ++k) {
        // The break goes between paragraphs and not after the last, so 30 lines give 30 paragraphs
        // with no empty one at the end.
        if (k > 1) text += "\r\n";
        text += "Line " + std::to_string(k) + " of chapter " + std::to_string(chapter) +
                ", long enough to wrap once across the page in the reader.";
    }
    return text;
}

// Fixture for tests that drive the text reader through its real package and controls.
class TxtReaderTest : public uitest::UiTest {
protected:
    void SetUp() override {
        // The base comes first, because the package is copied into the asset folder it provides.
        UiTest::SetUp();
        std::filesystem::copy(engine::AssetsDir() + "/ui/TxtRead", assets.Path() + "/ui/TxtRead",
                              std::filesystem::copy_options::recursive);
        // The classes are registered by name before any view opens, so that the view factory can
        // create them.
        ViewFactory::Register<TxtReadMainControl>("TxtReadMainControl");
        ViewFactory::Register<TxtListControl>("TxtListControl");
        ViewFactory::Register<TxtInfoControl>("TxtInfoControl");
        ViewFactory::Register<TxtChapterView>("TxtChapterView");
        ViewFactory::Register<TxtChapterUnlockView>("TxtChapterUnlockView");
        StorySlots::Clear();
        TxtChapterUnlockView::FillSlots();
        // The hook is static but captures this fixture, so it must not outlive the test; TearDown
        // resets it.
        TxtChapterUnlockView::tryGoToPurchase = [this](const std::string& source, bool diamond) {
            purchases.push_back(source + (diamond ? ":diamond" : ":ticket"));
        };
    }
    void TearDown() override {
        TxtChapterUnlockView::tryGoToPurchase = nullptr;
        StorySlots::Clear();
        UiTest::TearDown();
    }

    // Makes a text story of `count` chapters current at position `at`, each chapter's text written unless
    // empty.
    NovelPtr Story(int id, int count, int at = 0, int diamonds = 0, int tickets = 1, int vipFrom = 1 << 30,
                   int lines = 30) {
        auto novel = std::make_shared<Novel>();
        novel->id = id;
        novel->title = "Harbour Lights";
        novel->novelType = NovelType::Text;
        novel->latestChapter = count;
        novel->diamondCount = diamonds;
        novel->ticketCount = tickets;
        TxtNovelMgr& mgr = TxtNovelMgr::Inst();
        mgr.chapterList = Chapters(id, count, vipFrom);
        dir = NovelZipLoader::StoryDir(id);
        // With lines at 0 no file is written, which gives a story whose chapter texts are absent
        // from disk.
        for (const auto& c : *mgr.chapterList)
            if (lines > 0)
                FileUtil::WriteFile(NovelZipLoader::TextContentPath(id, c.chapterId),
                                    ChapterText(c.index, lines));
        mgr.SwitchNovel(novel, dir);
        // The position counts from 0 while chapter numbers count from 1: position 1 is chapter 2,
        // with id 1002.
        TxtNovelChapterMgr::Inst().SetChapterIndex(at);
        mgr.InitChapterListAsync(nullptr);
        return novel;
    }
    TxtReadMainControl* OpenReader() {
        gui::UIPanel* panel = UIMgr::Inst().OpenView("TxtReadView");
        if (!panel) return nullptr;
        // A few frames let the new view start and lay out its list before a test measures or drags
        // it.
        env.RunFrames(3);
        return panel->Owner().GetComponent<TxtReadMainControl>();
    }

    std::string dir;
    // Purchase requests in the order they were made, each as "source:ticket" or "source:diamond".
    std::vector<std::string> purchases;
};

}  // namespace readertest
