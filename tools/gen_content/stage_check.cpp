// The design check of the built-in stages: what play and the editor take for granted of a stage,
// checked before any file is written.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "stage/param_schema.h"
#include "stage_design.h"

namespace gen {
namespace {

// The four name tables are indexed by schema row and serve only the messages. Their order must
// follow the rows of the matching Get...ParamField function. A row without a name would leave a
// null pointer, which Row adds to a string.
const char* const kBlockRowNames[kBlockRows] = {"graphic", "switch",  "hit type",   "exempt faction",
                                                "transparent", "display", "action", "action value"};
const char* const kCharaRowNames[kCharaRows] = {
    "faction",   "graphic", "appear switch", "group",       "solid",       "size",        "transparent", "display",
    "HP",        "damage",  "impact",        "territory",   "movement",    "flight",      "speed",       "sub-speed",
    "range",     "clone count", "clone speed", "clone range", "inertia",   "friction",    "maximum speed"};
const char* const kItemRowNames[kItemRows] = {
    "graphic", "appear switch", "pick-up",  "transparent", "stage clear", "score",      "switch operation",
    "switch number", "time change", "warp column", "warp row", "size", "HP change", "damage", "impact", "flight",
    "speed", "inertia", "maximum speed", "x scroll", "y scroll", "message", "sound"};
// Kind and key stand last, as rows 23 and 24; Page in the stage builder counts on that when it
// fills rows 0 to 22.
const char* const kActionRowNames[kActionRows] = {
    "territory", "timing", "interval", "duration", "HP cost",  "faction",   "graphic",    "size",  "damage",
    "impact",    "item",   "shot movement", "pierce", "chara pierce", "speed", "distance", "count", "formation",
    "formation value", "direction", "clone count", "clone speed", "maximum speed", "kind", "key"};

// Each step returns true or ends in Fail, and callers stop at the first false, so the message
// describes the first fault found. The checker keeps a reference to the design, which has to
// outlive it.
class Checker {
 public:
  Checker(const StageDesign& d, std::string* err) : d_(d), err_(err) {}

  // Returns false so that a check can report and leave in one statement. A null err drops the text
  // but not the result.
  bool Fail(const std::string& what) {
    if (err_) *err_ = "gen_content: " + d_.file + ": " + what;
    return false;
  }
  std::string CellName(int x, int y) { return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") "; }

  // A row's value against its range: a switched-off row holds 0, -127 only where the default is -127,
  // unsigned rows read the byte as 0..255 with a maximum of -1 meaning 255.
  bool Row(const ParamDesc& desc, int kind, int8_t raw, const std::string& where, const char* name, int row) {
    // Hit points of 255 are stored as the byte -1. Read as signed they would fall below the
    // minimum; the unsigned branch turns them back into 255 and a maximum of -1 into 255 as well,
    // so the value passes. The exemption for -127 stays out of that branch, where the same byte
    // means 129.
    int v = raw, lo = desc.min, hi = desc.max;
    if (kind == kParamUnsigned) {
      v = static_cast<uint8_t>(raw);
      lo = static_cast<uint8_t>(desc.min);
      hi = desc.max == -1 ? 255 : static_cast<uint8_t>(desc.max);
    } else if (raw == -127 && desc.def == -127) {
      return true;
    }
    if (v >= lo && v <= hi) return true;
    return Fail(where + "row " + std::to_string(row) + " (" + name + ") is " + std::to_string(v) + ", outside " +
                std::to_string(lo) + ".." + std::to_string(hi));
  }

  bool Pages(const ActionData (&pages)[kActionPages], int layer, const CharaData* chara, const std::string& where) {
    for (int p = 0; p < kActionPages; ++p) {
      // A copy, because GetActionParamField hands out a pointer to a writable field and the pages
      // are const here.
      ActionData a = pages[p];
      if (a.IsEmpty()) continue;  // left out of the file; a reader gives it the defaults
      const std::string at = where + "page " + std::to_string(p + 1) + " ";
      for (int row = 0; row < kActionRows; ++row) {
        ParamDesc desc;
        // The page itself is passed along, so the range of a row can depend on the page's other
        // values, such as its kind. Schema pages count from 1, the array from 0.
        GetParamDesc(&desc, row, p + 1, layer, nullptr, chara, nullptr, &a);
        ParamField f;
        const int kind = GetActionParamField(&f, &a, row);
        // Without a field there is no byte to compare, so the row is passed over.
        if (!f.value) continue;
        if (!Row(desc, kind, *f.value, at, kActionRowNames[row], row)) return false;
      }
    }
    return true;
  }

