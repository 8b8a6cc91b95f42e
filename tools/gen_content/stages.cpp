// The built-in worlds and hell stages. Rows run from the top; a stage is 15 rows (one screen high), the
// ground's top at row 13 and the hero's start in row 12. The hero jumps about three cells high and five
// across; platforms ('=') stand three rows above what the hero jumps from.
#include "stage/param_schema.h"
#include "game/objects/action_state.h"
#include "stage_design.h"

namespace gen {
namespace {

// What changes from one world to the next. The remaining legend entries use the same graphics in
// every theme, so a new look needs only a new Theme.
struct Theme {
  // Block graphics for the characters '#', '%' and '='. The platform graphic also serves the
  // switch blocks '1' and '2'.
  int ground, under, platform;
  // The header check accepts 0 to 9.
  int background;
  // Becomes a std::string in Stage, so it must not be null; an empty text means no music.
  const char* music;
  int light;  // the hero's light range (0: no darkness)
};

BlockData ActionBlock(int graphic, int action, int value) {
  // Starts from the solid default block, so springs, conveyors, ice and mud can all be stood on.
  // Action and value are stored as signed bytes.
  BlockData b = Block(graphic);
  b.cAction = static_cast<int8_t>(action);
  b.cActionValue = static_cast<int8_t>(value);
  return b;
}

BlockData SwitchBlock(int graphic, int sw) {
  BlockData b = Block(graphic);
  // Ties the block to a switch by number. Whether it is there at the start is not decided here but
  // by the stage's switches bits, as in 通常2-4.
  b.cSwitch = static_cast<int8_t>(sw);
  return b;
}

// A chara that shoots at whoever stands in front of it, every `interval` tenths of a second.
CharaData Shooter(int graphic, int hp, int interval, int formation = 0, int count = 1) {
  // Movement 0 keeps the chara in its place, and Chara then ignores the speed passed on from here.
  CharaData c = Foe(graphic, 0, 0, hp);
  // The class must be the one Chara gives the owner, since the page's defaults are looked up for
  // it.
  ActionData a = Page(ACTION_SHOT, -1, kParamLayerChara, CHARA_OTHER);
  // Stored in a signed byte, so the longest interval that fits is 127, or 12.7 seconds. The
  // turret's 25 means 2.5 seconds and a boss's 20 means 2.
  a.cInterval = static_cast<int8_t>(interval);
  a.cSpeed = 3;
  a.cGraphic = 2;
  a.cFormation = static_cast<int8_t>(formation);
  a.cCount = static_cast<int8_t>(count);
  c.action[0] = a;
  return c;
}

// A chara that calls up palette entry 2 every four seconds.
CharaData Summoner() {
  CharaData c = Foe(10, 0, 0, 9);
  ActionData a = Page(ACTION_SUMMON_CHARA, -1, kParamLayerChara, CHARA_OTHER);
  a.cInterval = 40;
  // On a summoning page this field names the palette entry and not a picture. The stage has to put
  // the wanted chara into entry 2, as 通常4-3 does; otherwise the default palette's entry is called
  // up.
  a.cGraphic = 2;
  c.action[0] = a;
  return c;
}

ItemData Lever(int graphic, int sw) {
  ItemData it = Item(graphic, 0);
  // Operation 2 serves both uses in these stages: in 通常2-1 the lever brings a bridge in, in 通常2-4
  // it takes walls away.
  it.cSwitchOp = 2;
  it.cSwitchNumber = static_cast<int8_t>(sw);
  it.cSound = 4;
  return it;
}

ItemData Sign() {
  // Holds no text. Each stage adds its own through P(Sign(), ...) under 'i' or 'j', since the
  // shared legend has no entry for either.
  ItemData it = Item(39, 0);
  it.cPickUp = 1;  // shown each time the hero walks in
  it.cSound = 12;
  return it;
}

// Builds the entries that all stages share. A character not used in the rows costs nothing, but
// one that is used without an entry makes BuildDesign fail; 'i', 'j', 'c', 'B' and 'K' therefore
// have to be added by the stage. Space and '.' are skipped before the lookup and cannot be given a
// meaning.
std::map<char, Part> Legend(const Theme& t) {
  std::map<char, Part> l;
  l['#'] = P(Block(t.ground));
  l['%'] = P(Block(t.under));
  l['='] = P(Block(t.platform));
  // A single graphic with the deadly hit type serves as spikes, both on the ground and at the
  // bottom of pits.
  l['X'] = P(Block(11, BLOCKHIT_DEATH));
  l['^'] = P(ActionBlock(25, 1, 12));  // spring
  l['>'] = P(ActionBlock(24, 6, 2));   // conveyors
  l['<'] = P(ActionBlock(23, 5, 2));
  l['~'] = P(ActionBlock(8, 3, 3));    // ice
  l['m'] = P(ActionBlock(13, 4, 3));   // mud
  l['1'] = P(SwitchBlock(t.platform, 1));
  l['2'] = P(SwitchBlock(t.platform, 2));
  // The hero takes its light from the theme, so all stages of a world are equally dark.
  l['H'] = P(Hero(t.light));
  l['o'] = P(Item(1, 1));
  l['*'] = P(Item(4, 5));
  l['G'] = P(Goal(17));
  // The last argument of these Foe calls is the hit points: 'w' has speed 1 and 3 points, 'W'
  // speed 2 and 6.
  l['w'] = P(Foe(2, 1, 1, 3));
  l['W'] = P(Foe(5, 1, 2, 6));
  // Here a fifth argument follows, the flight, which is 0 for the two walkers above.
  l['b'] = P(Foe(18, 2, 1, 3, 1));
  CharaData bat = Foe(17, 6, 1, 3, 1);
  // Set on the finished chara, because Foe has no parameter for the range and leaves it at its
  // default.
  bat.cMoveRange = 3;
  l['v'] = P(bat);
  CharaData bee = Foe(36, 6, 1, 3, 1);
  bee.cGroup = 6;  // wakes with the others of its group
  bee.cMoveRange = 2;
  l['g'] = P(bee);
  // A moving platform is a chara: solid so that it can be stood on, and without damage so that
  // touching it does no harm. 255 is the most an unsigned byte can hold; the check reads it as 255
  // and not as -1.
  CharaData platform = Foe(50, 3, 1, 255, 1);
  platform.cSolid = 1;
  platform.byDamage = 0;
  platform.cMoveRange = 2;
  l['p'] = P(platform);
  // Fires every 2.5 seconds and takes 6 hit points.
  l['t'] = P(Shooter(27, 6, 25));
  ItemData clock = Item(20, 0);
  clock.cTimeChange = 20;
  clock.cSound = 9;
  l['+'] = P(clock);
  l['l'] = P(Lever(14, 1));
  l['L'] = P(Lever(15, 2));
  ItemData sword = Item(24, 0);
  // Key 3 is free, as the hero's own pages use 1 for the jump and 2 for the shot. The class 0 has
  // no effect, because Page passes on no owner for an item page.
  sword.action[0] = Page(ACTION_SWORD, 3, kParamLayerItem, 0);
  sword.cSound = 13;
  l['S'] = P(sword, "Cキーで　ソード！");
  // A stronger shot on button B, for the bosses.
  ItemData power = Item(38, 0);
  // Uses the same key as the hero's own shot, so the player goes on with the button already known.
  ActionData shot = Page(ACTION_SHOT, 2, kParamLayerItem, 0);
  // The later bosses' hit points are multiples of this 9: 18 is two times it and 27 is three
  // times.
  shot.byDamage = 9;
  shot.cGraphic = 5;
  shot.cSpeed = 10;
  power.action[0] = shot;
  power.cSound = 14;
  l['P'] = P(power, "ショットが　つよくなった！");
  return l;
}

// A boss: a shooter that carries the goal and gives it when it dies.
Part Boss(int graphic, int hp, int formation, int count) {
  // Graphic, hit points, formation and count differ between bosses; the interval is 20, two
  // seconds, for each of them.
  Part p = P(Shooter(graphic, hp, 20, formation, count));
  // Chara and item share one cell. CheckCell counts this item as the stage's goal, so the rows of
  // a boss stage contain no 'G'.
  p.cell.item = Goal(17);
  return p;
}

// Leaves time limit, gravity, scrolling, switches and palette at the Blueprint's defaults. A stage
// that differs is changed after it has been added, through s.back(), which refers to it only until
// the next push_back.
Blueprint Stage(const std::string& name, const Theme& t, std::vector<std::string> rows) {
  Blueprint b;
  b.name = name;
  b.background = t.background;
  b.music = t.music;
  // Moved, as the rows came in by value and are not needed here again.
  b.rows = std::move(rows);
  b.legend = Legend(t);
  return b;
}

// The order is ground, under, platform, background, music, light. Only the cave has a light range;
// the 0 of the others means no darkness.
const Theme kGrass = {1, 2, 3, 0, "Stage01", 0};
const Theme kForest = {1, 2, 6, 1, "Stage02", 0};
const Theme kCave = {5, 5, 4, 5, "Stage03", 6};
const Theme kCastle = {15, 15, 9, 6, "Stage04", 0};

}  // namespace

// Each stage's name becomes its file name, so it has to be unique, or a later stage would
// overwrite an earlier one. The rows are between 33 and 64 characters wide, which makes every
// stage here 64 cells wide. Changes through s.back() must stay directly below their own push_back.
std::vector<Blueprint> WorldStages() {
  std::vector<Blueprint> s;
  // World 1, the grass: running, jumping, shooting; springs, a moving platform, a sword, a boss.
  s.push_back(Stage("通常1-1", kGrass,
{
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                                         o o o",
        "                                        =======",
        "                        o o                                 o",
        "  H  i      o o o   j           o o   w    oooo       w    oG",
        "############   ###########   ######################  ##########",
        "%%%%%%%%%%%%   %%%%%%%%%%%   %%%%%%%%%%%%%%%%%%%%%%  %%%%%%%%%%",
    }));
  // Replaces nothing: the shared legend has no 'i', so this adds it for this stage alone. The two
  // signs need two characters because a message belongs to the legend entry and not to the cell.
  s.back().legend['i'] = P(Sign(), "Zで　ジャンプ、Xで　ショット！");
  s.back().legend['j'] = P(Sign(), "あなは　ジャンプで　とびこえよう");
  // The ground is row 14 here and the hero starts in row 13, one row lower than in the stages
  // around it, so there is no '%' row. The platforms stand in row 10 to keep the distance of
  // three.
  s.push_back(Stage("通常1-2", kGrass,
{
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                                          b",
        "              o o o       o o o                 o o o",
        "             =======     =======               =======",
        "                                   *                       o G",
        "      o o         w            w  ===        w          o  oo",
        "  H  ^    o o o        o o o         o o o       ooo  ====",
        "######  ########  ###############  #########  #################",
    }));
  // The platform 'p' starts above the wide second pit, in the hero's own row, and shuttles with a
  // range of 2. Only that pit has spikes at its bottom.
  s.push_back(Stage("通常1-3", kGrass,
    {
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "              o o                               *",
        "             =====                             ===",
        "                      w           o o o o             o",
        "  H   o o o        ooo  p      ooo       w    ooo     oo G",
        "##########  ###########     ##################################",
        "%%%%%%%%%%  %%%%%%%%%%%XXXXX%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // Both pits are two cells wide with spikes below. The sword 'S' lies high up, so it is a reward
  // for climbing and the stage can be finished without it.
  s.push_back(Stage("通常1-4", kGrass,
{
        "",
        "",
        "",
        "",
        "",
        "",
        "                                   o",
        "                                  ===",
        "                      o o o",
        "                     =====             o o o",
        "              o o                   S  =====            o  G",
        "             ====          W      ===                 ooooo",
        "  H  ooo             ooo =====  ooo        ooo   W   ======",
        "#########  ########################  ###########################",
        "%%%%%%%%%XX%%%%%%%%%%%%%%%%%%%%%%%%XX%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // The ground has no gaps, which leaves the hero room to fight. There is no 'G', as the boss
  // carries the goal.
  s.push_back(Stage("通常1-5", kGrass,
{
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "               o o o",
        "              =====        *",
        "                          ===     o   o   o",
        "  H   o o o    w                                 B",
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // This boss has 12 hit points and fires single shots. The stage holds no 'P', so the hero meets
  // it with the plain shot or the sword.
  s.back().legend['B'] = Boss(4, 12, 0, 1);
  // World 2, the forest: switches and switch blocks, conveyors, flyers on vertical shuttles, wake-up groups.
  s.push_back(Stage("通常2-1", kForest,
{
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                                   o o o",
        "                 o o o            =======",
        "                =======",
        "  H  i    l    o           w   1111111111     o o o     ooo G",
        "##############################          ########################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%XXXXXXXXXX%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  s.back().legend['i'] = P(Sign(), "レバーで　はしが　でる");
  // The conveyors lie in row 12, on top of the ground, so the hero has to step up onto them. The
  // first belt is made of '>' and the second of '<'.
  s.push_back(Stage("通常2-2", kForest,
{
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                    o o o                  o o o",
        "                   =======                =======",
        "                                                         o  G",
        "  H   o o o   >>>>>>>>>      w     <<<<<<<<       w    ooo ooo",
        "##############################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // The three flyers start in row 4, high above the road, and move with a range of 3.
  s.push_back(Stage("通常2-3", kForest,
{
        "",
        "",
        "",
        "",
        "                 v              v               v",
        "",
        "",
        "",
        "",
        "                                  *",
        "              o o o            =======        o o o",
        "                                                           G",
        "  H   o o o         ooo     o o o      ooo         ooo    oo",
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // Walls and the bridge '2222' over the pit belong to the same switch, so the first lever takes
  // the bridge away together with the walls. 'L' stands just before the pit and works that switch
  // again.
  s.push_back(Stage("通常2-4", kForest,
{
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                      o o o",
        "                     =======        g  g  g",
        "                               2                        o   G",
        "  H   o o o    w     l    2    2    ooooooo    L  2222 ooo  oo",
        "##################################################    ##########",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%XXXX%%%%%%%%%%",
    }));
  // Bits count from 0, so bit 1 is switch 2.
  s.back().switches = 1u << 1;  // the walls of switch 2 stand; the first lever takes them away
  // Overwrites the shared 'l', which would work switch 1 and leave these walls standing. 'L'
  // already works switch 2 in the shared legend.
  s.back().legend['l'] = P(Lever(14, 2));
  // World 3, the cave: darkness around the hero, spikes, ice and mud.
  s.push_back(Stage("通常3-1", kCave,
{
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                               o o o",
        "                              =====",
        "                     o                      o o           G",
        "  H   o o o    o   XXX    w      ooo    XXX    w     ooo  oo",
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // The ice takes the place of the ground in row 13, unlike the conveyors of 通常2-2, so the road
  // stays level.
  s.push_back(Stage("通常3-2", kCave,
{
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                                 o o o",
        "                                =====                      G",
        "  H   o o o                         ooo                   ooo",
        "##############~~~~~~~~~~~~~~~~###########~~~~~~~~~~~~~~~~#######",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // Built like the ice stage before it, with two stretches of mud in the ground row instead.
  s.push_back(Stage("通常3-3", kCave,
{
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                        *",
        "                       ===                              o  G",
        "  H   o o o                     w   o o o              ooo  oo",
        "##############mmmmmmmmmmmmmmmm#############mmmmmmmmmm###########",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // The stronger shot 'P' lies between the ice and the boss, so the hero passes it before the
  // fight.
  s.push_back(Stage("通常3-4", kCave,
{
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                    o o o",
        "                   =====             o o o",
        "                                    =====",
        "  H   o o o    XX    w     ooo  XXX               P  o     B",
        "#########################################~~~~~~~~~##############",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // At 18 hit points this boss has half as many again as the first one, and it also fires one shot
  // at a time.
  s.back().legend['B'] = Boss(41, 18, 0, 1);
  // World 4, the castle: automatic scrolling, shooters, a summoner against the clock, the final boss.
  s.push_back(Stage("通常4-1", kCastle,
{
        "################################################################",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                          o o o                  o o o",
        "                         =======                =======",
        "",
        "  H   o o o       o o o        w     o o o           ooo   ooG",
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // The header check allows -120 to 121. Set on one axis only, so the stage scrolls along its
  // length.
  s.back().autoScrollX = 20;
  // Both turrets 't' start in row 11, one above the hero's row.
  s.push_back(Stage("通常4-2", kCastle,
{
        "################################################################",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                 o o o                   *",
        "                =======      t          ===        t     o   G",
        "  H   o o o             o o o    ===         o o o     ooo  oo",
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // The summoner 'c' stands on a small platform in the middle of the road, so walkers keep coming
  // for as long as it lives.
  s.push_back(Stage("通常4-3", kCastle,
{
        "################################################################",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                               c                       o  G",
        "  H   o o o  +    o o o  w     ===   o o o  +    w    ooo  oo",
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // The default limit is 601 and the header check allows no less than 10. The two clocks '+' on
  // the road each carry a time change of 20.
  s.back().timeLimit = 60;
  s.back().legend['c'] = P(Summoner());
  // Indexing the map creates an empty cell and then fills its chara, so entry 2 has neither block
  // nor item. The chara is the same as the walker 'w'. It is not in the grid, but the check still
  // goes over it as a palette entry.
  s.back().palette[2].chara = Foe(2, 1, 1, 3);
  // 'P' comes well before the boss 'K', with three coins between them.
  s.push_back(Stage("通常4-4", kCastle,
{
        "################################################################",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "               o o o                   o o o",
        "              =====                   =====",
        "                          *",
        "  H   o o o         w    ===    w            P o o o      K",
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // Formation 2 with a count of 3 sets this boss apart from the earlier ones, which use formation
  // 0 and single shots.
  s.back().legend['K'] = Boss(51, 27, 2, 3);
  return s;
}

// The themes are temporaries: Stage copies the music into a string and builds the legend by value,
// so nothing refers to a Theme after the call. As in the worlds, no stage is wider than 64 cells.
std::vector<Blueprint> HellStages() {
  std::vector<Blueprint> s;
  // Darkness pressed close, spikes between every step.
  s.push_back(Stage("地獄1", Theme{5, 5, 4, 7, "Stage05", 4},
{
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                  *              *             *",
        "                 ===            ===           ===",
        "                                                        o   G",
        "  H  o   XXX  o  XXX  w  XXX  o XXX  w  XXX  o  XXX  w ooo oo",
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // Islands over a floor of spikes.
  s.push_back(Stage("地獄2", Theme{9, 9, 9, 4, "Stage06", 0},
{
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                              *",
        "            o o o            ===             o o o",
        "           =====                            =====         G",
        "  H    o         o     o     w     o    w          o     oo",
        "######    ###    ###    ###     ###    ###    ###    #########",
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
    }));
  // A crowd of fast walkers.
  s.push_back(Stage("地獄3", Theme{16, 16, 4, 3, "Stage07", 0},
{
        "################################################################",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                 *                          *",
        "                ===        o o o           ===",
        "                          =====                      o     G",
        "  H   o o o   w     W         W    ooo   W     W   ooo    oo",
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // Ice from end to end.
  s.push_back(Stage("地獄4", Theme{19, 19, 19, 8, "Stage05", 0},
    {
        "################################################################",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "           *             *             *             *",
        "  H                                                         oo G",
        "######~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~######",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // Bats over the road.
  s.push_back(Stage("地獄5", Theme{46, 47, 49, 9, "Stage06", 0},
{
        "################################################################",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                  v            v           v              o  G",
        "  H   o o o          o o o            o o o          ooo  oo",
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // Mud and spikes in the dark.
  s.push_back(Stage("地獄6", Theme{5, 5, 4, 7, "Stage07", 3},
    {
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                                 *                        G",
        "  H   o o o            XX           ooo  XX            ooo  oo",
        "##############mmmmmm########mmmmmm############mmmmmm############",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // Turrets.
  s.push_back(Stage("地獄7", Theme{9, 9, 9, 4, "Stage05", 0},
{
        "################################################################",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                    t                  t                 o  G",
        "  H   o o o              ooo                  ooo       ooo  oo",
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // The last boss against the clock.
  s.push_back(Stage("地獄8", Theme{16, 16, 4, 3, "Stage06", 0},
{
        "################################################################",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "                           *",
        "  H   o o o     w     o o o     W  P  o o o     W        K",
        "################################################################",
        "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
    }));
  // Index 7 is the stage added last. A stage inserted before it would shift the index, and these
  // settings would then reach the wrong one.
  s[7].timeLimit = 90;
  // Five shots at a time, the most of any boss, in the same formation as the castle's final boss,
  // but with 18 hit points instead of 27.
  s[7].legend['K'] = Boss(46, 18, 2, 5);
  return s;
}

}  // namespace gen
