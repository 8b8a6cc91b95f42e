#include "stage/records.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "base/diagnostics.h"
#include "platform/file.h"
#include "platform/text.h"
#include "base/byte_io.h"
#include "base/field_list.h"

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

bool WriteRecordDataFile(const char* path, const std::vector<uint8_t>& bytes, size_t wholeSize) {
  // A file shorter than its record read only in part; the write would lose what the rest held.
  std::vector<uint8_t> old;
  if (plat::ReadFile(path, &old, 1 << 20) && old.size() < wholeSize) {
    std::string backup = std::string(path) + ".bak";
    if (!plat::WriteFileAtomic(backup.c_str(), old.data(), old.size())) {
      ShowErrorf("%s の書き込みに失敗！", backup.c_str());
      return false;
    }
  }
  return WriteDataFile(path, bytes);
}

namespace {

// Record.rec: the version text and 402 values.
template <class IO, class Table, class Version>
void RecordTableFields(IO& io, Table& t, Version& version) {
  io.Bytes(version, 4);
  io.I32s(t.nWorldBest);
  io.I32s(t.nHellBest);
  io.I32(t.nWorldsOpen);
  io.I32(t.nHellOpen);
  io.I32s(t.nWorldCleared);
  io.I32s(t.nHellCleared);
}

}  // namespace

std::vector<uint8_t> SerializeRecordTable(const RecordTable& t) {
  ByteWriter w;
  FieldWriter io(w);
  RecordTableFields(io, t, g_szVersion);
  return std::move(w.Data());
}

bool ParseRecordTable(const uint8_t* data, size_t size, RecordTable* out, char version[4]) {
  ByteReader r(data, size);
  FieldReader io(r);
  RecordTableFields(io, *out, version);
  out->nWorldsOpen = ClampOpenCount(out->nWorldsOpen);
  out->nHellOpen = ClampOpenCount(out->nHellOpen);
  return io.Ok();
}

int ReadRecordFile(RecordTable& table) {
  std::vector<uint8_t> bytes;
  if (!plat::ReadFile(kRecordFilePath, &bytes, 1 << 20)) return 0;
  // A short or damaged file keeps the values it holds whole; the rest take the defaults.
  RecordTable read;
  char version[4] = {};
  bool whole = ParseRecordTable(bytes.data(), bytes.size(), &read, version);
  table = read;
  if (!whole) return 0;
  std::memcpy(g_FileVersion, version, 4);
  return 1;
}

int WriteRecordFile(const RecordTable& table) {
  return WriteRecordDataFile(kRecordFilePath, SerializeRecordTable(table), kRecordFileSize) ? 1 : 0;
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
  // The name is cut to 256 bytes for the "erc"; the cut used to be able to halve a character.
  char name[257];
  std::memcpy(name, f.szRecordName, sizeof name);
  EndTextField(name, sizeof name);
  size_t len = std::strlen(name);
  std::memcpy(out, name, len);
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
