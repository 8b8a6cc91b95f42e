#include <gtest/gtest.h>

#include <string>

#include "stage/old_stage_file.h"
#include "stage/record_fields.h"
#include "stage/stage_file.h"

namespace {

// Each field's place in the file is its place in the record type (both in file order, without padding),
// so a field left out, listed twice or out of order shows as a gap.
template <class Record>
void ExpectFileOrder(const FieldLayout& layout, const Record& record, size_t bytes) {
  EXPECT_EQ(layout.Size(), bytes);
  const char* base = reinterpret_cast<const char*>(&record);
  for (const FieldLayout::Field& f : layout.Fields()) {
    EXPECT_EQ(static_cast<const char*>(f.member) - base, static_cast<ptrdiff_t>(f.offset)) << f.offset;
  }
}

TEST(RecordFields, ListsCoverTheirRecordsInFileOrder) {
  ActionData page;
  FieldLayout pageLayout;
  PageFields(pageLayout, page);
  ExpectFileOrder(pageLayout, page, kPageBytes);

  BlockData block;
  FieldLayout blockLayout;
  BlockFields(blockLayout, block);
  ExpectFileOrder(blockLayout, block, kBlockBytes);

  CharaData chara;
  FieldLayout charaLayout;
  CharaHeadFields(charaLayout, chara);
  ExpectFileOrder(charaLayout, chara, kCharaHeadBytes);

  StageHeader header;
  FieldLayout headerLayout;
  StageHeaderFields(headerLayout, header);
  ExpectFileOrder(headerLayout, header, kHeaderBytes);
  EXPECT_EQ(headerLayout.Find(&header.nFrameRate)->offset, 312u);
  EXPECT_EQ(headerLayout.Find(header.szBgmFile)->type, FieldType::kText);

  ItemData item;
  int32_t len = 0;
  FieldLayout itemLayout;
  ItemHeadFields(itemLayout, item, len);
  EXPECT_EQ(itemLayout.Size(), kItemHeadBytes);
  EXPECT_EQ(itemLayout.Find(&len)->offset, 16u);
  EXPECT_EQ(itemLayout.Find(&item.cPause)->offset, 24u);
}

// The old format's records map onto the current fields: its page through its own list, its heads
// through the leading fields of the current heads, which must end on a field boundary.
TEST(RecordFields, OldRecordsMapOntoTheCurrentFields) {
  ActionData page;
  FieldLayout oldPage, newPage;
  OldPageFields(oldPage, page);
  PageFields(newPage, page);
  EXPECT_EQ(oldPage.Size(), kOldPageBytes);
  for (const FieldLayout::Field& f : oldPage.Fields()) {
    if (f.type == FieldType::kZero) continue;
    const FieldLayout::Field* now = newPage.Find(f.member);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->offset, f.offset < 7 ? f.offset : f.offset + 3) << f.offset;
  }

  auto endsOnABoundary = [](const FieldLayout& layout, size_t at) {
    for (const FieldLayout::Field& f : layout.Fields()) {
      if (f.offset + f.size == at) return true;
    }
    return false;
  };
  CharaData chara;
  FieldLayout charaLayout;
  CharaHeadFields(charaLayout, chara);
  EXPECT_TRUE(endsOnABoundary(charaLayout, kOldCharaHeadBytes));
  ItemData item;
  int32_t len = 0;
  FieldLayout itemLayout;
  ItemHeadFields(itemLayout, item, len);
  EXPECT_TRUE(endsOnABoundary(itemLayout, kOldItemHeadBytes));
}

}  // namespace
