file(REMOVE_RECURSE
  "libzanttestsupport.a"
)
