// The open/save dialog as an in-window file browser on the modal dialogs. It never changes the
// current directory and offers only names that have a CP932 form and fit a 260-byte path.
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/modal.h"
#include "platform/text.h"

namespace plat {
namespace {

constexpr size_t kMaxPath = 259;  // bytes, without the terminator

// UTF-8 literal -> CP932 (the platform layer is compiled without the CP932 charset).
std::string Sj(const char* utf8) {
  std::string out;
  Utf8ToCp932(utf8, &out);
  return out;
}

std::string Child(const std::string& dir, const std::string& name) {
  return dir == "\\" ? "\\" + name : dir + "\\" + name;
}

bool IsAbsolute(const std::string& p) { return !p.empty() && (p[0] == '\\' || p[0] == '/'); }

// The normalised program form of p (a relative p starts at the game directory): absolute where
// the whole path has a CP932 form, else relative to the game directory. This used to build on
// the current directory's CP932 form, and so broke under a folder such as "/tmp/zoë".
std::string Canonical(const std::string& p) { return ProgramPathOf(AbsoluteHostPath(p.c_str())); }

std::string FolderOf(const std::string& p) { return Canonical(p + "\\.."); }

bool IsRoot(const std::string& dir) { return AbsoluteHostPath(dir.c_str()) == "/"; }

// Glob on CP932: '*' any run, '?' one character; ASCII letters match either case.
bool Glob(const char* pat, const char* name) {
  if (!*pat) return !*name;
  if (*pat == '*') {
    for (const char* n = name;; ++n) {
      if (Glob(pat + 1, n)) return true;
      if (!*n) return false;
      if (IsCp932Lead(static_cast<unsigned char>(*n)) && n[1]) ++n;
    }
  }
  if (!*name) return false;
  size_t len = IsCp932Lead(static_cast<unsigned char>(*name)) && name[1] ? 2 : 1;
  if (*pat == '?') return Glob(pat + 1, name + len);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i < len; ++i)
    if (lower(pat[i]) != lower(name[i])) return false;
  return Glob(pat + len, name + len);
}

bool MatchesFilter(const std::string& patterns, const std::string& name) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string pat = patterns.substr(start, end - start);
    if (pat == "*.*") pat = "*";  // also names without a dot, as the desktop dialogs do
    if (!pat.empty() && Glob(pat.c_str(), name.c_str())) return true;
    start = end + 1;
  }
  return false;
}

bool HasExtension(const std::string& path) {
  std::vector<std::string> parts = SplitProgramPath(path);
  if (parts.empty()) return false;
  const std::string& last = parts.back();
  for (size_t i = 0; i < last.size(); ++i) {
    if (IsCp932Lead(static_cast<unsigned char>(last[i])) && i + 1 < last.size()) ++i;
    else if (last[i] == '.') return true;
  }
  return false;
}

class Browser {
 public:
  Browser(const FileDialogRequest& req) : req_(req) {
    for (size_t i = 0; i + 1 < req.filters.size(); i += 2) {
      descriptions_.push_back(req.filters[i]);
      patterns_.push_back(req.filters[i + 1]);
    }
    if (patterns_.empty()) {
      descriptions_.push_back("*.*");
      patterns_.push_back("*.*");
    }
    std::string start = Canonical(req.initialDirCp932);
    std::string proposed = req.save ? req.proposedNameCp932 : "";
    std::vector<std::string> parts = SplitProgramPath(proposed);
    if (parts.size() > 1 || (IsAbsolute(proposed) && !parts.empty())) {
      // A proposed name with a folder opens in that folder.
      std::string dir = FolderOf(proposed);
      if (!dir.empty() && DirectoryExists(dir.c_str())) start = dir;
    }
    if (!parts.empty()) name_ = parts.back();
    if (start.empty() || !DirectoryExists(start.c_str())) start = Canonical("");
    Enter(start);
  }

