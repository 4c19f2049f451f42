// The kinds of objects a level is made of, numbered as the level's entries
// follow its marker. The numbers are also the codes the editor's menus and
// object lists store, so they never change.
#pragma once

enum ObjectKind : int {
  KindThing = 1,
  KindLineDef = 2,
  KindSideDef = 3,
  KindVertex = 4,
  KindSeg = 5,
  KindSSector = 6,
  KindNode = 7,
  KindSector = 8,
  KindReject = 9,
  KindBlockmap = 10,
};
