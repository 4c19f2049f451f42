# Empty dependencies file for makefont.
# This may be replaced when dependencies are built.
