// check_stages GAMEDIR OUTDIR: writes three stages for looking at play in the program (into a game
// directory's user_data/stgx/): check_test_play (a message and a shooter on one screen), check_charas
// (every movement type, a boss, a solid lift, an invulnerable and a scaled chara, a shooter of each
// formation) and check_solids (a lift, a pusher, a crushing pair, a switch wall, points, a warp, a
// message, a goal and a summoner).
#include <cstdio>
#include <string>

#include "game/formations.h"
#include "game/objects/action_state.h"
#include "gen.h"
#include "stage/param_schema.h"
#include "stage_design.h"

namespace {

using gen::Foe;
using gen::P;
using gen::Part;

CharaData Shooter(int graphic, int formation, int count, int value) {
  CharaData c = Foe(graphic, 0, 0, 20);
  ActionData a = gen::Page(ACTION_SHOT, -1, kParamLayerChara, CHARA_OTHER);
  a.cInterval = 30;
  a.cSpeed = 3;
  a.cGraphic = 2;
  a.cFormation = static_cast<int8_t>(formation);
  a.cCount = static_cast<int8_t>(count);
  a.cFormationValue = static_cast<int8_t>(value);
  c.action[0] = a;
  return c;
}

CharaData Solid(int graphic, int move, int range, int hp = 255) {
  CharaData c = Foe(graphic, move, 1, hp, 1);
  c.cSolid = 1;
  c.byDamage = 0;
  c.cMoveRange = static_cast<int8_t>(range);
  return c;
}

std::map<char, Part> Common() {
  std::map<char, Part> l;
  l['#'] = P(gen::Block(1));
  l['%'] = P(gen::Block(2));
  l['='] = P(gen::Block(3));
  CharaData hero = gen::Hero();
  hero.byHP = 200;
  l['H'] = P(hero);
  l['o'] = P(gen::Item(1, 1));
  l['G'] = P(gen::Goal(17));
  return l;
}

gen::Blueprint Charas() {
  gen::Blueprint b;
  b.name = "check_charas";
  b.rows = {
      "",
      "",
      "",
      "",
      "",
      "                                           f",
      "                              c",
      "",
      "                         v",
      "",
      "",
      "",
      "  H    w     a     s          k        L       B      I     Z     0     1     2     3     4     5      G",
      "###########################################################################################################",
      "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
  };
  b.legend = Common();
  b.legend['w'] = P(Foe(2, 1, 1, 3));                // walker
  CharaData a = Foe(5, 3, 1, 3);                       // horizontal shuttles A and B
  a.cMoveRange = 2;
  b.legend['a'] = P(a);
  CharaData sb = Foe(18, 4, 1, 3);
  sb.cMoveRange = 2;
  b.legend['s'] = P(sb);
  CharaData v = Foe(17, 6, 1, 3, 1);                   // vertical shuttle
  v.cMoveRange = 3;
  b.legend['v'] = P(v);
  CharaData c = Foe(36, 8, 2, 3, 1);                   // circler
  c.cMoveRange = 2;
  b.legend['c'] = P(c);
  b.legend['k'] = P(Foe(9, 9, 3, 4));                  // charger
  b.legend['f'] = P(Foe(19, 10, 1, 3, 1));             // homing flyer
  CharaData boss = Foe(4, 11, 2, 40);                  // boss: moves, rests, moves
  boss.cSize = 2;
  boss.cMoveRange = 3;
  b.legend['B'] = P(boss);
  b.legend['L'] = P(Solid(50, 6, 2, 60));               // solid lift
  b.legend['I'] = P(Foe(27, 0, 0, 255));               // invulnerable
  CharaData big = Foe(2, 1, 1, 6);                     // scaled walker
  big.cSize = 3;
  b.legend['Z'] = P(big);
  const int counts[6] = {3, 3, 5, 4, 8, 8};
  for (int f = 0; f < 6; ++f) b.legend[char('0' + f)] = P(Shooter(27, f, counts[f], f == 2 ? 30 : f == 3 ? 4 : 0));
  return b;
}

gen::Blueprint Solids() {
  gen::Blueprint b;
  b.name = "check_solids";
  b.rows = {
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "                                          ######",
      "                                          #    #",
      "                                          # d  #",
      "",
      "",
      "  H   o o   u      p          l  1    o   W    +    m      S     G",
      "##############################  ####################################",
      "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
  };
  b.legend = Common();
  b.legend['u'] = P(Solid(50, 6, 3));                  // a lift going up and down
  b.legend['p'] = P(Solid(50, 3, 3));                  // a pusher going left and right
  b.legend['d'] = P(Solid(50, 6, 2));                  // the crushing block under the roof
  BlockData wall = gen::Block(3);
  wall.cSwitch = 1;
  b.legend['1'] = P(wall);                             // a wall while switch 1 is off
  ItemData lever = gen::Item(14, 0);
  lever.cSwitchOp = 2;
  lever.cSwitchNumber = 1;
  lever.cSound = 4;
  b.legend['l'] = P(lever);
  ItemData warp = gen::Item(45, 0);
  warp.cWarpX = 4;
  warp.cSound = 7;
  b.legend['W'] = P(warp);
  ItemData sign = gen::Item(39, 0);
  sign.cPickUp = 1;
  sign.cSound = 12;
  b.legend['m'] = P(sign, "これは メッセージの テストです");
  CharaData summoner = Foe(10, 0, 0, 9);
  ActionData s = gen::Page(ACTION_SUMMON_CHARA, -1, kParamLayerChara, CHARA_OTHER);
  s.cInterval = 40;
  s.cGraphic = 2;
  summoner.action[0] = s;
  b.legend['S'] = P(summoner);
  b.legend['+'] = P(gen::Item(4, 5));
  return b;
}

// One screen: a sign with a message two steps from the hero and a shooter beyond it (for test play).
gen::Blueprint TestPlay() {
  gen::Blueprint b;
  b.name = "check_test_play";
  b.rows = {"", "", "", "", "", "", "", "", "", "", "", "",
            "  H  m      t           G",
            "################################",
            "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%"};
  b.legend = Common();
  ItemData sign = gen::Item(39, 0);
  sign.cPickUp = 1;
  sign.cSound = 12;
  b.legend['m'] = P(sign, "テストプレイの メッセージ");
  b.legend['t'] = P(Shooter(27, 0, 1, 0));
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: check_stages GAMEDIR OUTDIR\n");
    return 2;
  }
  const std::string gameDir = argv[1], out = argv[2];
  if (!gen::MakeDirs(out)) return 1;
  int failed = 0;
  for (const gen::Blueprint& bp : {Charas(), Solids(), TestPlay()}) {
    gen::StageDesign d;
    std::string err;
    if (!gen::BuildDesign(bp, &d, &err) || !gen::CheckDesign(d, gameDir, &err)) {
      std::fprintf(stderr, "%s\n", err.c_str());
      ++failed;
      continue;
    }
    const PaletteSet& p = d.pal;
    const std::vector<uint8_t> bytes =
        SerializeStageFile(d.header, d.grid, p.palette, p.blockNames, p.charaNames, p.itemNames, nullptr);
    const std::string path = out + "/" + bp.name + ".stgxk411";
    if (bytes.empty() || !gen::SaveBytes(path, bytes)) {
      std::fprintf(stderr, "check_stages: cannot write %s\n", path.c_str());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
