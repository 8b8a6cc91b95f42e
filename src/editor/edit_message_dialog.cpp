// Dialog 112: an item's message with its pause box, and the line limit of the stored text.
#include <cstring>
#include <new>
#include <string>

#include "base/diagnostics.h"
#include "editor/edit_scene.h"
#include "gfx/dd_present.h"
#include "platform/modal.h"
#include "platform/text.h"

char g_MessageEdit[2048] = {};
uint8_t g_MessagePause = 0;

namespace {

constexpr size_t kMessageMax = sizeof g_MessageEdit - 1;
constexpr int kLineBytes = 80;

// The box's text: CR LF and a lone LF become its line breaks (a lone CR stays out: the box has no such
// character), and bytes with no CP932 meaning are left out (the box would refuse every edit of them).
std::string BoxText(const char* text) {
  std::string out;
  const size_t n = std::strlen(text);
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      if (i + 1 < n && text[i + 1] == '\n') {
        out += '\n';
        ++i;
      }
      ++i;
      continue;
    }
    const size_t len = plat::IsCp932Lead(c) && i + 1 < n && plat::IsCp932Trail(text[i + 1]) ? 2 : 1;
    const std::string piece(text + i, len);
    if (c == '\n' || (c >= 0x20 && plat::Cp932ToUtf8(piece).find("\xEF\xBF\xBD") == std::string::npos))
      out += piece;
    i += len;
  }
  return out;
}

// The box's breaks stored as CR LF (the box counts each as two bytes, so it fits).
void StoreBoxText(const std::string& box) {
  std::string stored;
  for (char c : box) {
    if (c == '\n') stored += "\r\n";
    else stored += c;
  }
  std::string_view cut = plat::TruncateCp932(stored, kMessageMax);
  if (!cut.empty() && cut.back() == '\r') cut.remove_suffix(1);  // a break goes whole or not at all
  std::memcpy(g_MessageEdit, cut.data(), cut.size());
  g_MessageEdit[cut.size()] = '\0';
}

}  // namespace

void LimitLineLength(char* text) {
  int n = 0;
  for (size_t i = 0; text[i] != '\0';) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      if (text[i + 1] == '\0') return;
      i += 2;
      n = 0;
      continue;
    }
    const int w = plat::IsCp932Lead(c) && plat::IsCp932Trail(static_cast<unsigned char>(text[i + 1])) ? 2 : 1;
    if (n + w > kLineBytes) {
      size_t end = i;
      while (text[end] != '\0' && text[end] != '\r') ++end;
      std::memmove(text + i, text + end, std::strlen(text + end) + 1);
      continue;
    }
    n += w;
    i += w;
  }
}

// OK (1002): the check box and the box's text into the globals, the lines cut; Cancel (1003): nothing.
void MessageDlgCommand(int control, const std::string& text, bool pause, plat::ModalUi& ui) {
  if (control == 1002) {
    g_MessagePause = pause ? 1 : 0;
    StoreBoxText(text);
    LimitLineLength(g_MessageEdit);
    ui.Close(1);
  } else if (control == 1003) {
    ui.Close(0);
  }
}

int MessageDlgProc() {
  std::string text = BoxText(g_MessageEdit);
  bool pause = g_MessagePause != 0;
  bool first = true;
  plat::ModalDialogDesc desc{"メッセージ入力"};
  desc.minWidthPx = 600;
  return plat::RunModalDialog(desc, [&](plat::ModalUi& ui) {
    ui.Text("メッセージ入力\n\n・1行40字まで\n・未入力ならアイテム画像が表示されます");
    if (first) ui.FocusNext();
    first = false;
    ui.InputText("メッセージ", &text, kMessageMax, 8, plat::kInputCrLfBreaks);
    ui.CheckBox("一時停止する", &pause);
    const int pressed = ui.ButtonRow({"OK", "ｷｬﾝｾﾙ"});
    if (pressed == 0 || ui.AcceptRequested()) MessageDlgCommand(1002, text, pause, ui);
    else if (pressed == 1 || ui.CancelRequested()) MessageDlgCommand(1003, text, pause, ui);
  });
}

void EditScene::EditMessage(ItemData* item) {
  const std::string_view old = plat::TruncateCp932(item->message.c_str(), kMessageMax);
  std::memcpy(g_MessageEdit, old.data(), old.size());
  g_MessageEdit[old.size()] = '\0';
  g_MessagePause = static_cast<uint8_t>(item->cPause);
  DDSetDialogMode(1);
  if (MessageDlgProc()) {
    item->message.reset();
    item->nMessageLength = 0;
    try {
      item->message = ItemMessage::FromString(g_MessageEdit);
      item->nMessageLength = static_cast<int32_t>(item->message.size());
    } catch (const std::bad_alloc&) {
      ShowOutOfMemory();
    }
    item->cPause = static_cast<int8_t>(g_MessagePause);
  }
  DDSetDialogMode(0);
}
