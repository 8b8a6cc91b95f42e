#include "stage/records.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "base/diagnostics.h"
#include "platform/file.h"
#include "platform/text.h"
#include "stage/byte_io.h"

RecordTable g_RecordTable;
CurrentFiles g_CurrentFiles;
char g_FileVersion[4] = {};
const char g_szVersion[4] = {'4', '1', '1', 0};

int VersionNumber(const char version[4]) {
  int i = 0;
  while (i < 4 && (version[i] == ' ' || version[i] == '\t')) ++i;
  bool negative = false;
  if (i < 4 && (version[i] == '-' || version[i] == '+')) negative = version[i++] == '-';
  int n = 0;
  for (; i < 4 && version[i] >= '0' && version[i] <= '9'; ++i) n = n * 10 + (version[i] - '0');
  return negative ? -n : n;
}

int32_t ClampOpenCount(int32_t n) { return std::clamp<int32_t>(n, 1, kRecordEntries); }

namespace {

// Offset of the file name in a CP932 path (after the last separator character).
size_t FileNameStart(const char* p) {
  size_t start = 0;
  for (size_t i = 0; p[i] != 0;) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (plat::IsCp932Lead(c) && p[i + 1] != 0) {
      i += 2;
      continue;
    }
    ++i;
    if (c == '\\' || c == '/') start = i;
  }
  return start;
}

}  // namespace

bool WriteDataFile(const char* path, const std::vector<uint8_t>& bytes) {
  // A missing "user_data\" (or a sub-folder of it) is made rather than failing the save.
  std::string folder(path, FileNameStart(path));
  if (!folder.empty() && !plat::DirectoryExists(folder.c_str())) plat::MakeDirectory(folder.c_str());
  if (plat::WriteFileAtomic(path, bytes.data(), bytes.size())) return true;
  // A failed write used to close the program; now it is reported and the program goes on.
  ShowErrorf("%s の書き込みに失敗！", path);
  return false;
}

std::vector<uint8_t> SerializeRecordTable(const RecordTable& t) {
  ByteWriter w;
  w.Bytes(g_szVersion, 4);
  for (int32_t v : t.nWorldBest) w.I32(v);
  for (int32_t v : t.nHellBest) w.I32(v);
  w.I32(t.nWorldsOpen);
  w.I32(t.nHellOpen);
  for (int32_t v : t.nWorldCleared) w.I32(v);
  for (int32_t v : t.nHellCleared) w.I32(v);
  return std::move(w.Data());
}

bool ParseRecordTable(const uint8_t* data, size_t size, RecordTable* out, char version[4]) {
  if (size < kRecordFileSize) return false;
  ByteReader r(data, size);
  RecordTable t;
  r.Take(version, 4);
  for (int32_t& v : t.nWorldBest) v = r.I32();
  for (int32_t& v : t.nHellBest) v = r.I32();
  t.nWorldsOpen = ClampOpenCount(r.I32());
  t.nHellOpen = ClampOpenCount(r.I32());
  for (int32_t& v : t.nWorldCleared) v = r.I32();
  for (int32_t& v : t.nHellCleared) v = r.I32();
  if (!r.Ok()) return false;
  *out = t;
  return true;
}

int ReadRecordFile(RecordTable& table) {
  std::vector<uint8_t> bytes;
  if (!plat::ReadFile(kRecordFilePath, &bytes, 1 << 20)) return 0;
  char version[4];
  if (!ParseRecordTable(bytes.data(), bytes.size(), &table, version)) {
    table = RecordTable{};  // a short or damaged file reads as the defaults
    return 0;
  }
  std::memcpy(g_FileVersion, version, 4);
  return 1;
}

int WriteRecordFile(const RecordTable& table) {
  return WriteDataFile(kRecordFilePath, SerializeRecordTable(table)) ? 1 : 0;
}

void SetStageRecordName(CurrentFiles& f) {
  char* n = f.szRecordName;
  n[sizeof f.szRecordName - 1] = 0;
  f.bSeries = 0;
  size_t start = FileNameStart(n);
  size_t len = std::strlen(n);
  // '-', '1' and '.' are never trail bytes of a CP932 character, so they can be matched bytewise.
  for (size_t i = len; i-- > start;) {
    if (n[i] == '-' && i + 1 < len && n[i + 1] == '1') {
      f.bSeries = 1;
      n[i] = '.';
      n[i + 1] = 0;
      return;
    }
  }
  for (size_t i = len; i-- > start;) {
    if (n[i] == '.') {
      n[i + 1] = 0;
      return;
    }
  }
  // A name without an extension gets the dot it needs.
  if (len + 1 < sizeof f.szRecordName) {
    n[len] = '.';
    n[len + 1] = 0;
  }
}

void StageRecordPath(const CurrentFiles& f, char out[260]) {
  size_t len = strnlen(f.szRecordName, 259);
  if (len > 256) len = 256;
  std::memcpy(out, f.szRecordName, len);
  std::memcpy(out + len, "erc", 4);
}

int ReadStageRecord(CurrentFiles& f) {
  char path[260];
  StageRecordPath(f, path);
  std::vector<uint8_t> bytes;
  if (!plat::ReadFile(path, &bytes, 1 << 16) || bytes.size() < 4) return 0;
  ByteReader r(bytes);
  f.nBestScore = r.I32();
  return 1;
}

int WriteStageRecord(const CurrentFiles& f) {
  char path[260];
  StageRecordPath(f, path);
  ByteWriter w;
  w.I32(f.nBestScore);
  return WriteDataFile(path, w.Data()) ? 1 : 0;
}

namespace {

template <class T>
bool CopyToBuffer(std::unique_ptr<T>& slot, const T& record) {
  slot.reset();
  try {
    slot = std::make_unique<T>(record);
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
    return false;
  }
  return true;
}

}  // namespace

bool CopyBlockToBuffer(std::unique_ptr<BlockData>& slot, const BlockData& b) { return CopyToBuffer(slot, b); }
bool CopyCharaToBuffer(std::unique_ptr<CharaData>& slot, const CharaData& c) { return CopyToBuffer(slot, c); }
bool CopyActionToBuffer(std::unique_ptr<ActionData>& slot, const ActionData& a) { return CopyToBuffer(slot, a); }

bool CopyItemToBuffer(std::unique_ptr<ItemData>& slot, const ItemData& item) {
  slot.reset();
  try {
    auto copy = std::make_unique<ItemData>();
    if (!CopyItemData(*copy, item)) return false;
    slot = std::move(copy);
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
    return false;
  }
  return true;
}

bool CopyItemData(ItemData& target, const ItemData& source) {
  FreeItemMessage(target);
  ItemMessage text;
  try {
    if (!source.message.empty()) text = ItemMessage::FromBytes(source.message.data(), source.message.size());
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
    return false;
  }
  target = source;
  target.message = std::move(text);
  return true;
}
