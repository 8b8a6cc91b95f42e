#include "base/field_list.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

void EndTextField(char* text, size_t size) {
  if (size == 0) return;
  size_t len = strnlen(text, size);
  // The terminator takes the last byte of a full field; the cut never halves a character.
  size_t keep = plat::TruncateCp932(std::string_view(text, len), std::min(len, size - 1)).size();
  // TruncateCp932 keeps a lead byte that ends the text on its own: it has no trail here, so it goes.
  size_t i = 0;
  while (i < keep) {
    bool lead = plat::IsCp932Lead(static_cast<unsigned char>(text[i]));
    if (lead && i + 1 >= keep) {
      keep = i;
      break;
    }
    i += lead ? 2 : 1;
  }
  // The bytes after the end stay as the file had them (a round trip keeps them), but the last.
  text[keep] = 0;
  text[size - 1] = 0;
}
