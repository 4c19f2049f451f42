# Empty dependencies file for test_shell.
# This may be replaced when dependencies are built.
