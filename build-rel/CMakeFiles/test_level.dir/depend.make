# Empty dependencies file for test_level.
# This may be replaced when dependencies are built.
