# Empty compiler generated dependencies file for zantdemo.
# This may be replaced when dependencies are built.