  void Frame(ModalUi& ui, std::string* result) {
    // A termination signal cancels: the browser waited for an answer, and the program with it.
    if (ui.TerminationRequested()) {
      ui.Close(0);
      return;
    }
    if (!confirm_.empty()) {
      ConfirmFrame(ui, result);
      return;
    }
    ui.Text((Sj("場所: ") + dir_).c_str());
    ui.BeginList("files", 560, 240);
    int activatedRow = -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
      bool activated = false;
      if (!ui.Row(rows_[i].label.c_str(), static_cast<int>(i) == selected_, &activated)) continue;
      selected_ = static_cast<int>(i);
      if (!rows_[i].isDirectory) name_ = rows_[i].name;
      if (activated) {
        activatedRow = static_cast<int>(i);
        break;
      }
    }
    // The list is closed before a row is acted on: returning inside it left the list open, and the
    // dialog's frame then ended on an unbalanced stack (a double-click aborted the program).
    ui.EndList();
    if (activatedRow >= 0) {
      const RowInfo row = rows_[activatedRow];
      if (row.isDirectory) {
        Enter(row.name == ".." ? FolderOf(dir_) : Canonical(Child(dir_, row.name)));
      } else {
        Accept(ui, result);
      }
      return;
    }
    if (first_) ui.FocusNext();
    first_ = false;
    ui.InputText(Sj("ファイル名:").c_str(), &name_, kMaxPath);
    if (ui.Combo(Sj("ファイルの種類:").c_str(), &filter_, descriptions_)) Enter(dir_);
    if (!error_.empty()) ui.Text(error_.c_str());
    const std::string okLabel = Sj(req_.save ? "保存" : "開く"), cancelLabel = Sj("キャンセル");
    int pressed = ui.ButtonRow({okLabel.c_str(), cancelLabel.c_str()}, false);
    bool ok = pressed == 0, cancel = pressed == 1;
    if (cancel || ui.CancelRequested()) ui.Close(0);
    else if (ok || ui.AcceptRequested()) Accept(ui, result);
  }

 private:
  struct RowInfo {
    std::string name;
    std::string label;
    bool isDirectory;
  };

  void Enter(const std::string& dir) {
    std::vector<DirEntry> entries;
    if (dir.empty() || !ListDirectory(dir.c_str(), &entries)) {
      error_ = Sj("フォルダーを開けません。");
      return;
    }
    dir_ = dir;
    error_.clear();
    selected_ = -1;
    rows_.clear();
    if (!IsRoot(dir_)) rows_.push_back({"..", "..\\", true});
    for (const auto& e : entries)
      if (e.isDirectory && Child(dir_, e.nameCp932).size() <= kMaxPath)
        rows_.push_back({e.nameCp932, e.nameCp932 + "\\", true});
    for (const auto& e : entries)
      if (!e.isDirectory && Child(dir_, e.nameCp932).size() <= kMaxPath &&
          MatchesFilter(patterns_[filter_], e.nameCp932))
        rows_.push_back({e.nameCp932, e.nameCp932, false});
  }

  void Accept(ModalUi& ui, std::string* result) {
    std::string name = name_;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (name.empty()) return;
    if (name.find_first_of("*?\"<>|") != std::string::npos) {
      error_ = Sj("ファイル名に使えない文字が含まれています。");
      return;
    }
    std::string full = Canonical(IsAbsolute(name) ? name : Child(dir_, name));
    if (full.empty()) {
      error_ = Sj("フォルダーが見つかりません。");
      return;
    }
    if (DirectoryExists(full.c_str())) {
      name_.clear();
      Enter(full);
      return;
    }
    if (!req_.defExtCp932.empty() && !HasExtension(full)) {
      std::string withExt = full + "." + req_.defExtCp932;
      if (req_.save || FileExists(withExt.c_str()) || !FileExists(full.c_str())) full = withExt;
    }
    if (full.size() > kMaxPath) {
      error_ = Sj("ファイル名が長すぎます。");
      return;
    }
    if (!req_.save) {
      if (!FileExists(full.c_str())) {
        error_ = Sj("ファイルが見つかりません。ファイル名を確認してください。");
        return;
      }
      Finish(ui, full, result);
      return;
    }
    if (!DirectoryExists(FolderOf(full).c_str())) {
      error_ = Sj("フォルダーが見つかりません。");
      return;
    }
    if (FileExists(full.c_str())) {
      confirm_ = full;
      return;
    }
    Finish(ui, full, result);
  }

  void ConfirmFrame(ModalUi& ui, std::string* result) {
    std::vector<std::string> parts = SplitProgramPath(confirm_);
    ui.Text((parts.back() + Sj(" は既に存在します。\n上書きしますか？")).c_str());
    const std::string yesLabel = Sj("はい"), noLabel = Sj("いいえ");
    int pressed = ui.ButtonRow({yesLabel.c_str(), noLabel.c_str()});
    bool yes = pressed == 0, no = pressed == 1;
    if (yes) Finish(ui, confirm_, result);
    else if (no || ui.CancelRequested()) confirm_.clear();
  }

  void Finish(ModalUi& ui, const std::string& path, std::string* result) {
    *result = path;
    ui.Close(1);
  }

  const FileDialogRequest& req_;
  std::vector<std::string> descriptions_, patterns_;
  std::vector<RowInfo> rows_;
  std::string dir_, name_, error_, confirm_;
  int filter_ = 0;
  int selected_ = -1;
  bool first_ = true;
};

}  // namespace

bool RunFileBrowser(const FileDialogRequest& req, std::string* pathCp932) {
  Browser browser(req);
  std::string chosen;
  ModalDialogDesc desc;
  desc.titleCp932 = !req.titleCp932.empty() ? req.titleCp932
                                             : Sj(req.save ? "名前を付けて保存" : "ファイルを開く");
  desc.minWidthPx = 580;
  int r = RunModalDialog(desc, [&](ModalUi& ui) { browser.Frame(ui, &chosen); });
  if (r != 1) return false;
  *pathCp932 = chosen;
  return true;
}

}  // namespace plat