  bool Header() {
    const StageHeader& h = d_.header;
    // Takes a double so that whole numbers and the gravity share one message; %g prints 601 as 601
    // and 0.4 as 0.4.
    auto bad = [&](const char* what, double v) {
      char num[64];
      std::snprintf(num, sizeof num, "%g", v);
      return Fail(std::string("header ") + what + " " + num + " is outside its range");
    };
    if (!IsStageWidth(h.nWidth, h.nWidthShift, h.nWidthPx) || h.nWidth < kMinStageWidth) {
      return Fail("header width " + std::to_string(h.nWidth) + " is not a stage width (32, 64, 128, 256, 512)");
    }
    if (h.nHeight < kMinStageHeight || h.nHeight > kMaxStageHeight || h.nHeightPx != h.nHeight * 32) {
      return Fail("header height " + std::to_string(h.nHeight) + " is outside 15..512");
    }
    // Cells() indexes the grid by width and height without a test of its own, so this has to hold
    // before it runs.
    if (d_.grid.size() != static_cast<size_t>(h.nWidth) * h.nHeight) return Fail("the grid is not width x height");
    if (h.nBackground < 0 || h.nBackground > 9) return bad("background", h.nBackground);
    if (h.nTimeLimit < 10 || h.nTimeLimit > 601) return bad("time limit", h.nTimeLimit);
    if (h.nFrameRate != 60) return bad("frame rate", h.nFrameRate);
    // Written as a negated "inside" test so that a NaN, for which both comparisons are false, is
    // refused too.
    if (!(h.dGravity >= 0.1 && h.dGravity <= 0.8)) return bad("gravity", h.dGravity);
    for (int s : {h.nAutoScrollX, h.nAutoScrollY})
      if (s < -120 || s > 121) return bad("automatic scroll", s);
    // The level is applied to a copy and the whole headers are compared. The copy differs only in
    // what SetHitCheckLevel changes, so a mismatch means that the derived fields do not belong to
    // level 10.
    StageHeader level = h;
    SetHitCheckLevel(level, 10);
    if (h.nHitLevel != 10 || !(level == h)) {
      return Fail("header hit level " + std::to_string(h.nHitLevel) + " is not 10 with its derived fields");
    }
    // Each pair is a limit and the last column or row it may name: for a stage 64 wide the x
    // limits go from -1 to 63.
    const int limits[4][2] = {{h.nScrollMinX, h.nWidth - 1}, {h.nScrollMaxX, h.nWidth - 1},
                              {h.nScrollMinY, h.nHeight - 1}, {h.nScrollMaxY, h.nHeight - 1}};
    for (const auto& l : limits)
      if (l[0] < -1 || l[0] > l[1]) return bad("scroll limit", l[0]);
    for (uint8_t b : h.byReserved300)
      if (b) return Fail("header reserved bytes are not zero");
    for (uint8_t b : h.byReserved324)
      if (b) return Fail("header reserved bytes are not zero");
    for (uint8_t b : h.byReserved392)
      if (b) return Fail("header reserved bytes are not zero");
    return true;
  }

