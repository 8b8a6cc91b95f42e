// Dialog 111: the name of a graphic, edited in place through g_pNameEdit.
#include <algorithm>
#include <cstring>
#include <string>

#include "editor/edit_scene.h"
#include "platform/modal.h"
#include "platform/text.h"

char* g_pNameEdit = nullptr;

namespace {

// The characters of a name that decode, in order: the edit box refuses every edit of a text
// holding a byte with no CP932 meaning.
std::string DecodableName(const char* name) {
  std::string out;
  const size_t n = strnlen(name, kNameSize - 1);
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const size_t len = plat::IsCp932Lead(c) && i + 1 < n ? 2 : 1;
    const std::string piece(name + i, len);
    if (plat::Cp932ToUtf8(piece).find("\xEF\xBF\xBD") == std::string::npos) out += piece;
    i += len;
  }
  return out;
}

}  // namespace

// OK (1002): the box's text back into the name, at most 31 bytes and zero-padded to 32.
void NameDlgCommand(int control, const std::string& text, plat::ModalUi& ui) {
  if (control == 1002) {
    std::memset(g_pNameEdit, 0, kNameSize);
    std::memcpy(g_pNameEdit, text.data(), std::min(text.size(), static_cast<size_t>(kNameSize - 1)));
    ui.Close(1);
  } else if (control == 1003) {
    ui.Close(0);
  }
}

int NameDlgProc() {
  if (!g_pNameEdit) return 0;
  std::string text = DecodableName(g_pNameEdit);
  bool first = true;
  return plat::RunModalDialog({"名前入力"}, [&](plat::ModalUi& ui) {
    ui.Text("名前入力（15文字まで）");
    if (first) ui.FocusNext();
    first = false;
    ui.InputText("名前", &text, kNameSize - 1);
    const int pressed = ui.ButtonRow({"OK", "ｷｬﾝｾﾙ"});
    if (pressed == 0 || ui.AcceptRequested()) NameDlgCommand(1002, text, ui);
    else if (pressed == 1 || ui.CancelRequested()) NameDlgCommand(1003, text, ui);
  });
}
