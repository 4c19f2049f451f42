# Empty dependencies file for test_wad.
# This may be replaced when dependencies are built.