  bool Music(const std::string& gameDir) {
    const StageHeader& h = d_.header;
    // strnlen stops at the end of the field, so a path that fills it without a terminator is
    // noticed and not read past. An empty path means no music and passes.
    const size_t n = strnlen(h.szBgmFile, sizeof h.szBgmFile);
    if (n == sizeof h.szBgmFile) return Fail("header music path has no end");
    if (n == 0) return true;
    std::string rel(h.szBgmFile, n);
    // Only the copy gets forward slashes for the lookup on disk; the message shows the path as the
    // header holds it.
    for (char& c : rel)
      if (c == '\\') c = '/';
    struct stat st;
    // rfind with position 0 matches only at the start, so the path must begin with midi/. S_ISREG
    // refuses a folder of that name.
    if (rel.rfind("midi/", 0) != 0 || stat((gameDir + "/" + rel).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      return Fail("header music " + std::string(h.szBgmFile, n) + " is no file under midi/");
    }
    return true;
  }

  // One cell's parts; heroes and goals are counted when counters are given (the stage's own grid).
  bool CheckCell(const Cell& cell, const std::string& at, int* heroes, int* goals) {
    // A copy for the same reason as in Pages: the field getters return writable pointers.
    Cell c = cell;
    if (c.block.cGraphic == 0) {
      // A graphic of 0 marks a layer as absent. Its other fields must then equal a fresh object,
      // so a value set on a layer that has no picture is reported.
      if (!(c.block == BlockData{})) return Fail(at + "block without a graphic is not empty");
    } else {
      for (int row = 0; row < kBlockRows; ++row) {
        ParamDesc desc;
        GetParamDesc(&desc, row, 0, kParamLayerBlock, &c.block, nullptr, nullptr, nullptr);
        ParamField f;
        const int kind = GetBlockParamField(&f, &c.block, row);
        if (!Row(desc, kind, *f.value, at + "block ", kBlockRowNames[row], row)) return false;
      }
    }
    CharaData& ch = c.chara;
    if (ch.cGraphic == 0) {
      if (!(ch == CharaData{})) return Fail(at + "chara without a graphic is not empty");
    } else {
      // Tested before the rows because the chara is passed to GetParamDesc, whose ranges may
      // depend on the class.
      if (ch.cClass != CHARA_HERO && ch.cClass != CHARA_OTHER) {
        return Fail(at + "chara class " + std::to_string(ch.cClass) + " is neither 1 nor 2");
      }
      for (int row = 0; row < kCharaRows; ++row) {
        ParamDesc desc;
        GetParamDesc(&desc, row, 0, kParamLayerChara, nullptr, &ch, nullptr, nullptr);
        ParamField f;
        const int kind = GetCharaParamField(&f, &ch, row);
        if (!Row(desc, kind, *f.value, at + "chara ", kCharaRowNames[row], row)) return false;
      }
      if (!Pages(ch.action, kParamLayerChara, &ch, at + "chara ")) return false;
      if (ch.cClass == CHARA_HERO && heroes) {
        ++*heroes;
        // Facing is not among the schema rows, so the loop above cannot catch it.
        if (ch.cFacing != 1) return Fail(at + "hero facing " + std::to_string(ch.cFacing) + " is not 1");
      }
    }
    ItemData& it = c.item;
    if (it.cGraphic == 0) {
      if (!(it == ItemData{})) return Fail(at + "item without a graphic is not empty");
      return true;
    }
    for (int row = 0; row < kItemRows; ++row) {
      ParamDesc desc;
      GetParamDesc(&desc, row, 0, kParamLayerItem, nullptr, nullptr, &it, nullptr);
      ParamField f;
      const int kind = GetItemParamField(&f, &it, row);
      // The text row has no byte value to compare; the message length is tested separately below.
      if (kind == kParamText) continue;
      if (!Row(desc, kind, *f.value, at + "item ", kItemRowNames[row], row)) return false;
    }
    if (!Pages(it.action, kParamLayerItem, nullptr, at + "item ")) return false;
    if (it.nMessageLength != static_cast<int32_t>(it.message.size())) {
      return Fail(at + "item message length " + std::to_string(it.nMessageLength) + " is not its text's");
    }
    // A goal: a free item, or the one a chara carries and gives when it dies.
    if (it.cStageClear >= 0 && it.cStageClear <= 9 && goals) ++*goals;
    return true;
  }

  bool Cells() {
    const StageHeader& h = d_.header;
    int heroes = 0, goals = 0;
    // Goes row by row from the top, so the first message names the topmost faulty cell, and the
    // leftmost within its row.
    for (int y = 0; y < h.nHeight; ++y)
      for (int x = 0; x < h.nWidth; ++x)
        if (!CheckCell(d_.grid[static_cast<size_t>(x) + static_cast<size_t>(y) * h.nWidth], CellName(x, y), &heroes,
                       &goals))
          return false;
    if (heroes != 1) return Fail(std::to_string(heroes) + " heroes (exactly one is needed)");
    if (goals == 0) return Fail("no goal (an item with stage clear 0..9)");
    // The palette: what summons spawn is checked as cells are (its hero and goals do not count).
    if (d_.pal.palette.size() != kPaletteSize) return Fail("the palette does not have 65 entries");
    for (int i = 1; i < kPaletteSize; ++i) {
      if (!CheckCell(d_.pal.palette[i], "palette entry " + std::to_string(i) + " ", nullptr, nullptr)) return false;
    }
    return true;
  }

 private:
  const StageDesign& d_;
  std::string* err_;
};

}  // namespace

bool CheckDesign(const StageDesign& d, const std::string& gameDir, std::string* err) {
  Checker c(d, err);
  // The order matters: && stops at the first failure, and Cells() relies on the grid size that
  // Header() has confirmed.
  return c.Header() && c.Music(gameDir) && c.Cells();
}

}  // namespace gen
