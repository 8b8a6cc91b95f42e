// The field lists of the stage data records, in file order: the writers, the readers and the old-format
// conversion all walk these (see base/field_list.h).
#pragma once

#include <cstdint>

#include "base/field_list.h"
#include "stage/stage_model.h"

// An action page (30 bytes).
template <class IO, class Page>
void PageFields(IO& io, Page& a) {
  io.I8(a.cKind);
  io.I8(a.cKey);
  io.I8(a.cTerritory);
  io.I8(a.cTiming);
  io.I8(a.cInterval);
  io.I8(a.cDuration);
  io.U8(a.byHPCost);
  io.Bytes(a.byReserved7);
  io.I8(a.cGraphic);
  io.I8(a.cSize);
  io.U8(a.byDamage);
  io.I8(a.cImpact);
  io.I8(a.cShotMove);
  io.I8(a.cPierce);
  io.I8(a.cSpeed);
  io.I8(a.cCount);
  io.I8(a.cFormation);
  io.I8(a.cFormationValue);
  io.I8(a.cDirection);
  io.I8(a.cCloneCount);
  io.I8(a.cCloneSpeed);
  io.Bytes(a.byReserved23);
  io.I8(a.cMaxSpeed);
  io.I8(a.cFaction);
  io.I8(a.cItem);
  io.I8(a.cCharaPierce);
  io.I8(a.cDistance);
}

// An action page of the old format (24 bytes): the current page's fields without the three reserved bytes
// and the last six, the rest zero.
template <class IO, class Page>
void OldPageFields(IO& io, Page& a) {
  io.I8(a.cKind);
  io.I8(a.cKey);
  io.I8(a.cTerritory);
  io.I8(a.cTiming);
  io.I8(a.cInterval);
  io.I8(a.cDuration);
  io.U8(a.byHPCost);
  io.I8(a.cGraphic);
  io.I8(a.cSize);
  io.U8(a.byDamage);
  io.I8(a.cImpact);
  io.I8(a.cShotMove);
  io.I8(a.cPierce);
  io.I8(a.cSpeed);
  io.I8(a.cCount);
  io.I8(a.cFormation);
  io.I8(a.cFormationValue);
  io.I8(a.cDirection);
  io.I8(a.cCloneCount);
  io.I8(a.cCloneSpeed);
  io.Zero(4);
}

// A block (16 bytes).
template <class IO, class Block>
void BlockFields(IO& io, Block& b) {
  io.I8(b.cGraphic);
  io.I8(b.cSwitch);
  io.I8(b.cHitType);
  io.I8(b.cExemptFaction);
  io.I8(b.cTransparent);
  io.I8(b.cDisplayType);
  io.I8(b.cAction);
  io.I8(b.cActionValue);
  io.U32(b.dwSwitchMask);
  io.U32(b.dwReserved);
}

// The head of a chara record (33 bytes); its first 21 bytes are the whole head of the old format.
template <class IO, class Chara>
void CharaHeadFields(IO& io, Chara& c) {
  io.I8(c.cClass);
  io.I8(c.cGraphic);
  io.I8(c.cFacing);
  io.I8(c.cAppearSwitch);
  io.I8(c.cGroup);
  io.I8(c.cSolid);
  io.I8(c.cSize);
  io.I8(c.cTransparent);
  io.I8(c.cDisplayType);
  io.U8(c.byHP);
  io.U8(c.byDamage);
  io.I8(c.cTerritory);
  io.I8(c.cMoveType);
  io.I8(c.cFlight);
  io.I8(c.cSpeed);
  io.I8(c.cSubSpeed);
  io.I8(c.cMoveRange);
  io.U8(c.byReserved17);
  io.I8(c.cCloneCount);
  io.I8(c.cCloneSpeed);
  io.I8(c.cCloneRange);
  io.I8(c.cInertia);
  io.I8(c.cFriction);
  io.I8(c.cMaxSpeed);
  io.I8(c.cFaction);
  io.U8(c.byReserved25);
  io.I8(c.cImpact);
  io.Bytes(c.byReserved27);
}

// The head of an item record (34 bytes), with `len` as its text length and zero where the text reference
// used to be (the reader takes the length that follows the head). Its first 26 bytes are the whole head
// of the old format.
template <class IO, class Item, class Len>
void ItemHeadFields(IO& io, Item& it, Len& len) {
  io.I8(it.cGraphic);
  io.I8(it.cAppearSwitch);
  io.I8(it.cPickUp);
  io.I8(it.cTransparent);
  io.I8(it.cStageClear);
  io.I8(it.cScore);
  io.I8(it.cSwitchOp);
  io.I8(it.cSwitchNumber);
  io.I8(it.cTimeChange);
  io.I8(it.cWarpX);
  io.I8(it.cWarpY);
  io.I8(it.cSize);
  io.I8(it.cHPChange);
  io.I8(it.cFlight);
  io.I8(it.cSpeed);
  io.I8(it.cScrollX);
  io.I32(len);
  io.Zero(4);
  io.I8(it.cPause);
  io.I8(it.cSound);
  io.I8(it.cDamage);
  io.I8(it.cImpact);
  io.I8(it.cInertia);
  io.I8(it.cMaxSpeed);
  io.I8(it.cScrollY);
  io.Bytes(it.byReserved31);
}

// The stage header (456 bytes); the reserved areas are kept on a round trip.
template <class IO, class Header>
void StageHeaderFields(IO& io, Header& h) {
  io.I32(h.nBackground);
  io.I32(h.nWidthPx);
  io.I32(h.nWidth);
  io.I32(h.nWidthShift);
  io.I32(h.nHeightPx);
  io.I32(h.nHeight);
  io.I32(h.nTimeLimit);
  io.U32(h.dwSwitch);
  io.I32(h.nAutoScrollX);
  io.I32(h.nAutoScrollY);
  io.Text(h.szBgmFile);
  io.Bytes(h.byReserved300);
  io.F64(h.dGravity);
  io.I32(h.nFrameRate);
  io.I32(h.nHitLevel);
  io.I32(h.nSubSteps);
  io.Bytes(h.byReserved324);
  io.F64(h.dSubSteps);
  io.F64(h.dSubSteps2);
  io.F64(h.dSpeedLimit);
  io.F64(h.dGravityStep);
  io.F64(h.dSpeedLimitStep);
  io.I32(h.nSubSteps6);
  io.I32(h.nSubSteps30);
  io.I32(h.nScrollMinX);
  io.I32(h.nScrollMaxX);
  io.I32(h.nScrollMinY);
  io.I32(h.nScrollMaxY);
  io.Bytes(h.byReserved392);
}

// The names of a palette section: 65 block names, 65 chara names, 65 item names of 32 bytes each.
template <class IO, class Name>
void PaletteNameFields(IO& io, Name* blockNames, Name* charaNames, Name* itemNames) {
  for (int i = 0; i < kPaletteSize; ++i) io.Text(blockNames[i]);
  for (int i = 0; i < kPaletteSize; ++i) io.Text(charaNames[i]);
  for (int i = 0; i < kPaletteSize; ++i) io.Text(itemNames[i]);
}
