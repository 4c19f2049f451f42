# Empty dependencies file for test_editor.
# This may be replaced when dependencies are built.
