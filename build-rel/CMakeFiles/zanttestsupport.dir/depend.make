# Empty dependencies file for zanttestsupport.
# This may be replaced when dependencies are built.
