# Empty dependencies file for zantlib.
# This may be replaced when dependencies are built.
