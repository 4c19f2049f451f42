file(REMOVE_RECURSE
  "libzantlib.a"
)
