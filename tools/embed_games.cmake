# Writes the game definition texts into a C++ source, so that the program
# carries them and needs nothing installed beside it.
# -DOUT=<file.cpp> -DDIR=<data/games>
set(games heretic doom doom2)
set(body "// Generated from data/games/*.txt at build time; edit those files instead.\n#include \"games/games.h\"\n\nnamespace {\n")
foreach(game ${games})
  file(READ ${DIR}/${game}.txt text)
  string(APPEND body "const char ${game}Text[] = R\"zantgame(${text})zantgame\";\n")
endforeach()
string(APPEND body "}  // namespace\n\nconst char* BuiltinDefinitionText(GameId game) {\n  switch (game) {\n    case GameId::Heretic: return hereticText;\n    case GameId::Doom: return doomText;\n    case GameId::Doom2: return doom2Text;\n  }\n  return hereticText;\n}\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
