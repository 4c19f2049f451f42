// The command prompt.
#pragma once

void CommandPrompt();
