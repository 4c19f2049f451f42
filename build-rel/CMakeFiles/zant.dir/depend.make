# Empty dependencies file for zant.
# This may be replaced when dependencies are built.
