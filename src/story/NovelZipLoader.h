#pragma once
// Brings a story's content onto the device and says where it is. Every story
// lives in one directory under "books" in the data directory:
//   novel_{id}                interactive: config and chapter packages in one tree; text: cached pages and
//   texts novel_{id}_{md5}          a whole-story package (chat stories) novel_{id}_chapter_{n}.zip[.temp]  a
//   package on its way in
// An installed package is remembered by its md5 under its meta key, so a
// changed package is installed again. Downloads resume from a partial
// ".temp" file; its bytes are written and hashed on the worker pool as they
// arrive (after what a resumed file held, read once), so its md5 is checked
// without reading it again, and no package file is written or deleted on the
// main thread. Extraction runs on the pool too.
//
// Invariants:
// - The story record handed in is never changed (its chapter list is copied).
// - Values from the service that become parts of paths are checked first: a
//   md5 must be 32 hexadecimal digits, a chapterNum digits or "config", a story
//   id not negative; otherwise the install fails and nothing is deleted.
// - One ".temp" file is written by one install at a time: a second install of
//   the same package waits for the first and then finds it installed.
// - Success and failure callbacks run once, on the main thread, never inside
//   the call that started the install. Progress handlers run on the main
//   thread too: the extraction's worker only stores its number in the engine's
//   progress slot.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Novel.h"
#include "model/records/TextNovelChapterList.h"

class RequestTask;

// One page of a text story's chapter list still to be fetched.
struct ChapterPageItem {
    int curPage = 0;  // from 1
    int pageNum = 50;
    std::string filePath;
};

// A story's files with their md5 (declared; nothing builds them).
struct NovelInternalData {
    std::string fileName;
    std::string md5;
};
struct NovelInternalInfo {
    int novelId = 0;
    std::vector<NovelInternalData> list;
};

class NovelZipLoader {
public:
    NovelZipLoader() = delete;

    static constexpr const char* NOVEL_ROOT_DIR_NAME = "books";
    static constexpr const char* K_CONFIG = "config";
    static constexpr int TEXT_PAGE_SIZE = 50;

    using InstallId = int64_t;  // 0: the call ended at once (answered or failed without work)
    using IdAct = std::function<void(int)>;
    using ProgressAct = std::function<void(int, float)>;
    using DirAct = std::function<void(int, const std::string&)>;
    using TxtSuccessAct = std::function<void(int, const std::string&, const std::vector<TextNovelChapter>&)>;

    // The download started last, or null.
    static std::shared_ptr<RequestTask> requestTask;

    // PathUtil::DataPath() + "books", its directory made sure of first.
    static std::string GetNovelsDir();

    // Installs an interactive story up to chapter chapterIdx; success gives the directory to read from.
    static InstallId LoadNovel(int novelId, const std::string& novelTitle, int novelVersion,
                               const std::vector<ChapterResItem>& chapterList, int chapterIdx,
                               const std::string& novelMd5, const std::string& dataUrl,
                               const std::string& dataMd5, IdAct startAct, ProgressAct progrerssAct,
                               DirAct successAct, IdAct failAct);
    // The directory when everything up to chapterIdx is installed, else nullopt; never downloads.
    static std::optional<std::string> GetNovelDir(int novelId, const std::string& dataUrl,
                                                  const std::string& dataMd5,
                                                  const std::vector<ChapterResItem>& chapterList,
                                                  int chapterIdx, const std::string& novelMd5);
    // The packages still to install, in install order: the config package first,
    // then the chapters up to chapterIdx that are missing or changed, by chapterNum as text.
    static std::vector<ChapterResItem> GetPendingQueue(int novelId, std::vector<ChapterResItem> chapters,
                                                       int chapterIdx);
    // Installs a whole-story package into "novel_{id}_{md5}".
    static InstallId LoadZip(int novelId, const std::string& remoteZipUrl, const std::string& md5,
                             IdAct startAct, ProgressAct progrerssAct, DirAct successAct, IdAct failAct);
    // Installs one package (the common core): reuse of a complete local file,
    // resume of a partial ".temp", md5 check, extraction into localDir.
    static InstallId LoadZipInternal(const std::string& remoteZipUrl, const std::string& md5,
                                     const std::string& localZipFile, const std::string& localDir,
                                     std::function<void(float)> progrerssAct,
                                     std::function<void()> successAct, std::function<void()> failAct,
                                     std::function<void()> downloadStartAct,
                                     std::function<void(double)> downloadSuccessAct,
                                     std::function<void(const std::string&)> downloadFailAct);
    // A text story's chapter list (chapterCnt is its latestChapter) and the text of chapter chapterIndex.
    static InstallId LoadTxtChapterList(int novelId, int chapterCnt, int chapterIndex, IdAct startAct,
                                        ProgressAct progrerssAct, TxtSuccessAct successAct, IdAct failAct);
    // Makes one text chapter's file available.
    static void LoadChapterContent(int novelId, int chapterId, const std::string& contentUrl,
                                   std::function<void()> successAct, std::function<void()> failAct);

    // Stops that install and no other: its download is aborted (its ".temp" kept
    // for resuming), nothing after the current step runs, and it ends with its
    // failure callback. A screen passes the install it started.
    static void Abort(InstallId install);
    // Stops every install in flight (shutdown).
    static void Abort();

    // Path helpers.
    static std::string StoryDir(int novelId);
    static std::string WholeStoryDir(int novelId, const std::string& md5);
    static std::string ChapterZipPath(int novelId, const std::string& chapterNum);
    static std::string TextPagePath(int novelId, int page);
    static std::string TextContentPath(int novelId, int chapterId);

    // Checks of service values that become parts of paths.
    static bool IsMd5(const std::string& text);
    static bool IsChapterNum(const std::string& text);
};
