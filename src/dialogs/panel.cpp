#include "dialogs/panel.h"

// Placeholder until the panel lands.
void DrawObjectPanel(ObjectKind, int) {}
