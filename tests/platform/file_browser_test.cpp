/*
 * Plays scripted user actions into the modal file browser and checks the path it returns, the rows
 * it drew and what it refuses. A test queues actions with ScriptModal, calls RunFileBrowser, which
 * consumes them, and then reads the recorded frames through TakeModals. The script has to be
 * queued before the call, because the dialog runs to its end inside it. Paths and labels cross the
 * interface as CP932 with backslashes, while the files on disk are created under UTF-8 names.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/host/headless/headless.h"
#include "platform/modal.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace {

using A = plat::headless::ModalAction;

std::string Sj(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(plat::Utf8ToCp932(utf8, &out)) << utf8;
  return out;
}

class FileBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("user_data/マイステージ.stgxk411", "");
    dir.Write("user_data/old.stgx_299", "");
    dir.Write("user_data/readme.txt", "");
    dir.Write("user_data/smile\xF0\x9F\x98\x80.stgxk411", "");
    dir.Write("user_data/" + std::string(250, 'L') + ".stgxk411", "");
    dir.Write("user_data/sub/inner.stgxk411", "");
    req.initialDirCp932 = ".\\user_data";
    req.titleCp932 = Sj("開く");
    // Filters come in pairs of label and patterns, with semicolons between the patterns of one
    // pair. The first pair applies until another is chosen, which is why readme.txt starts out
    // hidden.
    req.filters = {Sj("ステージ"), "*.stgxk*;*.stgx_*", Sj("すべて"), "*.*"};
    req.defExtCp932 = "stgxk411";
    // The base directory is the temporary folder by now, so expected results are absolute even
    // though the request starts from a relative folder.
    user = plat::CurrentDirectoryCp932() + "\\user_data";
  }
  // Labels of the list rows in the last frame of the last dialog.
  std::vector<std::string> Shown() {
    // Records pile up over several dialogs, so the last one belongs to the most recent run.
    auto rec = plat::headless::TakeModals();
    return rec.empty() ? std::vector<std::string>{} : rec.back().shown;
  }
  bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
  TempDir dir;
  plat::FileDialogRequest req;
  std::string user;
  // A marker value: if it survives a cancelled dialog, the browser did not write to its output.
  std::string out = "untouched";
};

TEST_F(FileBrowser, ListsFoldersAndMatchingNamesWithACp932FormThatFit) {
  // The script has nothing after the wait, so the dialog ends as cancelled, but only after a frame
  // has been drawn for Shown to inspect.
  plat::headless::ScriptModal({{A::Wait}});
  EXPECT_FALSE(plat::RunFileBrowser(req, &out));
  EXPECT_EQ(out, "untouched");
  auto shown = Shown();
  EXPECT_TRUE(Has(shown, "..\\"));
  EXPECT_TRUE(Has(shown, "sub\\"));
  EXPECT_TRUE(Has(shown, Sj("マイステージ.stgxk411")));
  EXPECT_TRUE(Has(shown, "old.stgx_299"));
  EXPECT_FALSE(Has(shown, "readme.txt"));
  EXPECT_FALSE(Has(shown, std::string(250, 'L') + ".stgxk411"));  // the path would pass 259 bytes
  // Searches for a fragment because the full name cannot be written in CP932. This also catches a
  // row where the emoji was replaced by some other character.
  for (const auto& s : shown) EXPECT_EQ(s.find("smile"), std::string::npos);

  // The index counts filter pairs from zero, so 1 picks "*.*" and readme.txt appears.
  plat::headless::ScriptModal({{A::Choose, Sj("ファイルの種類:"), "", 1}});
  plat::RunFileBrowser(req, &out);
  EXPECT_TRUE(Has(Shown(), "readme.txt"));
}

TEST_F(FileBrowser, OpenReturnsTheChosenFileWithoutChangingTheCurrentDirectory) {
  // Both the process's working directory and the layer's own base are compared, since a change to
  // either would redirect later relative paths.
  char before[4096];
  ASSERT_TRUE(getcwd(before, sizeof before));
  std::string base = plat::BaseDir();
  plat::headless::ScriptModal({{A::Activate, Sj("マイステージ.stgxk411")}});
  ASSERT_TRUE(plat::RunFileBrowser(req, &out));
  EXPECT_EQ(out, user + Sj("\\マイステージ.stgxk411"));
  char after[4096];
  ASSERT_TRUE(getcwd(after, sizeof after));
  EXPECT_STREQ(before, after);
  EXPECT_EQ(plat::BaseDir(), base);

  // Typed without extension: the default one is added; a missing file is refused.
  plat::headless::ScriptModal({{A::Type, Sj("ファイル名:"), Sj("マイステージ")}, {A::Accept}});
  ASSERT_TRUE(plat::RunFileBrowser(req, &out));
  EXPECT_EQ(out, user + Sj("\\マイステージ.stgxk411"));
  // A refused Accept leaves the dialog open, so the script needs the Cancel to end it. The output
  // is set back to the marker first because the previous run left a real path there.
  plat::headless::ScriptModal({{A::Type, Sj("ファイル名:"), "nothing.stgxk411"}, {A::Accept}, {A::Cancel}});
  out = "untouched";
  EXPECT_FALSE(plat::RunFileBrowser(req, &out));
  EXPECT_EQ(out, "untouched");
}

TEST_F(FileBrowser, ATerminationSignalCancelsIt) {
  // The second action would succeed if the signal were ignored, so a false result shows that the
  // dialog ended before reaching it.
  plat::headless::ScriptModal({{A::Terminate}, {A::Activate, Sj("マイステージ.stgxk411")}});
  out = "untouched";
  EXPECT_FALSE(plat::RunFileBrowser(req, &out));
  EXPECT_EQ(out, "untouched");
}

// Activating a row (a double-click) closes the list before the folder changes or the dialog ends.
TEST_F(FileBrowser, NavigatesIntoFoldersAndBackWithTheListClosedEveryFrame) {
  plat::headless::ScriptModal({{A::Activate, "sub\\"}, {A::Activate, "inner.stgxk411"}});
  ASSERT_TRUE(plat::RunFileBrowser(req, &out));
  EXPECT_EQ(out, user + "\\sub\\inner.stgxk411");
  // Going down and back up must yield a plain path, user_data\old.stgx_299, with no "sub\.." left
  // inside it.
  plat::headless::ScriptModal({{A::Activate, "sub\\"}, {A::Activate, "..\\"}, {A::Activate, "old.stgx_299"}});
  ASSERT_TRUE(plat::RunFileBrowser(req, &out));
  EXPECT_EQ(out, user + "\\old.stgx_299");
  auto records = plat::headless::TakeModals();
  // Changing folders stays within one dialog: five activations over two runs make two records.
  ASSERT_EQ(records.size(), 2u);
  for (const auto& r : records) EXPECT_FALSE(r.listLeftOpen);
}

TEST_F(FileBrowser, SaveAddsTheExtensionAndAsksBeforeOverwriting) {
  req.save = true;
  // The typed name has no extension, so ".stgxk411" is added, and as no such file exists the save
  // finishes without a question.
  plat::headless::ScriptModal({{A::Type, Sj("ファイル名:"), Sj("新しい")}, {A::Press, Sj("保存")}});
  ASSERT_TRUE(plat::RunFileBrowser(req, &out));
  EXPECT_EQ(out, user + Sj("\\新しい.stgxk411"));

  // The name already has an extension, so the default is not appended and the existing file is
  // matched. Answering no returns to the browser with the typed name still in place, so the second
  // save needs no retyping; answering yes then completes it.
  plat::headless::ScriptModal({{A::Type, Sj("ファイル名:"), "old.stgx_299"},
                               {A::Press, Sj("保存")},
                               {A::Press, Sj("いいえ")},
                               {A::Press, Sj("保存")},
                               {A::Press, Sj("はい")}});
  ASSERT_TRUE(plat::RunFileBrowser(req, &out));
  EXPECT_EQ(out, user + "\\old.stgx_299");
  EXPECT_EQ(Shown().front(), Sj("old.stgx_299 は既に存在します。\n上書きしますか？"));

  // The proposed name is kept; a name too long for a path is refused.
  req.proposedNameCp932 = "replay_12.rpy";
  // Accepting at once shows that the proposed name fills the field and that ".rpy" is not followed
  // by the default extension.
  plat::headless::ScriptModal({{A::Accept}});
  ASSERT_TRUE(plat::RunFileBrowser(req, &out));
  EXPECT_EQ(out, user + "\\replay_12.rpy");
  // The 255 typed bytes plus the folder exceed the 259-byte path limit, so Accept is refused and
  // Cancel has to close the dialog.
  plat::headless::ScriptModal({{A::Type, Sj("ファイル名:"), std::string(255, 'n')}, {A::Accept}, {A::Cancel}});
  EXPECT_FALSE(plat::RunFileBrowser(req, &out));
}

// Under a folder whose name has no CP932 form ("/tmp/…/zoë/ostrelle") the browser works in
// paths relative to the game directory: listing, going up and down, opening and saving.
TEST(FileBrowserOutsideCp932, OpensAndSavesUnderAFolderWithoutACp932Form) {
  TempDir dir;
  const std::string game = dir / "zoë/ostrelle";
  std::filesystem::create_directories(game + "/user_data");
  std::ofstream(game + "/user_data/replay.rplxk411") << "r";
  std::ofstream(dir / "zoë/beside.rplxk411") << "b";
  // Moves the base from the temporary folder down into the game folder, which leaves
  // beside.rplxk411 one level above it.
  plat::SetBaseDir(game);
  // An empty string means the base has no CP932 form. The rest of the test depends on that state,
  // so it stops here otherwise.
  ASSERT_EQ(plat::CurrentDirectoryCp932(), "");
  plat::FileDialogRequest req;
  req.initialDirCp932 = ".\\user_data";
  req.filters = {"*.*", "*.*"};
  req.defExtCp932 = "rplxk411";
  std::string out;

  plat::headless::ScriptModal({{A::Activate, "replay.rplxk411"}});
  ASSERT_TRUE(plat::RunFileBrowser(req, &out));
  EXPECT_EQ(out, ".\\user_data\\replay.rplxk411");
  std::vector<uint8_t> data;
  // Reading through the returned string shows that the relative form is usable by the file layer,
  // not just well formed.
  EXPECT_TRUE(plat::ReadFile(out.c_str(), &data));

  // Up twice to "zoë", which lists the game directory and the file beside it, and back down.
  plat::headless::ScriptModal({{A::Activate, "..\\"}, {A::Activate, "..\\"}, {A::Activate, "beside.rplxk411"}});
  ASSERT_TRUE(plat::RunFileBrowser(req, &out));
  EXPECT_EQ(out, "..\\beside.rplxk411");
  auto rec = plat::headless::TakeModals();
  ASSERT_FALSE(rec.empty());
  const auto& shown = rec.back().shown;
  EXPECT_NE(std::find(shown.begin(), shown.end(), "ostrelle\\"), shown.end());
  plat::headless::ScriptModal(
      {{A::Activate, "..\\"}, {A::Activate, "ostrelle\\"}, {A::Activate, "user_data\\"}, {A::Activate, "replay.rplxk411"}});
  ASSERT_TRUE(plat::RunFileBrowser(req, &out));
  EXPECT_EQ(out, ".\\user_data\\replay.rplxk411");

  req.save = true;
  plat::headless::ScriptModal({{A::Type, Sj("ファイル名:"), "new"}, {A::Press, Sj("保存")}});
  ASSERT_TRUE(plat::RunFileBrowser(req, &out));
  EXPECT_EQ(out, ".\\user_data\\new.rplxk411");
  // Writes through the returned path to prove that it resolves into the game's own user_data
  // folder.
  ASSERT_TRUE(plat::WriteFileAtomic(out.c_str(), "n", 1));
  EXPECT_TRUE(std::filesystem::exists(game + "/user_data/new.rplxk411"));
}

}  // namespace
